#include "fakes/fake_keying.h"
#include "rig/cw_keyer.h"
#include "rig/station.h"
#include "test_support.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>

namespace {

class CWKeyerTest : public ::testing::Test {
protected:
    TVirtualKeyerClock Clock;
    std::shared_ptr<TRecordingSerialLines> Lines = std::make_shared<TRecordingSerialLines>(Clock);
    TFakeParallelPort *Parallel = nullptr;
    std::vector<std::shared_ptr<TFakeParallelPort>> Ports;
    bool ParallelCanOpen = true;
    TSidetoneRecorder Sidetone;
    std::unique_ptr<TCWKeyer> Keyer;
    QStringList Errors;

    void TearDown() override { Keyer.reset(); }

    void Make(int Kind = 1, int WPM = 20, int PTTDelay = 0)
    {
        TKeyerDevices devices;
        devices.Clock = &Clock;
        devices.Sidetone = &Sidetone;
        devices.MakeParallelPort = [this](quint16) {
            auto port = std::make_shared<TFakeParallelPort>(Clock, ParallelCanOpen);
            Parallel = port.get();
            Ports.push_back(port);
            return port;
        };
        Keyer = std::make_unique<TCWKeyer>(devices);
        QObject::connect(Keyer.get(), &TCustomKeyer::OnError, [this](const QString &Text) { Errors << Text; });
        Keyer->AssignPort(nullptr, Lines);
        Keyer->SetKeyerPortKind(Kind);
        Keyer->SetLPTAddress(888);
        Keyer->SetSpeed(WPM);
        Keyer->SetPTTDelays(PTTDelay);
        // The thread has calibrated its sleep.
        QElapsedTimer timer;
        timer.start();
        while (Keyer->Margin() == 0 && timer.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Lines->Log.Clear();  // the lines dropped on assignment
    }

    // Waits (in real time, at most 5 s) until the thread is idle, then delivers its events.
    void WaitIdle()
    {
        QElapsedTimer timer;
        timer.start();
        while (Keyer->Busy() && timer.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(Keyer->Busy());
        QCoreApplication::processEvents();
    }

    void Send(const QString &Text)
    {
        Lines->Log.Clear();
        if (Parallel)
            Parallel->Log.Clear();
        Keyer->AddText(Text);
        Keyer->SetKeyingEnabled(true);
        WaitIdle();
    }

    // The changes of one line (a write that repeats the line's state is no edge).
    QList<TLineEdge> Edges(char Line) const
    {
        QList<TLineEdge> edges;
        for (const TLineEdge &edge : Lines->Log.Edges())
            if (edge.Line == Line && (edges.isEmpty() || edges.last().Value != edge.Value))
                edges << edge;
        return edges;
    }
};

// Key-down and key-up lengths of the DTR edges in dits ("+1 -1 +3"); a length that is not a
// whole or half dit shows in ticks.
QString Timeline(const QList<TLineEdge> &Edges, qint64 Dit)
{
    QStringList parts;
    for (int i = 0; i + 1 < Edges.size(); ++i) {
        const qint64 length = Edges[i + 1].At - Edges[i].At;
        const QString sign = Edges[i].Value ? QStringLiteral("+") : QStringLiteral("-");
        if ((2 * length) % Dit == 0)
            parts << sign + QString::number(double(length) / double(Dit));
        else
            parts << sign + QString::number(length) + QStringLiteral("t");
    }
    return parts.join(QLatin1Char(' '));
}

}

TEST(MorseCode, TableOfCharacters)
{
    const struct {
        char Ch;
        const char *Code;
    } cases[] = {
        {'E', "."},        {'T', "-"},     {'A', ".-"},      {'N', "-."},     {'P', ".--."},  {'Q', "--.-"},
        {'5', "....."},    {'0', "-----"}, {'9', "----."},   {'1', ".----"},  {'/', "-..-."}, {'=', "-...-"},
        {'+', ".-.-."},    {'?', "..--.."}, {'*', "..--"},   {'.', ""},       {',', ""},      {'$', ""},
        {'Z', "--.."},     {'X', "-..-"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(MorseCode(row.Ch), QByteArray(row.Code)) << row.Ch;
}

// PARIS and a space at 20 WPM: a dit of 62.5 ms, every element and gap exact; the PTT lead
// comes before the first key-down and the tail after the 3 + 5 dits that follow the last S.
TEST_F(CWKeyerTest, ParisAt20WPM)
{
    Make(1, 20, 0);
    Keyer->SetPTTLead(100);
    Keyer->SetPTTTail(50);
    ASSERT_EQ(Keyer->DitTicks(), 62500);
    Send(QStringLiteral("paris "));

    const QList<TLineEdge> dtr = Edges('D'), rts = Edges('R');
    EXPECT_EQ(Timeline(dtr, 62500), QStringLiteral("+1 -1 +3 -1 +3 -1 +1 -3 "  // P
                                                   "+1 -1 +3 -3 "              // A
                                                   "+1 -1 +3 -1 +1 -3 "        // R
                                                   "+1 -1 +1 -3 "              // I
                                                   "+1 -1 +1 -1 +1"));         // S
    ASSERT_EQ(rts.size(), 2);
    EXPECT_EQ(rts[0].Value, 1);
    EXPECT_EQ(dtr.first().At - rts[0].At, 100000);  // lead
    EXPECT_EQ(rts[1].Value, 0);
    EXPECT_EQ(rts[1].At - dtr.last().At, 8 * 62500 + 50000);  // character gap, word gap, tail
    EXPECT_EQ(Keyer->BufferLength(), 0);
    EXPECT_EQ(Keyer->SendPosition(), -1);
    EXPECT_FALSE(Keyer->PTTState());
}

// Dit, dah and gaps at other speeds, in ticks of the clock.
TEST_F(CWKeyerTest, ElementLengthsFollowTheSpeed)
{
    const struct {
        int WPM;
        qint64 Dit;
    } cases[] = {{5, 250000}, {25, 50000}, {40, 31250}};
    for (const auto &row : cases) {
        Make(1, row.WPM);
        Send(QStringLiteral("AN"));
        EXPECT_EQ(Keyer->DitTicks(), row.Dit) << row.WPM;
        EXPECT_EQ(Keyer->DahTicks(), 3 * row.Dit) << row.WPM;
        EXPECT_EQ(Timeline(Edges('D'), row.Dit), QStringLiteral("+1 -1 +3 -3 +3 -1 +1")) << row.WPM;
    }
}

// Texts whose keying equals that of a plainer text, with a known silence between two of their
// characters or added before PTT falls.
TEST_F(CWKeyerTest, SpecialCharacters)
{
    const struct {
        const char *Text;
        const char *Timeline;
        double ExtraTailDits;  // silence between the last key-up and PTT off, beyond 3 dits
    } cases[] = {
        // 3 + 4.5 dits between Q and T.
        {"CQ^TEST", "+3 -1 +1 -1 +3 -1 +1 -3 +3 -1 +3 -1 +1 -1 +3 -7.5 +3 -3 +1 -3 +1 -1 +1 -1 +1 -3 +3", 0},
        // The "$" before a letter is dropped; at the end it costs a character gap.
        {"$M5NN", "+3 -1 +3 -3 +1 -1 +1 -1 +1 -1 +1 -1 +1 -3 +3 -1 +1 -3 +3 -1 +1", 0},
        {"5NN$", "+1 -1 +1 -1 +1 -1 +1 -1 +1 -3 +3 -1 +1 -3 +3 -1 +1", 3},
        // Fillers cost nothing; "." and "," only a character gap.
        {"5\xFF\xFF\xFFNN\xFF", "+1 -1 +1 -1 +1 -1 +1 -1 +1 -3 +3 -1 +1 -3 +3 -1 +1", 0},
        {"E.E", "+1 -6 +1", 0},
        {"E,", "+1", 3},
    };
    Make(1, 20);
    for (const auto &row : cases) {
        Send(QString::fromLatin1(row.Text));
        EXPECT_EQ(Timeline(Edges('D'), 62500), QString::fromLatin1(row.Timeline)) << row.Text;
        const QList<TLineEdge> rts = Edges('R');
        ASSERT_EQ(rts.size(), 2) << row.Text;
        EXPECT_EQ(rts[1].At - Edges('D').last().At, qint64((3 + row.ExtraTailDits) * 62500)) << row.Text;
    }
}

// The weighting is the WinKey's: the PC keyer's timing stays.
TEST_F(CWKeyerTest, WeightingLeavesTimingAlone)
{
    Make(1, 20);
    Keyer->SetWeighting(70);
    Send(QStringLiteral("AN"));
    EXPECT_EQ(Timeline(Edges('D'), 62500), QStringLiteral("+1 -1 +3 -3 +3 -1 +1"));
}

// Abort while the third element is keyed: the line goes up at that element's end, the buffer
// is empty, "sent" is raised, and PTT falls a character gap plus the tail later.
TEST_F(CWKeyerTest, AbortMidText)
{
    Make(1, 20);
    Keyer->SetPTTTail(40);
    QSignalSpy sent(Keyer.get(), &TCustomKeyer::OnSent);
    Lines->OnKeyDown = [this](int Count) {
        if (Count == 3)
            Keyer->Abort();
    };
    Send(QStringLiteral("TTTTTTTTTT"));
    EXPECT_EQ(Timeline(Edges('D'), 62500), QStringLiteral("+3 -3 +3 -3 +3"));
    const QList<TLineEdge> rts = Edges('R');
    ASSERT_EQ(rts.size(), 2);
    EXPECT_EQ(rts[1].At - Edges('D').last().At, 3 * 62500 + 40000);
    EXPECT_EQ(Keyer->BufferLength(), 0);
    EXPECT_EQ(Keyer->SendPosition(), -1);
    EXPECT_GE(sent.count(), 4);

    // The next text is sent whole.
    Lines->OnKeyDown = nullptr;
    Send(QStringLiteral("E"));
    EXPECT_EQ(Edges('D').size(), 2);
}

// Text added while a text is sent goes out in the same run, under one PTT.
TEST_F(CWKeyerTest, TextAddedWhileSending)
{
    Make(1, 20);
    Lines->OnKeyDown = [this](int Count) {
        if (Count == 1)
            Keyer->AddText(QStringLiteral("e"));
    };
    Send(QStringLiteral("T"));
    EXPECT_EQ(Timeline(Edges('D'), 62500), QStringLiteral("+3 -3 +1"));
    EXPECT_EQ(Edges('R').size(), 2);
    EXPECT_EQ(Keyer->BufferHighWater(), -1);
}

// The parallel port's control register: PTT on (12), key down with PTT (5), key up with PTT
// (12), PTT off (8).
TEST_F(CWKeyerTest, ParallelRegisterSequence)
{
    Make(2, 20);
    ASSERT_NE(Parallel, nullptr);
    EXPECT_TRUE(Errors.isEmpty());
    Send(QStringLiteral("E"));
    const QList<TLineEdge> writes = Parallel->Log.Edges();
    ASSERT_EQ(writes.size(), 4);
    EXPECT_EQ(writes[0].Value, 12);
    EXPECT_EQ(writes[1].Value, 5);
    EXPECT_EQ(writes[2].Value, 12);
    EXPECT_EQ(writes[2].At - writes[1].At, 62500);
    EXPECT_EQ(writes[3].Value, 8);
    EXPECT_EQ(writes[3].At - writes[2].At, 3 * 62500);
    EXPECT_TRUE(Edges('D').isEmpty());  // the serial lines stay untouched
}

// A parallel port that cannot be opened says so once, and its inputs read as released: no
// footswitch, no PTT, no paddle keying, although a closed port's status reads 0.
TEST_F(CWKeyerTest, ParallelPortThatFailsToOpen)
{
    ParallelCanOpen = false;
    Make(2, 20);
    ASSERT_NE(Parallel, nullptr);
    Parallel->Status = 0;
    ASSERT_EQ(Errors, QStringList{QStringLiteral("Error opening port /dev/parport7. CW keyer will not function!")});
    EXPECT_FALSE(Keyer->ParallelPortOpen());
    TStation station;
    Keyer->Station = [&station] { return &station; };
    Keyer->SetPaddleConnected(true);
    Keyer->SetKeyingEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Keyer->PTTState());
    EXPECT_FALSE(Keyer->FootswitchDown());
    EXPECT_TRUE(station.GetVFO(0)->Active || !station.GetVFO(1)->Active);
    EXPECT_FALSE(station.GetVFO(1)->Active);
    EXPECT_TRUE(Parallel->Log.Edges().isEmpty());
}

// The real port layer: the kernel lists a port at the address but its device is missing.
TEST(CWKeyerParallel, MissingDeviceGivesTheMessage)
{
    QTemporaryDir proc, dev;
    QDir(proc.path()).mkpath(QStringLiteral("parport1"));
    QFile base(proc.filePath(QStringLiteral("parport1/base-addr")));
    ASSERT_TRUE(base.open(QIODevice::WriteOnly));
    base.write("888\t1912\n");
    base.close();
    TVirtualKeyerClock clock;
    TKeyerDevices devices;
    devices.Clock = &clock;
    devices.MakeParallelPort = [&](quint16 Address) {
        return std::make_shared<TParallelPort>(Address, proc.path(), dev.path());
    };
    TCWKeyer keyer(devices);
    QStringList errors;
    QObject::connect(&keyer, &TCustomKeyer::OnError, [&errors](const QString &Text) { errors << Text; });
    keyer.SetKeyerPortKind(2);
    EXPECT_TRUE(errors.isEmpty());  // the address is not set yet
    keyer.SetLPTAddress(888);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Error opening port ") + dev.filePath(QStringLiteral("parport1")) +
                                  QStringLiteral(". CW keyer will not function!")});
    keyer.SetLPTAddress(888);  // the same port is not tried again
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(keyer.ParallelPortOpen());
}

// The footswitch (status bit $40 low) switches to VFO B and keys PTT; a text sent meanwhile ends
// with PTT off; on release VFO A is back.
TEST_F(CWKeyerTest, ParallelFootswitch)
{
    Make(2, 20);
    TStation station;
    station.GetVFO(0)->SetActive(true);
    Keyer->Station = [&station] { return &station; };
    Keyer->SetPaddleConnected(true);
    Parallel->Status = 0x78 & ~0x40;
    QElapsedTimer timer;
    timer.start();
    while (!Keyer->PTTState() && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(Keyer->PTTState());
    EXPECT_TRUE(Keyer->FootswitchDown());
    QCoreApplication::processEvents();
    EXPECT_FALSE(station.GetVFO(0)->Active);
    EXPECT_TRUE(station.GetVFO(1)->Active);
    EXPECT_EQ(Parallel->Log.Edges().last().Value, 12);

    Send(QStringLiteral("E"));
    EXPECT_FALSE(Keyer->PTTState());
    EXPECT_EQ(Parallel->Log.Edges().last().Value, 8);

    Parallel->Status = 0x78;
    timer.restart();
    // The thread lets the footswitch go, then tells the GUI to switch back.
    while (!station.GetVFO(0)->Active && timer.elapsed() < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(Keyer->FootswitchDown());
    EXPECT_TRUE(station.GetVFO(0)->Active);
    EXPECT_FALSE(station.GetVFO(1)->Active);
}

// The serial port reads only the dah paddle (CD) and the footswitch (DSR).
TEST_F(CWKeyerTest, SerialPaddleIsDahOnly)
{
    Make(1, 20);
    Keyer->SetPaddleConnected(true);
    Keyer->SetKeyingEnabled(true);
    Lines->FCD = true;
    QElapsedTimer timer;
    timer.start();
    while (Edges('D').size() < 4 && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Lines->FCD = false;
    const QList<TLineEdge> dtr = Edges('D');
    ASSERT_GE(dtr.size(), 2);
    EXPECT_EQ(dtr[0].Value, 1);
    EXPECT_EQ(dtr[1].At - dtr[0].At, 3 * 62500);  // a dah
    EXPECT_TRUE(Edges('R').isEmpty());          // paddles do not key PTT

    // Serial DSR is the footswitch: PTT follows it.
    Lines->FDSR = true;
    timer.restart();
    while (!Keyer->PTTState() && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(Keyer->PTTState());
    Lines->FDSR = false;
    timer.restart();
    while (Keyer->FootswitchDown() && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(Keyer->PTTState());
}

// Both paddles held on the parallel port alternate dah and dit.
TEST_F(CWKeyerTest, ParallelPaddlesAlternate)
{
    Make(2, 20);
    Keyer->SetPaddleConnected(true);
    Keyer->SetKeyingEnabled(true);
    Parallel->Status = 0x78 & ~0x10 & ~0x20;
    QElapsedTimer timer;
    timer.start();
    while (Parallel->Log.Edges().size() < 8 && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Parallel->Status = 0x78;
    const QList<TLineEdge> writes = Parallel->Log.Edges();
    ASSERT_GE(writes.size(), 8);
    // Key down without PTT is 1, key up 8.
    EXPECT_EQ(writes[0].Value, 1);
    EXPECT_EQ(writes[1].At - writes[0].At, 3 * 62500);
    EXPECT_EQ(writes[2].Value, 1);
    EXPECT_EQ(writes[2].At - writes[1].At, 62500);
    EXPECT_EQ(writes[3].At - writes[2].At, 62500);
}

// PTT from the GUI is served by the thread at once, with keying disabled too; the events come
// to the GUI thread as queued signals.
TEST_F(CWKeyerTest, PTTFromTheGUI)
{
    Make(1, 20, 200);
    QSignalSpy ptt(Keyer.get(), &TCustomKeyer::OnPTT);
    Keyer->SetPTT(true);
    WaitIdle();
    EXPECT_TRUE(Keyer->PTTState());
    ASSERT_EQ(Edges('R').size(), 1);
    EXPECT_EQ(ptt.count(), 1);
    Keyer->SetPTT(false);
    WaitIdle();
    EXPECT_FALSE(Keyer->PTTState());
    EXPECT_EQ(ptt.count(), 2);
    const QList<TLineEdge> rts = Edges('R');
    ASSERT_EQ(rts.size(), 2);
}

// The sidetone gate follows the key while the monitor is on, at the tone frequency.
TEST_F(CWKeyerTest, SidetoneFollowsTheKey)
{
    Make(1, 20);
    Keyer->SetToneFrequency(600);
    Keyer->SetSidetone(true);
    Send(QStringLiteral("E"));
    const auto gates = Sidetone.Copy();
    ASSERT_EQ(gates.size(), 2);
    EXPECT_EQ(gates[0], qMakePair(true, 600));
    EXPECT_FALSE(gates[1].first);
}

// A serial port opens with DTR and RTS raised: the assignment drops both.
TEST_F(CWKeyerTest, AssignedPortDropsItsLines)
{
    Make(1, 20);
    auto fresh = std::make_shared<TRecordingSerialLines>(Clock);
    Keyer->AssignPort(nullptr, fresh);
    const QList<TLineEdge> edges = fresh->Log.Edges();
    ASSERT_EQ(edges.size(), 2);
    EXPECT_EQ(edges[0].Line, 'D');
    EXPECT_EQ(edges[0].Value, 0);
    EXPECT_EQ(edges[1].Line, 'R');
    EXPECT_EQ(edges[1].Value, 0);
}

TEST_F(CWKeyerTest, ToneFrequencyDivisor)
{
    Make(1, 20);
    const struct {
        int Hz;
        int Divisor;
        int Back;
    } cases[] = {
        {800, 1491, 800}, {0, 1491, 800}, {-5, 1491, 800}, {1, 65535, 18}, {10000000, 1, 1193180}, {2000, 597, 1999},
    };
    for (const auto &row : cases) {
        Keyer->SetToneFrequency(row.Hz);
        EXPECT_EQ(Keyer->ToneDivisor(), row.Divisor) << row.Hz;
        EXPECT_EQ(Keyer->GetToneFrequency(), row.Back) << row.Hz;
    }
}

// Buffer operations: upper case a-z only, the filler kept as one byte, ReplaceChar inside the
// buffer only, DeleteLastChar, ClearBuffer's positions and events.
TEST_F(CWKeyerTest, BufferOperations)
{
    Make(1, 20);
    QSignalSpy changes(Keyer.get(), &TCustomKeyer::OnBufferChange);
    Keyer->AddText(QStringLiteral("cq") + QChar(0xFF) + QStringLiteral("é"));
    EXPECT_EQ(Keyer->Buffer(), QStringLiteral("CQ") + QChar(0xFF) + QStringLiteral("é"));
    EXPECT_EQ(Keyer->SendPosition(), 1);
    EXPECT_EQ(Keyer->BufferHighWater(), 4);
    Keyer->ReplaceChar(3, QLatin1Char('X'));
    Keyer->ReplaceChar(5, QLatin1Char('Y'));
    EXPECT_EQ(Keyer->Buffer(), QStringLiteral("CQXé"));
    Keyer->DeleteLastChar();
    EXPECT_EQ(Keyer->Buffer(), QStringLiteral("CQX"));
    EXPECT_EQ(changes.count(), 3);
    Keyer->ClearBuffer();
    EXPECT_EQ(Keyer->BufferLength(), 0);
    EXPECT_EQ(Keyer->SendPosition(), -1);
    EXPECT_EQ(Keyer->BufferHighWater(), -1);
    EXPECT_EQ(changes.count(), 4);
    Keyer->SetSpeed(0);
    EXPECT_EQ(Keyer->Speed(), 20);
}

// The GUI thread adds, replaces, deletes and aborts while the thread sends: nothing is lost
// beyond what Abort drops, and the keyer ends idle with the lines released.
TEST_F(CWKeyerTest, GUIHammeringTheRunningThread)
{
    Make(1, 60);
    Keyer->SetKeyingEnabled(true);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; timer.elapsed() < 300; ++i) {
        Keyer->AddText(QStringLiteral("TEST "));
        Keyer->ReplaceChar(2, QLatin1Char('A'));
        if (i % 7 == 0)
            Keyer->DeleteLastChar();
        if (i % 97 == 0)
            Keyer->Abort();
        (void)Keyer->SendPosition();
        if (i % 50 == 0)
            QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    Keyer->Abort();
    WaitIdle();
    EXPECT_EQ(Keyer->BufferLength(), 0);
    EXPECT_FALSE(Keyer->PTTState());
    const QList<TLineEdge> dtr = Edges('D');
    if (!dtr.isEmpty()) {
        EXPECT_EQ(dtr.last().Value, 0);
    }
    const QList<TLineEdge> rts = Edges('R');
    ASSERT_FALSE(rts.isEmpty());
    EXPECT_EQ(rts.last().Value, 0);
}
