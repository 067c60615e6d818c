#include "fakes/fake_audio.h"
#include "fakes/fake_keying.h"
#include "rig/custom_keyer.h"
#include "rig/ssb_keyer.h"
#include "test_support.h"
#include <QFile>
#include <QTemporaryDir>
#include <vector>
#include <gtest/gtest.h>

namespace {

class SSBKeyerTest : public ::testing::Test {
protected:
    TVirtualKeyerClock Clock;
    TFakeAudioEngine Engine;
    TFakeMixer Mixer;
    std::unique_ptr<TCustomKeyer> CW;
    std::unique_ptr<TSSBKeyer> Voice;
    TSSBSettings Options;
    QTemporaryDir Dir;
    QString FileA, FileB;
    // (std::vector: Qt compares empty lists of bool by memcmp with a null pointer)
    std::vector<bool> PTT;    // each PTT switch of the CW keyer
    std::vector<bool> Timer;  // each enabling or disabling of the repeat timer
    int StatusCleared = 0;
    bool Checked = true;
    int Pause = 3000;

    void SetUp() override
    {
        TKeyerDevices devices;
        devices.Clock = &Clock;
        CW = std::make_unique<TCustomKeyer>(devices);
        QObject::connect(CW.get(), &TCustomKeyer::OnPTT, [this] { PTT.push_back(CW->PTTState()); });
        Voice = std::make_unique<TSSBKeyer>(&Engine, &Mixer);
        Options.OutputDevice = 0;
        Options.InputDevice = 0;
        Options.MixerDevice = 0;
        Options.MixerLine = 2;
        Options.AutoMute = true;
        Voice->Settings = [this] { return Options; };
        Voice->CurrentKeyer = [this] { return CW.get(); };
        Voice->ClearStatus = [this] { ++StatusCleared; };
        Voice->RepeatChecked = [this] { return Checked; };
        Voice->RepeatPause = [this] { return Pause; };
        Voice->EnableRepeatTimer = [this](bool On) { Timer.push_back(On); };
        FileA = Dir.filePath(QStringLiteral("message1.wav"));
        FileB = Dir.filePath(QStringLiteral("message2.wav"));
        for (const QString &name : {FileA, FileB}) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
};

using TMute = std::tuple<int, int, bool>;

}

// PTT and the mute follow the playback; its natural end clears the status, unmutes, drops PTT
// and arms the repeat.
TEST_F(SSBKeyerTest, PlaybackKeysPTTAndMutes)
{
    EXPECT_EQ(Voice->PlayFile(FileA), TSSBKeyer::Started);
    EXPECT_EQ(Engine.Played, QStringList{FileA});
    EXPECT_TRUE(CW->PTTState());
    EXPECT_EQ(Mixer.Calls.last(), TMute(0, 2, true));
    Engine.EndPlayback();
    EXPECT_FALSE(CW->PTTState());
    EXPECT_EQ(PTT, (std::vector<bool>{true, false}));
    EXPECT_EQ(Mixer.Calls.last(), TMute(0, 2, false));
    EXPECT_EQ(StatusCleared, 1);
    EXPECT_EQ(Timer, std::vector<bool>{true});
}

// The end of a playback: the repeat is armed only after a natural end with the box ticked and a
// pause of 0 or more; an aborted playback leaves the timer alone. Every end releases PTT and
// the mute, also with a pause that is no number.
TEST_F(SSBKeyerTest, EndOfPlaybackAndTheRepeat)
{
    const struct {
        const char *Name;
        bool Checked;
        int Pause;
        bool Abort;
        std::vector<bool> Timer;
    } cases[] = {
        {"natural end", true, 3000, false, {true}},
        {"pause 0", true, 0, false, {true}},
        {"pause no number", true, -1, false, {false}},
        {"not ticked", false, 3000, false, {false}},
        {"aborted", true, 3000, true, {}},
    };
    for (const auto &row : cases) {
        Checked = row.Checked;
        Pause = row.Pause;
        Timer.clear();
        Mixer.Calls.clear();
        StatusCleared = 0;
        ASSERT_EQ(Voice->PlayFile(FileA), TSSBKeyer::Started) << row.Name;
        if (row.Abort)
            Voice->Abort();
        else
            Engine.EndPlayback();
        EXPECT_EQ(Timer, row.Timer) << row.Name;
        EXPECT_FALSE(CW->PTTState()) << row.Name;
        EXPECT_EQ(Mixer.Calls.last(), TMute(0, 2, false)) << row.Name;
        EXPECT_EQ(StatusCleared, 1) << row.Name;
    }
}

// A second message while one plays: the first ends (its end handler runs and arms the repeat),
// then the second starts with PTT on again.
TEST_F(SSBKeyerTest, SecondPlayEndsTheFirst)
{
    Voice->PlayFile(FileA);
    Voice->PlayFile(FileB);
    EXPECT_EQ(Engine.Played, (QStringList{FileA, FileB}));
    EXPECT_EQ(PTT, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Timer, std::vector<bool>{true});
    EXPECT_TRUE(Engine.Playing());
}

// Recording keys PTT for its duration, unmutes the line and records in the chosen format.
TEST_F(SSBKeyerTest, RecordingKeysPTT)
{
    Options.PCMFormatIndex = 2;  // format 3: 8000 Hz mono 16-bit
    EXPECT_EQ(Voice->RecordFile(FileB), TSSBKeyer::Started);
    EXPECT_TRUE(CW->PTTState());
    EXPECT_EQ(Mixer.Calls.last(), TMute(0, 2, false));
    ASSERT_EQ(Engine.RecordFormats.size(), 1);
    EXPECT_EQ(Engine.RecordFormats[0], (TWaveFormat{8000, 1, 16}));
    Voice->Stop();
    EXPECT_FALSE(CW->PTTState());
    EXPECT_FALSE(Engine.Recording());
}

// Nothing to play or record with: the caller learns why; no PTT.
TEST_F(SSBKeyerTest, NoDeviceOrNoFile)
{
    EXPECT_EQ(Voice->PlayFile(Dir.filePath(QStringLiteral("none.wav"))), TSSBKeyer::MissingFile);
    Options.OutputDevice = -1;
    EXPECT_EQ(Voice->PlayFile(FileA), TSSBKeyer::NoDevice);
    Options.OutputDevice = 5;  // beyond the device list
    EXPECT_EQ(Voice->PlayFile(FileA), TSSBKeyer::NoDevice);
    Options.InputDevice = -1;
    EXPECT_EQ(Voice->RecordFile(FileB), TSSBKeyer::NoDevice);
    EXPECT_TRUE(PTT.empty());
    EXPECT_TRUE(Engine.Played.isEmpty());
}

// Without a mixer selected the automatic mute does nothing.
TEST_F(SSBKeyerTest, NoMixerNoMute)
{
    Options.MixerDevice = -1;
    Voice->PlayFile(FileA);
    Engine.EndPlayback();
    Voice->MuteLine(true);
    EXPECT_TRUE(Mixer.Calls.isEmpty());
    Options.MixerDevice = 0;
    Voice->MuteLine(true);
    EXPECT_EQ(Mixer.Calls, QList<TMute>{TMute(0, 2, true)});
}
