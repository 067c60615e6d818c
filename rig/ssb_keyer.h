// The voice keyer: plays recorded messages to the transmitter and records new ones, keying PTT
// through the current CW keyer object while the sound card is busy and muting a mixer line
// during playback when the options ask for it. The end of a playback that was not aborted arms
// the keyer status window's auto-repeat. The options, the current keyer, the status line and
// the repeat timer belong to higher floors and are reached through the operations below.
#pragma once
#include "platform/audio_engine.h"
#include "platform/audio_mixer.h"
#include <QObject>
#include <functional>
#include <memory>

class TCustomKeyer;

// The [SSB] options the voice keyer reads (-1: nothing selected).
struct TSSBSettings {
    int OutputDevice = -1;
    int InputDevice = -1;
    int PCMFormatIndex = 0;  // the recording format numbered index + 1
    int MixerDevice = -1;
    int MixerLine = -1;
    bool AutoMute = false;
};

class TSSBKeyer : public QObject {
    Q_OBJECT
public:
    // Null engine or mixer: the sound card's.
    explicit TSSBKeyer(IAudioEngine *Engine = nullptr, IMixer *Mixer = nullptr, QObject *Parent = nullptr);
    ~TSSBKeyer() override;

    enum TResult { Started, MissingFile, NoDevice };
    TResult PlayFile(const QString &FileName);
    TResult RecordFile(const QString &FileName);
    void Stop();
    void Abort();
    void MuteLine(bool On);
    bool Suppressed() const { return FSuppressed; }
    bool Playing() const { return FEngine->Playing(); }
    bool Recording() const { return FEngine->Recording(); }

    std::function<TSSBSettings()> Settings;
    std::function<TCustomKeyer *()> CurrentKeyer;
    // The entry window's status text is cleared at the end of a playback.
    std::function<void()> ClearStatus;
    // The keyer status window: its repeat check box, its pause (-1 when none) and its timer.
    std::function<bool()> RepeatChecked;
    std::function<int()> RepeatPause;
    std::function<void(bool On)> EnableRepeatTimer;

private:
    void PlayerStarted();
    void PlayerStopped();
    void RecorderStarted();
    void RecorderStopped();
    void SetPTT(bool On);
    TSSBSettings Current() const;

    std::unique_ptr<IAudioEngine> FOwnEngine;
    std::unique_ptr<IMixer> FOwnMixer;
    IAudioEngine *FEngine;
    IMixer *FMixer;
    bool FSuppressed = false;
};
