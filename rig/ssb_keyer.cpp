/*
 * Plays and records through an audio engine, reacting to its start and stop signals to key PTT and
 * toggle a mixer mute. Options, the keyer, the status line and the repeat timer come in through
 * std::function hooks, which are read afresh at each use, so a change of options takes effect at
 * the next call. Abort sets FSuppressed, and each new play or record clears it; while it is set,
 * the end of a playback does not arm the repeat timer.
 */
#include "rig/ssb_keyer.h"
#include "rig/custom_keyer.h"
#include <QFileInfo>

// When no engine or mixer is given, the keyer owns one, and the raw pointers point into the owned
// objects, which live as long as the keyer.
TSSBKeyer::TSSBKeyer(IAudioEngine *Engine, IMixer *Mixer, QObject *Parent) : QObject(Parent)
{
    if (!Engine) {
        FOwnEngine = std::make_unique<TQtAudioEngine>();
        Engine = FOwnEngine.get();
    }
    if (!Mixer) {
        FOwnMixer = std::make_unique<TAlsaMixer>();
        Mixer = FOwnMixer.get();
    }
    FEngine = Engine;
    FMixer = Mixer;
    connect(FEngine, &IAudioEngine::PlayStarted, this, [this] { PlayerStarted(); });
    connect(FEngine, &IAudioEngine::PlayStopped, this, [this] { PlayerStopped(); });
    connect(FEngine, &IAudioEngine::RecordStarted, this, [this] { RecorderStarted(); });
    connect(FEngine, &IAudioEngine::RecordStopped, this, [this] { RecorderStopped(); });
}

// Drops the engine's connections to this keyer before its members are destroyed.
TSSBKeyer::~TSSBKeyer()
{
    FEngine->disconnect(this);
}

// Without a Settings hook every device is -1, so play and record report NoDevice.
TSSBSettings TSSBKeyer::Current() const
{
    return Settings ? Settings() : TSSBSettings{};
}

// Any current playback is stopped first. The line is muted before Play so it is quiet from the
// first sample, and a failed start undoes the mute.
TSSBKeyer::TResult TSSBKeyer::PlayFile(const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        return MissingFile;
    const TSSBSettings settings = Current();
    if (settings.OutputDevice < 0)
        return NoDevice;
    FEngine->StopPlaying();
    FSuppressed = false;
    if (settings.AutoMute)
        MuteLine(true);
    if (FEngine->Play(settings.OutputDevice, FileName) == TAudioStart::Started)
        return Started;
    if (settings.AutoMute)
        MuteLine(false);
    return NoDevice;
}

// Unmutes before the device check, so a recording never begins on a line left muted by a playback.
// The stored index is shifted by one, and an invalid format falls back to format 1; for example,
// index 0 asks for format 1.
TSSBKeyer::TResult TSSBKeyer::RecordFile(const QString &FileName)
{
    const TSSBSettings settings = Current();
    FSuppressed = false;
    if (settings.AutoMute)
        MuteLine(false);
    if (settings.InputDevice < 0)
        return NoDevice;
    FEngine->StopRecording();
    const TWaveFormat format = PCMFormat(settings.PCMFormatIndex + 1);
    return FEngine->Record(settings.InputDevice, FileName, format.Valid() ? format : PCMFormat(1)) == TAudioStart::Started
               ? Started
               : NoDevice;
}

void TSSBKeyer::Stop()
{
    if (FEngine->Playing())
        FEngine->StopPlaying();
    if (FEngine->Recording())
        FEngine->StopRecording();
    if (Current().AutoMute)
        MuteLine(false);
}

void TSSBKeyer::Abort()
{
    FSuppressed = true;
    Stop();
}

// Does nothing while either mixer index is -1.
void TSSBKeyer::MuteLine(bool On)
{
    const TSSBSettings settings = Current();
    if (settings.MixerDevice < 0 || settings.MixerLine < 0)
        return;
    FMixer->SetMute(settings.MixerDevice, settings.MixerLine, On);
}

// With no keyer hook, or a null keyer, PTT is left alone.
void TSSBKeyer::SetPTT(bool On)
{
    if (TCustomKeyer *keyer = CurrentKeyer ? CurrentKeyer() : nullptr)
        keyer->SetPTT(On);
}

void TSSBKeyer::PlayerStarted()
{
    SetPTT(true);
    if (Current().AutoMute)
        MuteLine(true);
}

void TSSBKeyer::PlayerStopped()
{
    // Every end, natural or not, unmutes, clears the status and releases PTT; only a natural
    // end with a pause of 0 ms or more arms the repeat.
    if (!FSuppressed && EnableRepeatTimer) {
        // Missing hooks count as unchecked and as no pause (-1), and either disarms the timer.
        const bool checked = RepeatChecked && RepeatChecked();
        const int pause = RepeatPause ? RepeatPause() : -1;
        EnableRepeatTimer(checked && pause >= 0);
    }
    if (Current().AutoMute)
        MuteLine(false);
    if (ClearStatus)
        ClearStatus();
    SetPTT(false);
}

void TSSBKeyer::RecorderStarted()
{
    if (Current().AutoMute)
        MuteLine(false);
    SetPTT(true);
}

void TSSBKeyer::RecorderStopped()
{
    SetPTT(false);
}
