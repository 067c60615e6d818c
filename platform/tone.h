// PC-speaker tones of the entry window (the rule-warning beep and the duplicate alarm). A tone
// sequence plays as one sound on the default audio output without waiting for it; without an
// output it is silent. Tests install a recorder.
#pragma once
#include <QList>
#include <memory>

// One step of a sequence: a tone of Hz for Ms milliseconds, or a pause when Hz is 0.
struct TToneStep {
    int Hz = 0;
    int Ms = 0;

    bool operator==(const TToneStep &) const = default;
};
using TToneSequence = QList<TToneStep>;

class ITone {
public:
    virtual ~ITone() = default;
    // Starts the sequence and returns at once.
    virtual void Play(const TToneSequence &Sequence) = 0;
};

// 1000 Hz for 40 ms.
TToneSequence WarningBeep();
// Three 800 Hz tones of 80, 40 and 40 ms with 40 ms pauses.
TToneSequence DupeAlarm();

// The program's tone output: a sine on the default audio output, made on first use.
ITone &ToneOutput();
// Replaces the tone output (null: back to the sound card); the caller keeps ownership.
void SetToneOutput(ITone *Tone);

// Keeps what it is asked to play.
class TToneRecorder : public ITone {
public:
    void Play(const TToneSequence &Sequence) override { Played << Sequence; }
    QList<TToneSequence> Played;
};

// Mono 16-bit PCM of a sequence at the sample rate.
QByteArray ToneSamples(const TToneSequence &Sequence, int SampleRate);
