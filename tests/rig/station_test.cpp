/*
 * Tests the base rig driver TStation through a test subclass that builds readable telegrams and a
 * watcher that records every telegram sent and every VFO change event. The tests check that
 * setters send only while the station is active, that Update calls never send, how VFO indexes are
 * masked, and how the poll cycle alternates its two telegrams and reports missing answers through
 * OnRig. They also check the names of the rig modes.
 */
#include "rig/station.h"
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A driver that names its telegrams, to see what the base sends and when.
class TTestRig : public TStation {
public:
    QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz) override
    {
        return "F" + QByteArray::number(VFO) + ":" + QByteArray::number(Hz);
    }
    QByteArray ModeTelegram(quint8 VFO, TRigMode Mode) override
    {
        // The filter is read from the VFO when the telegram is built, so the telegram shows the
        // filter stored for the new mode. For example, "M0:2/2400" is VFO 0, mode value 2 and
        // filter 2400.
        return "M" + QByteArray::number(VFO) + ":" + QByteArray::number(Mode) + "/"
               + QByteArray::number(GetVFO(VFO)->GetFilter());
    }
    // Each call is counted, so the silent-rig test can tell how many ticks asked for the first
    // poll.
    QByteArray FirstPollTelegram() override
    {
        ++FirstAsked;
        return First;
    }
    QByteArray SecondPollTelegram() override
    {
        ++SecondAsked;
        return "P2";
    }
    QByteArray First = "P1";
    int FirstAsked = 0;
    int SecondAsked = 0;
};

struct TWatch {
    std::vector<QByteArray> Sent;
    int FrequencyEvents = 0;
    int ModeEvents = 0;
    // Attach replaces the station's send callback and both VFOs' change callbacks, so it has to
    // run before the actions it should record; only VFOs 0 and 1 are hooked.
    void Attach(TStation &rig)
    {
        rig.OnSendTelegram = [this](const QByteArray &t) { Sent.push_back(t); };
        for (int i = 0; i < 2; ++i) {
            rig.GetVFO(i)->OnChangeFrequency = [this](TVFO *) { ++FrequencyEvents; };
            rig.GetVFO(i)->OnChangeMode = [this](TVFO *) { ++ModeEvents; };
        }
    }
};

}

TEST(Station, PlainRigTakesAFrequencyAndSendsNothing)
{
    TStation rig;
    TWatch watch;
    watch.Attach(rig);
    // A plain TStation builds no telegrams, so even while active it sends nothing; the VFO still
    // stores the frequency and fires one event.
    rig.SetActive(true);
    EXPECT_TRUE(rig.ModelName.isEmpty());
    EXPECT_EQ(rig.ActiveVFO(), rig.GetVFO(0));
    rig.ActiveVFO()->SetFrequency(144300000);
    EXPECT_EQ(rig.ActiveVFO()->Frequency, 144300000);
    EXPECT_EQ(watch.FrequencyEvents, 1);
    rig.ActiveVFO()->SetFrequency(144300000);  // same value: nothing
    EXPECT_EQ(watch.FrequencyEvents, 1);
    rig.PollTick();
    EXPECT_TRUE(watch.Sent.empty());
}

TEST(Station, SettersSendOnlyWhileActiveAndUpdatesNever)
{
    TTestRig rig;
    TWatch watch;
    watch.Attach(rig);
    TVFO *a = rig.GetVFO(0);
    a->SetMode(rmCW);  // inactive: stored and reported, not sent
    EXPECT_EQ(a->Mode, rmCW);
    EXPECT_EQ(watch.ModeEvents, 1);
    EXPECT_TRUE(watch.Sent.empty());

    rig.SetActive(true);
    a->Filters[rmUSB] = 2400;
    a->SetMode(rmUSB);  // the telegram carries the filter of the new mode
    a->SetFrequency(28300000);
    ASSERT_EQ(watch.Sent.size(), 2u);
    EXPECT_EQ(watch.Sent[0], QByteArray("M0:2/2400"));
    EXPECT_EQ(watch.Sent[1], QByteArray("F0:28300000"));

    a->UpdateFrequency(28300000);  // equal: no event, but the frequency counts as seen
    EXPECT_TRUE(rig.FrequencySeen);
    EXPECT_EQ(watch.FrequencyEvents, 1);
    a->UpdateFrequency(28301000);
    EXPECT_EQ(watch.FrequencyEvents, 2);
    EXPECT_EQ(watch.Sent.size(), 2u);
}

TEST(Station, VFOIndexIsMaskedAndTheActiveOneIsFound)
{
    TStation rig;
    // Bit 0x80 of the index is ignored, so 0x80 and 0x81 reach VFO 0 and VFO 1.
    EXPECT_EQ(rig.GetVFO(0x80), rig.GetVFO(0));
    EXPECT_EQ(rig.GetVFO(0x81), rig.GetVFO(1));
    // ActiveVFO returns the VFO marked active by UpdateActive, and falls back to VFO 0 when none
    // is marked.
    rig.GetVFO(0)->UpdateActive(false);
    rig.GetVFO(1)->UpdateActive(true);
    EXPECT_EQ(rig.ActiveVFO(), rig.GetVFO(1));
    rig.GetVFO(1)->UpdateActive(false);
    EXPECT_EQ(rig.ActiveVFO(), rig.GetVFO(0));
}

TEST(Station, PollingAlternatesAndReportsMissingAnswers)
{
    TTestRig rig;
    TWatch watch;
    watch.Attach(rig);
    std::vector<bool> responding;
    rig.OnRig = [&](bool r) { responding.push_back(r); };
    rig.QueryInterval = 2000;
    EXPECT_EQ(rig.PollTimer()->interval(), 100);  // initialising

    rig.PollTick();  // inactive: nothing
    EXPECT_TRUE(responding.empty());
    rig.SetActive(true);
    rig.PollTick();  // the empty init telegram ends initialising; nothing is awaited
    rig.PollTick();
    rig.PollTick();
    // Each of the three ticks reports once through OnRig, P1 and P2 go out in turn, and after the
    // report of false the timer runs at FastInterval.
    EXPECT_EQ(responding, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(watch.Sent, (std::vector<QByteArray>{"P1", "P2"}));
    EXPECT_EQ(rig.PollTimer()->interval(), rig.FastInterval);
    EXPECT_GE(rig.FastInterval, 350);
    EXPECT_LT(rig.FastInterval, 500);

    // Once VFO 0 has reported both a frequency and a mode, the next tick sets the timer to
    // QueryInterval, 2000 here, in place of FastInterval.
    rig.GetVFO(0)->UpdateFrequency(1);
    rig.GetVFO(0)->UpdateMode(rmUSB);
    rig.PollTick();
    EXPECT_EQ(rig.PollTimer()->interval(), 2000);

    TTestRig silent;
    // With First empty, four ticks ask for the first poll three times, which fits the first tick
    // going to initialisation, and the base never moves on to the second poll.
    silent.First.clear();
    silent.SetActive(true);
    for (int i = 0; i < 4; ++i)
        silent.PollTick();
    EXPECT_EQ(silent.SecondAsked, 0);
    EXPECT_EQ(silent.FirstAsked, 3);
}

TEST(Station, ModeNames)
{
    // An empty name comes back both for rmNone and for a value outside the modes, 23 here.
    EXPECT_EQ(RigModeName(rmNone), QString());
    EXPECT_EQ(RigModeName(rmSSB), QStringLiteral("SSB"));
    EXPECT_EQ(RigModeName(rmCS), QStringLiteral("C/S"));
    EXPECT_EQ(RigModeName(rmFAX), QStringLiteral("FAX"));
    EXPECT_EQ(RigModeName(23), QString());
}
