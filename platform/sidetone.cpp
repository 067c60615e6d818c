/*
 * Produces the keyer's sidetone as a 16-bit mono sine that a QAudioSink pulls from a QIODevice
 * source. Gate only stores the frequency and the on/off flag in atomics. readData, called by the
 * sink, reads them for each sample and ramps the level toward the gate. The single instance is
 * made on first use and started once; with no output device or an unsupported format, no sink is
 * made and Gate has no audible effect.
 */
#include "platform/sidetone.h"
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Pull-mode source: a sine while the gate is open, silence otherwise, with a short ramp at each
// edge against clicks.
class TSidetoneSource : public QIODevice {
public:
    std::atomic<bool> On{false};
    std::atomic<int> Hz{800};
    int SampleRate = 44100;

    qint64 readData(char *Data, qint64 MaxSize) override
    {
        const qint64 count = MaxSize / 2;
        // The level moves by step per sample, so a full edge takes 0.004 × SampleRate samples:
        // 176.4 at 44100 Hz.
        const double step = 1.0 / (0.004 * SampleRate);  // 4 ms ramp
        for (qint64 i = 0; i < count; ++i) {
            const double target = On.load(std::memory_order_relaxed) ? 1.0 : 0.0;
            if (FLevel < target)
                FLevel = std::min(target, FLevel + step);
            else if (FLevel > target)
                FLevel = std::max(target, FLevel - step);
            FPhase += 2 * std::numbers::pi * Hz.load(std::memory_order_relaxed) / SampleRate;
            if (FPhase > 2 * std::numbers::pi)
                FPhase -= 2 * std::numbers::pi;
            // The 0.3 factor keeps the peak at about 30% of full scale: 9830 at full level.
            const qint16 sample = qint16(0.3 * FLevel * std::sin(FPhase) * 32767);
            qToLittleEndian(sample, Data + 2 * i);
        }
        return count * 2;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    // A constant surplus, so the sink always sees data to pull; readData fills whatever size it
    // asks for.
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

private:
    double FLevel = 0;
    double FPhase = 0;
};

class TSoundCardSidetone : public ISidetone {
public:
    void Gate(bool On, int Hz) override
    {
        // A zero or negative frequency falls back to 800 Hz, so the phase keeps advancing.
        FSource.Hz.store(Hz > 0 ? Hz : 800);
        FSource.On.store(On);
    }
    void Start()
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        QAudioFormat format;
        format.setSampleRate(device.preferredFormat().sampleRate() > 0 ? device.preferredFormat().sampleRate() : 44100);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
        FSource.SampleRate = format.sampleRate();
        FSource.open(QIODevice::ReadOnly);
        FSink = std::make_unique<QAudioSink>(device, format);
        // About 20 ms of sound in flight: the gate is heard soon after it moves.
        FSink->setBufferSize(format.bytesForDuration(20000));
        FSink->start(&FSource);
    }

private:
    TSidetoneSource FSource;
    std::unique_ptr<QAudioSink> FSink;
};

}

ISidetone &SidetoneOutput()
{
    // Never destroyed: the audio objects must not outlive the application object at exit.
    static TSoundCardSidetone *sidetone = [] {
        auto *made = new TSoundCardSidetone;
        made->Start();
        return made;
    }();
    return *sidetone;
}
