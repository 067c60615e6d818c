// Playing and recording wave files on the sound card, devices chosen by their index in the
// device lists. Each run (a playback or a recording) starts with its start signal and ends
// exactly once with its stop signal: at its natural end, on Stop, or on a device error.
#pragma once
#include "platform/wave_file.h"
#include <QObject>
#include <QStringList>
#include <memory>

class QAudioSink;
class QAudioSource;
class QBuffer;

enum class TAudioStart { Started, NoDevice, BadFile };

class IAudioEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual TAudioStart Play(int Device, const QString &FileName) = 0;
    virtual TAudioStart Record(int Device, const QString &FileName, const TWaveFormat &Format) = 0;
    virtual bool Playing() const = 0;
    virtual bool Recording() const = 0;
    // Both return after the stop signal of a running run has been raised.
    virtual void StopPlaying() = 0;
    virtual void StopRecording() = 0;

signals:
    void PlayStarted();
    void PlayStopped();
    void RecordStarted();
    void RecordStopped();
};

// The names of the sound outputs and inputs, in the order the engine numbers them.
QStringList AudioOutputDeviceNames();
QStringList AudioInputDeviceNames();

// Qt Multimedia: QAudioSink playing the file's samples, QAudioSource recording into a file.
class TQtAudioEngine : public IAudioEngine {
    Q_OBJECT
public:
    explicit TQtAudioEngine(QObject *Parent = nullptr);
    ~TQtAudioEngine() override;
    TAudioStart Play(int Device, const QString &FileName) override;
    TAudioStart Record(int Device, const QString &FileName, const TWaveFormat &Format) override;
    bool Playing() const override { return FPlaying; }
    bool Recording() const override { return FRecording; }
    void StopPlaying() override;
    void StopRecording() override;

private:
    void FinishPlay();
    void FinishRecord();

    std::unique_ptr<QAudioSink> FSink;
    std::unique_ptr<QBuffer> FPlayData;
    std::unique_ptr<QAudioSource> FSource;
    std::unique_ptr<TWaveWriter> FWriter;
    bool FPlaying = false;
    bool FRecording = false;
};
