// The port setup with the real keyers on pty pairs: a keyer sharing the rig's port keys through
// it whether CAT goes on before or after the setup, and a port pulled away under the keyer or
// the rig is told once and comes back by itself. A pty has no modem lines, so the PC keyer's
// line changes are read from test lines put on the port; its bytes travel the pty.
#include "../fakes/fake_serial_lines.h"
#include "../fakes/pty_pair.h"
#include "entry_fixture.h"
#include "platform/com_port.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "rig/cw_keyer.h"
#include "rig/rig_models.h"

namespace {

using TChanges = QList<QPair<char, bool>>;

class LogFormPortsTest : public EntryLineTest {
protected:
    void SetUp() override
    {
        EntryLineTest::SetUp();
        ASSERT_TRUE(Pair.Ok());
        Ini = std::make_unique<TIniFile>(Dir.filePath(QStringLiteral("Tropolog.ini")));
        Ini->WriteString(QStringLiteral("CAT"), QStringLiteral("ModelType"), QStringLiteral("IC-706MkIIG"));
        Form->Mode->setCurrentIndex(Form->Mode->findText(QStringLiteral("CW")));
    }
    void TearDown() override
    {
        EntryLineTest::TearDown();
        Ini.reset();
    }
    // CW on Keyer's port with the keyer type; the rig on the same port when Rig.
    void PortSetup(int KeyerType, bool Rig, const QString &KeyerPort, bool Paddle = false, int PTTDelay = 0)
    {
        const QString s = QStringLiteral("_PortSetup");
        Ini->WriteBool(s, QStringLiteral("RigConnected"), Rig);
        Ini->WriteString(s, QStringLiteral("CATPort"), Rig ? KeyerPort : QString());
        Ini->WriteInteger(s, QStringLiteral("CWPort"), 1);
        Ini->WriteString(s, QStringLiteral("CWComPort"), KeyerPort);
        Ini->WriteInteger(s, QStringLiteral("KeyerType"), KeyerType);
        Ini->WriteBool(s, QStringLiteral("CWPaddleConnected"), Paddle);
        Ini->WriteInteger(s, QStringLiteral("PTTDelay"), PTTDelay);
    }
    // The CAT button: the configured rig switched on (its polls are the test's to make), or off.
    void Cat(bool On)
    {
        Form->ReplaceStation(CreateRig(QString::fromLatin1(On ? "IC-706MkIIG" : "NONE")));
        Form->Station->PollTimer()->stop();
        if (On)
            Form->Station->SetActive(true);
    }
    // Sends one E at a high speed and waits until it is through.
    void KeyE()
    {
        Form->KeyerThread->SetSpeed(60);
        Form->KeyerThread->AddText(QStringLiteral("E"));
        auto *cw = static_cast<TCWKeyer *>(Form->KeyerThread.get());
        EXPECT_TRUE(WaitUntil([&] { return !cw->Busy(); }, 5000));
    }
    static bool Keyed(const TChanges &Changes)
    {
        return Changes.contains({'D', true}) && Changes.contains({'D', false});
    }
    TPtyPair Pair;
    std::unique_ptr<TIniFile> Ini;
};

const bool CatBeforeSetup[] = {true, false};

}

// The PC keyer on the rig's port: it gets the port when CAT opens it, keys DTR and RTS there
// while the rig polls through the same port, and lets go when CAT closes it.
TEST_F(LogFormPortsTest, PCKeyerSharesTheRigsPort)
{
    for (const bool before : CatBeforeSetup) {
        SCOPED_TRACE(before ? "CAT on before the setup" : "CAT on after the setup");
        TPtyPeer peer(Pair.B());
        TFakeSerialLines lines;
        PortSetup(0, true, Pair.A());
        if (before) {
            Cat(true);
            Form->ApplyPortSetup(*Ini, true);
        } else {
            Form->ApplyPortSetup(*Ini, false);
            Cat(true);
        }
        ASSERT_EQ(Form->KeyerPort, Form->CATPort);
        ASSERT_TRUE(Form->CATPort->Connected());
        ASSERT_NE(Form->KeyerThread->Port(), nullptr) << "the keyer holds the open port";
        Form->CATPort->SetLines(&lines);
        KeyE();
        EXPECT_EQ(lines.Changes(), (TChanges{{'R', true}, {'D', true}, {'D', false}, {'R', false}}));
        Form->Station->PollTick();
        Form->Station->PollTick();
        EXPECT_TRUE(peer.Take(6).startsWith(QByteArray::fromHex("fefe58e1"))) << "the rig polls on the same port";

        Cat(false);
        EXPECT_EQ(Form->KeyerThread->Port(), nullptr) << "CAT off closed the port: the keyer let go";
        const qsizetype count = lines.Changes().size();
        KeyE();
        EXPECT_EQ(lines.Changes().size(), count);
        Form->CATPort->SetLines(nullptr);
    }
}

// The WinKey on the rig's port: host open, then the PTT lead and tail and the other settings,
// then the text, all on the far end of the port.
TEST_F(LogFormPortsTest, WinKeySharesTheRigsPort)
{
    for (const bool before : CatBeforeSetup) {
        SCOPED_TRACE(before ? "CAT on before the setup" : "CAT on after the setup");
        TPtyPeer peer(Pair.B());
        PortSetup(1, true, Pair.A(), false, 200);
        if (before) {
            Cat(true);
            Form->ApplyPortSetup(*Ini, true);
        } else {
            Form->ApplyPortSetup(*Ini, false);
            EXPECT_TRUE(peer.Collect(600).isEmpty()) << "nothing while CAT is off";
            Cat(true);
        }
        EXPECT_EQ(peer.Take(15).toHex(' '), QByteArray("13 13 13 00 02 0e 05 0a 16 00 01 05 04 14 14"));
        Form->KeyerThread->AddText(QStringLiteral("test"));
        EXPECT_EQ(peer.Take(4), "TEST");
        Cat(false);
        Form->KeyerThread->AddText(QStringLiteral("x"));
        EXPECT_EQ(Form->KeyerThread->Port(), nullptr);
        peer.Collect(20);
    }
}

// The far end of the PC keyer's port goes away while the keyer sends, and while it only reads
// the paddle and the footswitch: the operator is told once, the keyer thread goes on without
// touching the closed port, and it keys again once the port is back.
TEST_F(LogFormPortsTest, PulledKeyerPortIsToldOnceAndComesBack)
{
    for (const bool sending : {true, false}) {
        SCOPED_TRACE(sending ? "while sending" : "while idle with the paddle");
        PortSetup(0, false, QString());  // no keyer port: the last one goes
        Form->ApplyPortSetup(*Ini, false);
        ASSERT_TRUE(Pair.Start());
        TScopedMessageCapture messages;
        PortSetup(0, false, Pair.A(), true);
        Form->ApplyPortSetup(*Ini, false);
        ASSERT_NE(Form->KeyerPort, nullptr);
        ASSERT_TRUE(Form->KeyerPort->Connected());
        ASSERT_TRUE(Form->KeyerThread->KeyingEnabled());
        if (sending) {
            Form->KeyerThread->SetSpeed(40);
            Form->KeyerThread->AddText(QStringLiteral("CQ CQ TEST S59ABC S59ABC TEST"));
            ASSERT_TRUE(WaitUntil([&] { return Form->KeyerThread->SendPosition() > 2; }, 5000));
        }
        // Told in the status line, no box: a contest is open.
        const qsizetype told = Form->PastNotices().size();
        Pair.Kill();
        ASSERT_TRUE(WaitUntil([&] { return Form->PastNotices().size() > told; }, 5000));
        Pump(300);  // the keyer thread runs its passes on a port that is gone
        ASSERT_EQ(Form->PastNotices().size(), told + 1);
        EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("Lost ") + Pair.A() + QStringLiteral(": ")))
            << Form->StatusText().toStdString();
        EXPECT_EQ(Form->KeyerThread->Port(), nullptr);
        Form->KeyerThread->Abort();

        TFakeSerialLines lines;
        Form->KeyerPort->SetLines(&lines);
        ASSERT_TRUE(Pair.Start());
        ASSERT_TRUE(WaitUntil([&] { return Form->KeyerPort->Connected(); }, 5000)) << "opened again by itself";
        EXPECT_NE(Form->KeyerThread->Port(), nullptr);
        KeyE();
        EXPECT_TRUE(Keyed(lines.Changes()));
        EXPECT_EQ(Form->PastNotices().size(), told + 1);
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        Form->KeyerPort->SetLines(nullptr);
    }
}
