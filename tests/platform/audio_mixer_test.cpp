#include "platform/audio_mixer.h"
#include "test_support.h"
#include <gtest/gtest.h>

// Whatever cards this machine has: every listed mixer lists its lines, and a mixer or line
// beyond the lists is refused without harm.
TEST(AudioMixer, ListsAndOutOfRange)
{
    TAlsaMixer mixer;
    const QStringList mixers = mixer.Mixers();
    EXPECT_EQ(MixerNames(), mixers);
    for (int i = 0; i < mixers.size(); ++i)
        EXPECT_EQ(MixerLineNames(i), mixer.Lines(i));
    EXPECT_TRUE(mixer.Lines(int(mixers.size())).isEmpty());
    EXPECT_TRUE(mixer.Lines(-1).isEmpty());
    EXPECT_FALSE(mixer.SetMute(int(mixers.size()), 0, true));
    EXPECT_FALSE(mixer.SetMute(-1, 0, true));
}
