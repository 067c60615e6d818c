/*
 * Builds the program's beep sequences, turns a sequence into mono 16-bit little-endian PCM, and
 * plays it through a sound-card player. ToneOutput hands out the ITone installed by SetToneOutput,
 * or else one player made on first use and never deleted. The player probes the default output
 * once. If there is no device or the format is refused, it stays silent for the rest of the run.
 * Each Play stops the sound still playing and restarts from a refilled buffer.
 */
#include "platform/tone.h"
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>
#include <cmath>
#include <numbers>

TToneSequence WarningBeep()
{
    return {{1000, 40}};
}

TToneSequence DupeAlarm()
{
    return {{800, 80}, {0, 40}, {800, 40}, {0, 40}, {800, 40}};
}

QByteArray ToneSamples(const TToneSequence &Sequence, int SampleRate)
{
    QByteArray samples;
    for (const TToneStep &step : Sequence) {
        // The qint64 keeps Ms times SampleRate from overflowing int; 40 ms at 44100 Hz gives 1764
        // samples.
        const int count = int(qint64(step.Ms) * SampleRate / 1000);
        for (int i = 0; i < count; ++i) {
            double value = 0;
            if (step.Hz > 0)
                value = 0.3 * std::sin(2 * std::numbers::pi * step.Hz * i / SampleRate);
            const qint16 sample = qint16(value * 32767);
            char bytes[2];
            qToLittleEndian(sample, bytes);
            samples.append(bytes, 2);
        }
    }
    return samples;
}

namespace {

// A sine on the default audio output; silent when there is none.
class TSoundCardTone : public ITone {
public:
    void Play(const TToneSequence &Sequence) override
    {
        // FChecked is set before the checks, so a missing or unsupported device is not probed
        // again and every later Play returns silently.
        if (!FChecked) {
            FChecked = true;
            const QAudioDevice device = QMediaDevices::defaultAudioOutput();
            if (device.isNull())
                return;
            QAudioFormat format;
            format.setSampleRate(device.preferredFormat().sampleRate() > 0 ? device.preferredFormat().sampleRate()
                                                                            : 44100);
            format.setChannelCount(1);
            format.setSampleFormat(QAudioFormat::Int16);
            if (!device.isFormatSupported(format))
                return;
            FFormat = format;
            FSink = std::make_unique<QAudioSink>(device, format);
        }
        if (!FSink)
            return;
        // The sink reads from FBuffer, so it is stopped before the buffer is closed and refilled;
        // a new sequence cuts off the one still playing.
        FSink->stop();
        FBuffer.close();
        FBuffer.setData(ToneSamples(Sequence, FFormat.sampleRate()));
        FBuffer.open(QIODevice::ReadOnly);
        FSink->start(&FBuffer);
    }

private:
    bool FChecked = false;
    QAudioFormat FFormat;
    QBuffer FBuffer;
    std::unique_ptr<QAudioSink> FSink;
};

ITone *InstalledTone = nullptr;

}

ITone &ToneOutput()
{
    if (InstalledTone)
        return *InstalledTone;
    // Never destroyed: the audio objects must not outlive the application object at exit.
    static TSoundCardTone *soundCard = new TSoundCardTone;
    return *soundCard;
}

void SetToneOutput(ITone *Tone)
{
    InstalledTone = Tone;
}
