/*
 * Plays a wave file through a QAudioSink fed from an in-memory buffer, and records through a
 * QAudioSource into a TWaveWriter. Play and Record first stop any run of their kind, then set the
 * running flag, emit the start signal and start the device. FinishPlay and FinishRecord clear the
 * flag before anything else, so the stop signal is raised once, whether the run ended, failed or
 * was stopped. StopPlaying and StopRecording then disconnect the device and delete it later.
 */
#include "platform/audio_engine.h"
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QMediaDevices>

namespace {

QAudioFormat ToAudioFormat(const TWaveFormat &Format)
{
    QAudioFormat format;
    format.setSampleRate(Format.SampleRate);
    format.setChannelCount(Format.Channels);
    // 8 bits becomes unsigned bytes; any other width is played as signed 16-bit.
    format.setSampleFormat(Format.BitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return format;
}

QStringList Names(const QList<QAudioDevice> &Devices)
{
    QStringList names;
    for (const QAudioDevice &device : Devices)
        names << device.description();
    return names;
}

}

QStringList AudioOutputDeviceNames()
{
    return Names(QMediaDevices::audioOutputs());
}

QStringList AudioInputDeviceNames()
{
    return Names(QMediaDevices::audioInputs());
}

TQtAudioEngine::TQtAudioEngine(QObject *Parent) : IAudioEngine(Parent) {}

TQtAudioEngine::~TQtAudioEngine()
{
    // No signals from a half-destroyed engine.
    blockSignals(true);
    StopPlaying();
    StopRecording();
}

TAudioStart TQtAudioEngine::Play(int Device, const QString &FileName)
{
    StopPlaying();
    // Device is a position in the output list as it is now, the same order AudioOutputDeviceNames
    // gives.
    const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    if (Device < 0 || Device >= devices.size())
        return TAudioStart::NoDevice;
    TWaveFormat format;
    QByteArray data;
    QString error;
    if (!ReadWaveFile(FileName, format, data, error))
        return TAudioStart::BadFile;
    FPlayData = std::make_unique<QBuffer>();
    FPlayData->setData(data);
    FPlayData->open(QIODevice::ReadOnly);
    FSink = std::make_unique<QAudioSink>(devices.at(Device), ToAudioFormat(format));
    connect(FSink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State State) {
        if (!FPlaying)
            return;
        // Idle: every sample has been played; Stopped with an error: the device failed.
        if (State == QAudio::IdleState || (State == QAudio::StoppedState && FSink->error() != QAudio::NoError))
            FinishPlay();
    });
    // The flag is set before start(), so a state change that start() raises at once already
    // reaches FinishPlay.
    FPlaying = true;
    emit PlayStarted();
    FSink->start(FPlayData.get());
    // start() can fail without raising a state change; this check ends that run. The flag test
    // skips it when the handler already ended the run.
    if (FPlaying && FSink->error() != QAudio::NoError)
        FinishPlay();
    return TAudioStart::Started;
}

void TQtAudioEngine::FinishPlay()
{
    if (!FPlaying)
        return;
    // Cleared before stop(), so the state change that stop() raises finds the flag off and does
    // not end the run a second time.
    FPlaying = false;
    if (FSink)
        FSink->stop();
    emit PlayStopped();
}

void TQtAudioEngine::StopPlaying()
{
    FinishPlay();
    if (FSink) {
        // Disconnected first, so the sink left for later deletion no longer reaches this engine.
        FSink->disconnect(this);
        // Deleted later: this may run inside the sink's own signal.
        FSink.release()->deleteLater();
    }
    FPlayData.reset();
}

TAudioStart TQtAudioEngine::Record(int Device, const QString &FileName, const TWaveFormat &Format)
{
    StopRecording();
    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    if (Device < 0 || Device >= devices.size())
        return TAudioStart::NoDevice;
    FWriter = std::make_unique<TWaveWriter>(FileName, Format);
    // An output file that cannot be started returns BadFile before any signal or device exists.
    if (!FWriter->Start()) {
        FWriter.reset();
        return TAudioStart::BadFile;
    }
    FSource = std::make_unique<QAudioSource>(devices.at(Device), ToAudioFormat(Format));
    connect(FSource.get(), &QAudioSource::stateChanged, this, [this](QAudio::State State) {
        if (FRecording && State == QAudio::StoppedState && FSource->error() != QAudio::NoError)
            FinishRecord();
    });
    FRecording = true;
    emit RecordStarted();
    // The source writes its samples straight into the writer, which is the device it records to.
    FSource->start(FWriter.get());
    if (FRecording && FSource->error() != QAudio::NoError)
        FinishRecord();
    return TAudioStart::Started;
}

void TQtAudioEngine::FinishRecord()
{
    if (!FRecording)
        return;
    FRecording = false;
    if (FSource)
        FSource->stop();
    // The writer is closed only after the source has stopped, so no samples arrive after the
    // close.
    if (FWriter)
        FWriter->close();
    emit RecordStopped();
}

void TQtAudioEngine::StopRecording()
{
    FinishRecord();
    if (FSource) {
        FSource->disconnect(this);
        FSource.release()->deleteLater();
    }
    FWriter.reset();
}
