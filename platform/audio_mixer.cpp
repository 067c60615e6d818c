/*
 * Lists the ALSA sound cards and their mixer elements, and mutes one element. Each call opens a
 * fresh mixer on the card and closes it again, so cards and lines are positions in the lists as
 * they are at that call.
 */
#include "platform/audio_mixer.h"
#include <alsa/asoundlib.h>
#include <QByteArray>
#include <functional>

namespace {

// Card numbers in the order ALSA lists them.
QList<int> Cards()
{
    QList<int> cards;
    int card = -1;
    // Starting from -1 gives the first card; the loop ends at -1 (no more cards) or on an error.
    while (snd_card_next(&card) == 0 && card >= 0)
        cards << card;
    return cards;
}

// Runs Use on the loaded mixer of the card at Index; false when it cannot be opened.
bool WithMixer(int Index, const std::function<void(snd_mixer_t *)> &Use)
{
    const QList<int> cards = Cards();
    if (Index < 0 || Index >= cards.size())
        return false;
    snd_mixer_t *mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return false;
    // The card is chosen by its position in the list, then opened by its ALSA number, for example
    // "hw:1".
    const QByteArray name = "hw:" + QByteArray::number(cards.at(Index));
    // Use runs only when the mixer is attached, registered and loaded; the mixer is closed either
    // way.
    bool ok = snd_mixer_attach(mixer, name.constData()) == 0 && snd_mixer_selem_register(mixer, nullptr, nullptr) == 0 &&
              snd_mixer_load(mixer) == 0;
    if (ok)
        Use(mixer);
    snd_mixer_close(mixer);
    return ok;
}

}

QStringList TAlsaMixer::Mixers()
{
    QStringList names;
    for (int card : Cards()) {
        char *name = nullptr;
        // ALSA allocates the name, so it is freed here; a card without a name is shown as "Card
        // <number>".
        if (snd_card_get_name(card, &name) == 0 && name) {
            names << QString::fromLocal8Bit(name);
            free(name);
        } else {
            names << QStringLiteral("Card %1").arg(card);
        }
    }
    return names;
}

QStringList TAlsaMixer::Lines(int Mixer)
{
    QStringList lines;
    WithMixer(Mixer, [&lines](snd_mixer_t *mixer) {
        for (snd_mixer_elem_t *elem = snd_mixer_first_elem(mixer); elem; elem = snd_mixer_elem_next(elem))
            lines << QString::fromLocal8Bit(snd_mixer_selem_get_name(elem));
    });
    return lines;
}

bool TAlsaMixer::SetMute(int Mixer, int Line, bool On)
{
    bool done = false;
    WithMixer(Mixer, [&](snd_mixer_t *mixer) {
        int index = 0;
        // Line counts elements in the same order as Lines returns their names.
        for (snd_mixer_elem_t *elem = snd_mixer_first_elem(mixer); elem; elem = snd_mixer_elem_next(elem), ++index) {
            if (index != Line)
                continue;
            // The switch is on while the line sounds.
            if (snd_mixer_selem_has_playback_switch(elem))
                done = snd_mixer_selem_set_playback_switch_all(elem, On ? 0 : 1) == 0;
            else if (snd_mixer_selem_has_capture_switch(elem))
                done = snd_mixer_selem_set_capture_switch_all(elem, On ? 0 : 1) == 0;
            break;
        }
    });
    return done;
}

QStringList MixerNames()
{
    // A fresh TAlsaMixer serves each call, with no state kept between calls.
    return TAlsaMixer().Mixers();
}

QStringList MixerLineNames(int Mixer)
{
    return TAlsaMixer().Lines(Mixer);
}
