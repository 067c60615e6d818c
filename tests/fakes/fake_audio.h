// The sound card in memory: an audio engine whose runs end when the test says, and a mixer that
// records its mute calls.
#pragma once
#include "platform/audio_engine.h"
#include "platform/audio_mixer.h"
#include <QList>
#include <tuple>

class TFakeAudioEngine : public IAudioEngine {
public:
    // Device counts: a Play or Record index is valid only from 0 to the count minus one, so a
    // count of 0 refuses every device.
    int Outputs = 1, Inputs = 1;
    QStringList Played, Recorded;
    QList<TWaveFormat> RecordFormats;

    TAudioStart Play(int Device, const QString &FileName) override
    {
        // The running playback is stopped before the device is checked, so Play on device 3 with
        // Outputs at 1 still emits PlayStopped for the earlier run and then returns NoDevice with
        // nothing playing.
        StopPlaying();
        if (Device < 0 || Device >= Outputs)
            return TAudioStart::NoDevice;
        Played << FileName;
        FPlaying = true;
        emit PlayStarted();
        return TAudioStart::Started;
    }
    TAudioStart Record(int Device, const QString &FileName, const TWaveFormat &Format) override
    {
        StopRecording();
        if (Device < 0 || Device >= Inputs)
            return TAudioStart::NoDevice;
        Recorded << FileName;
        // RecordFormats stays parallel to Recorded, one format per started recording at the same
        // index.
        RecordFormats << Format;
        FRecording = true;
        emit RecordStarted();
        return TAudioStart::Started;
    }
    bool Playing() const override { return FPlaying; }
    bool Recording() const override { return FRecording; }
    void StopPlaying() override
    {
        // A stop with nothing running emits no signal, so repeated stops, or the one Play starts
        // with, produce at most one RecordStopped or PlayStopped per run.
        if (!FPlaying)
            return;
        FPlaying = false;
        emit PlayStopped();
    }
    void StopRecording() override
    {
        if (!FRecording)
            return;
        FRecording = false;
        emit RecordStopped();
    }
    // The playback reached its end (or the device failed): the same single stop.
    void EndPlayback() { StopPlaying(); }

private:
    bool FPlaying = false, FRecording = false;
};

class TFakeMixer : public IMixer {
public:
    QStringList Mixers() override { return {QStringLiteral("Card")}; }
    QStringList Lines(int) override { return {QStringLiteral("Master"), QStringLiteral("Line"), QStringLiteral("Mic")}; }
    bool SetMute(int Mixer, int Line, bool On) override
    {
        // Every call is kept in order and reported as succeeded.
        Calls << std::make_tuple(Mixer, Line, On);
        return true;
    }
    QList<std::tuple<int, int, bool>> Calls;
};
