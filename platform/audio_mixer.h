// The sound card's mixers and their lines, and the mute switch of a line: a mixer is an ALSA
// card, a line one of its simple mixer elements, and muting turns the element's switch off.
#pragma once
#include <QStringList>

class IMixer {
public:
    virtual ~IMixer() = default;
    virtual QStringList Mixers() = 0;
    virtual QStringList Lines(int Mixer) = 0;
    // False when the mixer or line does not exist or has no switch.
    virtual bool SetMute(int Mixer, int Line, bool On) = 0;
};

class TAlsaMixer : public IMixer {
public:
    QStringList Mixers() override;
    QStringList Lines(int Mixer) override;
    bool SetMute(int Mixer, int Line, bool On) override;
};

// The program's lists, for the options dialog.
QStringList MixerNames();
QStringList MixerLineNames(int Mixer);
