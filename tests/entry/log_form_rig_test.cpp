// The entry window's rig glue on real pty pairs: the CAT error box, a pulled cable, the CAT
// button's colours, the port setup applied and a frequency the rig cannot take.
#include "../fakes/fake_serial_lines.h"
#include "../fakes/pty_pair.h"
#include "core/frequency.h"
#include "entry_fixture.h"
#include "platform/com_port.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "reports/adif.h"
#include "rig/rig_models.h"
#include <QTimer>
#include <QToolButton>

namespace {

// Strips the blanks and turns the remaining hex digits into raw bytes, so a telegram can be
// written with spaces between its parts, as in "FEFEE15803 0000304401 FD" below.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

// Adds an ini file and a record of every keyer hook the form calls: each call becomes one line of
// text in Keyer, and the bytes the form hands on to the keyer are collected in KeyerBytes. The
// expected call sequences in the port setup tests are compared against these.
class LogFormRigTest : public EntryLineTest {
protected:
    void SetUp() override
    {
        EntryLineTest::SetUp();
        // The file lives in the base fixture's directory, and each ApplyPortSetup call below is
        // given it.
        Ini = std::make_unique<TIniFile>(Dir.filePath(QStringLiteral("Tropolog.ini")));
        Ini->WriteString(QStringLiteral("CAT"), QStringLiteral("ModelType"), QStringLiteral("IC-706MkIIG"));
        // Every hook writes a line into Keyer in the order the form calls them. The bools go
        // through QString::arg as numbers, so a false paddle is recorded as "create 0 0".
        auto &k = Form->Keyer;
        k.FreeKeyer = [this] { Keyer << QStringLiteral("free"); };
        k.CreateKeyer = [this](int type, bool paddle) { Keyer << QStringLiteral("create %1 %2").arg(type).arg(paddle); };
        k.BindKeyerEvents = [this] { Keyer << QStringLiteral("bind"); };
        k.SetToneAndDelays = [this](int f, int d) { Keyer << QStringLiteral("tone %1 %2").arg(f).arg(d); };
        k.SetPortKind = [this](int kind, int address) { Keyer << QStringLiteral("kind %1 %2").arg(kind).arg(address); };
        k.AssignPort = [this](TComPort *port, bool enable) {
            // A null port is recorded as "port none"; otherwise the port's name and the enable
            // flag as 0 or 1, e.g. "port /dev/no-such-keyer 1".
            Keyer << QStringLiteral("port %1 %2").arg(port ? port->Port : QStringLiteral("none")).arg(enable);
        };
        k.ReceiveData = [this](const QByteArray &data) { KeyerBytes += data; };
        // A null station gives "station none". A station whose ModelName is empty gives "station "
        // with a trailing blank, which is what PortSetupSharedPortServesTheRig expects.
        k.SetStation = [this](TStation *rig) { Keyer << QStringLiteral("station %1").arg(rig ? rig->ModelName : "none"); };
    }
    void TearDown() override
    {
        // The base fixture is torn down before the ini file is released, so the ini file stays
        // open while the form goes away.
        EntryLineTest::TearDown();
        Ini.reset();
    }
    // Writes the four _PortSetup keys that ApplyPortSetup reads. CWPort defaults to 0 and
    // CWComPort to an empty string, so a call with only the CAT arguments leaves no keyer port
    // set.
    void PortSetup(bool RigConnected, const QString &CatPort, int CWPort = 0, const QString &CWComPort = QString())
    {
        const QString s = QStringLiteral("_PortSetup");
        Ini->WriteBool(s, QStringLiteral("RigConnected"), RigConnected);
        Ini->WriteString(s, QStringLiteral("CATPort"), CatPort);
        Ini->WriteInteger(s, QStringLiteral("CWPort"), CWPort);
        Ini->WriteString(s, QStringLiteral("CWComPort"), CWComPort);
    }
    // The CAT button's "on": the configured rig on the CAT port, switched on.
    void CatOn(const char *Model = "IC-706MkIIG")
    {
        // The form's station is swapped for a new rig of the given model, so each call starts from
        // a fresh station.
        Form->ReplaceStation(CreateRig(QString::fromLatin1(Model)));
        // With the poll timer stopped, polls happen only through PollTick. The tests can then
        // count the bytes each tick sends without timer ticks adding more.
        Form->Station->PollTimer()->stop();
        // Green is the colour the steps in CATButtonColourSteps start from. A button left black
        // counts as CAT off and is never stepped.
        T_LogForm::SetCATButtonColor(&Button, QColor(0, 128, 0));
        Form->Station->SetActive(true);
    }
    std::unique_ptr<TIniFile> Ini;
    QStringList Keyer;
    QByteArray KeyerBytes;
    QToolButton Button;
};

}

// Five polls on a port that does not exist must give a single notice, not one per poll.
TEST_F(LogFormRigTest, MissingPortIsToldOnceAndLoggingGoesOn)
{
    TScopedMessageCapture messages;
    PortSetup(true, QStringLiteral("/dev/no-such-rig"));
    Form->ApplyPortSetup(*Ini, false);
    ASSERT_NE(Form->CATPort, nullptr);
    CatOn();
    for (int i = 0; i < 5; ++i)
        Form->Station->PollTick();
    EXPECT_TRUE(WaitUntil([&] { return !Notices().isEmpty(); }));
    // Pumping events after the first notice gives a repeated notice time to arrive, so the
    // equality below would catch it.
    Pump(30);
    EXPECT_EQ(Notices(), QStringList{QStringLiteral(
                                    "Error opening port /dev/no-such-rig. CAT will not function! No such file or directory")});
    // The failed open leaves the station active, and logging goes on.
    EXPECT_TRUE(Form->Station->Active());
    const int rows = RowCount();
    EnterContact(QStringLiteral("S53AB"), QStringLiteral("001"), QStringLiteral("JN76PO"));
    EXPECT_EQ(RowCount(), rows + 1);
    // Messages are captured for the whole test, and none of them may be a box.
    EXPECT_TRUE(messages.Texts().isEmpty()) << "a contest is open: no box";
}

// The adapter pulled under CAT: told once as lost, the GUI goes on, and the port opens again by
// itself when the device is back; CAT switched off meanwhile stops the waiting.
TEST_F(LogFormRigTest, PulledCableIsToldOnceAndTheRigComesBackByItself)
{
    // The pty pair gives the form a real device at A. The peer reads and writes at B as the rig
    // would.
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    auto peer = std::make_unique<TPtyPeer>(pair.B());
    PortSetup(true, pair.A());
    Form->ApplyPortSetup(*Ini, false);
    Form->CATButton = &Button;
    TScopedMessageCapture messages;
    CatOn();
    Form->Station->PollTick();
    Form->Station->PollTick();
    // Two ticks must put the first poll telegram on the wire at B, so the port is known to work
    // before it is pulled.
    EXPECT_EQ(peer->Take(6), Hex("FEFE58E104FD"));
    int ticks = 0;
    // A timer counted on the GUI's event loop. It keeps ticking only if losing the port does not
    // block the loop.
    QTimer gui;
    QObject::connect(&gui, &QTimer::timeout, [&] { ++ticks; });
    gui.start(5);
    // Closing the peer and killing the pair makes the device under A disappear while the port is
    // still open on it.
    peer.reset();
    pair.Kill();
    EXPECT_TRUE(WaitUntil([&] { return !Notices().isEmpty(); }));
    // Six ticks without an answer. This is more than the four misses that step the button from
    // green to red in CATButtonColourSteps.
    for (int i = 0; i < 6; ++i)
        Form->Station->PollTick();
    EXPECT_TRUE(WaitUntil([&] { return ticks > 3; })) << "the GUI's timers kept running";
    Pump(50);
    ASSERT_EQ(Notices().size(), 1);
    EXPECT_TRUE(Notices().first().startsWith(QStringLiteral("Lost ") + pair.A() + QStringLiteral(": ")))
        << Notices().first().toStdString();
    // The notice must carry a reason after its "Lost <port>: " prefix, not the prefix alone.
    EXPECT_GT(Notices().first().size(), QString(QStringLiteral("Lost ") + pair.A() + QStringLiteral(": ")).size());
    EXPECT_EQ(T_LogForm::CATButtonColor(&Button), QColor(255, 0, 0)) << "silent ticks step the button to red";
    EXPECT_TRUE(Form->Station->Active());
    const int rows = RowCount();
    EnterContact(QStringLiteral("S53AB"), QStringLiteral("001"), QStringLiteral("JN76PO"));
    EXPECT_EQ(RowCount(), rows + 1);

    // Attached before the device comes back, so that the reopen's control line settings are
    // recorded.
    TFakeSerialLines lines;
    Form->CATPort->SetLines(&lines);
    ASSERT_TRUE(pair.Start());
    peer = std::make_unique<TPtyPeer>(pair.B());
    // Reopening runs on its own interval, hence the longer 5000 ms wait.
    EXPECT_TRUE(WaitUntil([&] { return Form->CATPort->Connected(); }, 5000)) << "opened again by itself";
    // On reopen the model's DTR and RTS states are set again, recorded as 'D' and 'R', both false.
    EXPECT_EQ(lines.Changes(), (QList<QPair<char, bool>>{{'D', false}, {'R', false}})) << "the model's lines set again";
    Form->Station->PollTick();
    EXPECT_TRUE(peer->Take(6).startsWith(Hex("FEFE58E1"))) << "the rig polls again";
    // Coming back is not announced: there is still only the one "Lost" notice.
    EXPECT_EQ(Notices().size(), 1);
    EXPECT_TRUE(messages.Texts().isEmpty()) << "a contest is open: no box";

    // Pulled again, and CAT switched off before the device is back: the port stays closed.
    peer.reset();
    pair.Kill();
    // The second pull gives a second notice, and the port is left waiting to reopen.
    EXPECT_TRUE(WaitUntil([&] { return Notices().size() == 2; }, 5000));
    EXPECT_TRUE(Form->CATPort->Reopening());
    // A station of model "NONE" switches CAT off. That alone must cancel the pending reopen.
    Form->ReplaceStation(CreateRig(QStringLiteral("NONE")));  // CAT off
    EXPECT_FALSE(Form->CATPort->Reopening());
    Form->CATPort->SetLines(nullptr);
    ASSERT_TRUE(pair.Start());
    // Longer than one reopen interval, so a reopen still scheduled would have fired and connected
    // by now.
    Pump(TComPort::ReopenIntervalMs + 300);
    EXPECT_FALSE(Form->CATPort->Connected());
    TPtyPeer third(pair.B());
    // Only switching CAT on again opens the port. The two ticks then produce the same first
    // telegram as at the start.
    CatOn();
    Form->Station->PollTick();
    Form->Station->PollTick();
    EXPECT_EQ(third.Take(6), Hex("FEFE58E104FD"));
}

// Each rig miss reported with OnRig(false) moves the button one colour on from green. Red is the
// last step and repeats. One success goes straight back to green.
TEST_F(LogFormRigTest, CATButtonColourSteps)
{
    Form->CATButton = &Button;
    T_LogForm::SetCATButtonColor(&Button, QColor(0, 128, 0));
    const QColor steps[] = {QColor(0, 128, 64), QColor(128, 128, 0), QColor(255, 128, 128), QColor(255, 0, 0),
                            QColor(255, 0, 0)};
    for (const QColor &step : steps) {
        Form->OnRig(false);
        EXPECT_EQ(T_LogForm::CATButtonColor(&Button), step);
    }
    Form->OnRig(true);
    EXPECT_EQ(T_LogForm::CATButtonColor(&Button), QColor(0, 128, 0));
    // Black marks CAT as off. Neither a success nor a miss may repaint it.
    T_LogForm::SetCATButtonColor(&Button, Qt::black);  // CAT off
    Form->OnRig(true);
    Form->OnRig(false);
    EXPECT_EQ(T_LogForm::CATButtonColor(&Button), QColor(Qt::black));
}

// A keyer on the CAT port's own device shares the one port object, so both sides see the same
// connection.
TEST_F(LogFormRigTest, PortSetupSharedPortServesTheRig)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer peer(pair.B());
    // CWPort 1 with CWComPort equal to CATPort asks for the keyer on the rig's port.
    PortSetup(true, pair.A(), 1, pair.A());
    Form->ApplyPortSetup(*Ini, false);
    ASSERT_NE(Form->CATPort, nullptr);
    EXPECT_EQ(Form->KeyerPort, Form->CATPort);
    // The whole keyer rebuild in order: the old keyer is freed and a new one created, the port is
    // cleared, events are bound, tone and kind are set, then the shared port is assigned with the
    // flag 0. The station line ends in a blank because the station's ModelName is empty at that
    // point.
    EXPECT_EQ(Keyer, QStringList({"free", "create 0 0", "port none 0", "bind", "tone 800 200", "kind 1 888",
                                  "port " + pair.A() + " 0", "station "}));
    CatOn();
    // A frequency report from the rig. The expected result is the 144300000 Hz awaited below.
    peer.Write(Hex("FEFEE15803 0000304401 FD"));
    EXPECT_TRUE(WaitUntil([&] { return Form->Station->ActiveVFO()->Frequency == 144300000; }));
    // Bytes on the shared port go to the rig's side only. The keyer gets none of them.
    EXPECT_TRUE(KeyerBytes.isEmpty());
}

TEST_F(LogFormRigTest, PortSetupKeyerPorts)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer peer(pair.B());
    {
        TScopedMessageCapture messages;
        // CWPort 1 with no port name opens nothing, assigns no "port /..." to the keyer, and shows
        // no message.
        PortSetup(false, QString(), 1, QString());
        Form->ApplyPortSetup(*Ini, false);
        EXPECT_EQ(Form->KeyerPort, nullptr);
        EXPECT_EQ(Form->CATPort, nullptr);
        EXPECT_FALSE(Keyer.join(',').contains(QStringLiteral("port /")));
        EXPECT_TRUE(messages.Texts().isEmpty());
    }
    {
        TScopedMessageCapture messages;
        Keyer.clear();
        // A keyer port that cannot be opened shows its error. The port object is still made and
        // still handed to the keyer enabled.
        PortSetup(false, QString(), 1, QStringLiteral("/dev/no-such-keyer"));
        Form->ApplyPortSetup(*Ini, false);
        EXPECT_EQ(messages.Texts(),
                  QStringList{QStringLiteral("Error opening port /dev/no-such-keyer. CW keyer will not function!")});
        ASSERT_NE(Form->KeyerPort, nullptr);
        EXPECT_TRUE(Keyer.contains(QStringLiteral("port /dev/no-such-keyer 1")));
    }
    // A keyer on a port of its own gets that port's bytes.
    PortSetup(false, QString(), 1, pair.A());
    Form->ApplyPortSetup(*Ini, false);
    ASSERT_NE(Form->KeyerPort, nullptr);
    EXPECT_TRUE(Form->KeyerPort->Connected());
    peer.Write("\xC0\x01");
    EXPECT_TRUE(WaitUntil([&] { return KeyerBytes == "\xC0\x01"; }));
}

TEST_F(LogFormRigTest, PortSetupWithCatOnPollsOnTheNewPort)
{
    TPtyPair first, second;
    ASSERT_TRUE(first.Ok() && second.Ok());
    TPtyPeer peer1(first.B()), peer2(second.B());
    PortSetup(true, first.A());
    // A stored rate of "9600" maps onto br9600 when the port is set up.
    Ini->WriteString(QStringLiteral("CAT"), QStringLiteral("BaudRate"), QStringLiteral("9600"));
    Form->ApplyPortSetup(*Ini, false);
    EXPECT_EQ(Form->CATPort->BaudRate, br9600);
    CatOn();
    Form->Station->PollTick();
    Form->Station->PollTick();
    // After two ticks the first port has carried the first poll telegram.
    EXPECT_EQ(peer1.Take(6), Hex("FEFE58E104FD"));
    // The operator moves the rig to another port while CAT is on.
    PortSetup(true, second.A());
    // "brCustom" is no rate, so the port falls back to the model's own rate: br1200 in the
    // expectation below.
    Ini->WriteString(QStringLiteral("CAT"), QStringLiteral("BaudRate"), QStringLiteral("brCustom"));
    // Called with true while CAT is on. The station must stay active and move its polling to the
    // new port.
    Form->ApplyPortSetup(*Ini, true);
    EXPECT_EQ(Form->CATPort->BaudRate, br1200) << "no rate in the settings: the model's own";
    EXPECT_TRUE(Form->Station->Active());
    EXPECT_TRUE(Form->CATPort->Connected());
    Form->Station->PollTick();
    // One tick on the new port sends a poll, and the old peer must then receive nothing.
    EXPECT_EQ(peer2.Take(6), Hex("FEFE58E103FD"));
    EXPECT_TRUE(peer1.Collect(20).isEmpty());
}

// The entry window asks the rig for a frequency its protocol cannot carry: nothing reaches the
// rig, the frequency shown stays the rig's, and the status line says so.
TEST_F(LogFormRigTest, RigFrequencyTheProtocolCannotCarryIsRefusedAndTold)
{
    // One pty pair serves every case. Each case switches CAT on with its own model on the same
    // port.
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer radio(pair.B());
    PortSetup(true, pair.A());
    Form->ApplyPortSetup(*Ini, false);
    ASSERT_NE(Form->CATPort, nullptr);

    // Each model is paired with a frequency its protocol can carry and one it cannot. Carried
    // tells the loop which of the two outcomes to expect.
    const struct {
        const char *Model;
        qint64 Hz;
        bool Carried;
    } cases[] = {
        {"IC-735", 144300000, false},       {"IC-735", 50150000, true},
        {"IC-706MkIIG", 10368200000, false}, {"IC-706MkIIG", 432200000, true},
        {"TS-2000", 144000000000, false},   {"TS-2000", 144300000, true},
        {"FT-2000", 144300000, false},      {"FT-2000", 50150000, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Model) + " " + std::to_string(c.Hz));
        CatOn(c.Model);
        ASSERT_TRUE(Form->CATPort->Connected());
        // The VFO starts each case at 50.1 MHz. A refused frequency must leave exactly this value
        // in the VFO and in the label.
        Form->Station->ActiveVFO()->UpdateFrequency(50100000);
        Form->PanelStatus->clear();
        // Drains what earlier cases and the switch-on sent, so only this request's bytes are
        // counted.
        radio.Collect(20);

        Form->SetRigFrequency(c.Hz);
        QByteArray received;
        if (c.Carried) {
            // The whole telegram, to its protocol's end mark.
            EXPECT_TRUE(WaitUntil([&] { return radio.Received.endsWith('\xFD') || radio.Received.endsWith(';'); }));
            received = radio.Take(0);
        } else {
            // Nothing should arrive, so the test collects for a fixed time instead of waiting for
            // an end mark.
            received = radio.Collect(50);
        }
        EXPECT_EQ(received.isEmpty(), !c.Carried) << received.toHex(' ').toStdString();
        EXPECT_EQ(Form->Station->ActiveVFO()->Frequency, c.Carried ? c.Hz : 50100000);
        EXPECT_EQ(Form->LabelFrequencyHz(), c.Carried ? c.Hz : 50100000);
        if (c.Carried) {
            EXPECT_FALSE(Form->PanelStatus->text().contains(QStringLiteral("cannot be set")));
        } else {
            // The status line gives the refused frequency in kHz, formatted by FrequencyToKHzText.
            EXPECT_EQ(Form->PanelStatus->text(), QStringLiteral("The rig cannot be set to ") + FrequencyToKHzText(c.Hz));
        }
        // Switched off before the next case brings up another model on the same port.
        Form->Station->SetActive(false);
    }
}

// The rig on no band of the contest (14.2 MHz) or on a band the contest lacks (70.2 MHz): the
// Band box stays, and the contact is stored on it without a frequency, so that no export
// writes a frequency outside the contact's band.
TEST_F(LogFormRigTest, ContactStoredWhileTheRigIsOffItsBandHasNoFrequency)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    TPtyPeer radio(pair.B());
    PortSetup(true, pair.A());
    Form->ApplyPortSetup(*Ini, false);
    CatOn();
    ASSERT_TRUE(Form->CATPort->Connected());
    // Every contact below is typed on 50 MHz, whatever frequency the rig reports.
    Form->Band->setCurrentIndex(Form->Band->findText(QStringLiteral("50 MHz")));
    // With the FREQ field enabled for export, any stored frequency would show up in the ADIF text
    // checked at the end.
    Form->Log->ADIFExportFields[afFREQ] = true;
    const struct {
        const char *Call;
        const char *Bcd;  // the rig's transceive report, least significant byte first
        qint64 Hz;
        const char *Freq;  // stored
    } cases[] = {
        {"S53AB", "0000201400", 14200000, "NULL"},
        {"OE3XYZ", "0000207000", 70200000, "NULL"},
        {"S51ZZ", "0000155000", 50150000, "50.150,00"},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Call);
        // A transceive report is built from the header bytes, the case's BCD bytes and the end
        // mark. The label must then show the case's Hz.
        radio.Write(Hex("FEFEE15800") + Hex(c.Bcd) + Hex("FD"));
        ASSERT_TRUE(WaitUntil([&] { return Form->LabelFrequencyHz() == c.Hz; }));
        // Even an off-band frequency leaves the Band box on 50 MHz.
        EXPECT_EQ(Form->Band->currentText(), QStringLiteral("50 MHz"));
        EnterContact(QString::fromLatin1(c.Call), QStringLiteral("001"), QStringLiteral("JN76PO"));
        // The contact numbers run 1, 2, 3 with the cases. Only the 50.15 MHz contact keeps a
        // frequency; the others store NULL.
        EXPECT_EQ(Cell(++number, QStringLiteral("Freq"), QStringLiteral("50 MHz")), QString::fromLatin1(c.Freq));
    }
    const QString adif = ADIFLogText(*Form->Log);
    // Only the on-band contact exports a frequency, as 50.15 MHz with a five-character value.
    EXPECT_EQ(adif.count(QStringLiteral("<FREQ:")), 1) << adif.toStdString();
    EXPECT_TRUE(adif.contains(QStringLiteral("<FREQ:5>50.15"))) << adif.toStdString();
}
