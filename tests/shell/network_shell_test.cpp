// The program's forms on a temporary program folder with the station network on a free port:
// what another station sends reaches the entry window and its windows.
#include "core/database_form.h"
#include "core/custom_log.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "frame/globals.h"
#include "frame/vesta_terminal.h"
#include "net/chat_form.h"
#include "net/add_spot_form.h"
#include "net/band_map_form.h"
#include "net/packet_spots_form.h"
#include "core/frequency.h"
#include <QDialog>
#include "net/dx_cluster_form.h"
#include "net/frequencies_form.h"
#include "net/network_communication.h"
#include "net/spot_store.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/tone.h"
#include "rig/station.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include "test_support.h"
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// Binding to port 0 lets the system choose an unused port; the probe socket closes when it goes
// out of scope, so the number can then be given to both the program's network and the peer.
quint16 FreePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

const QString Broadcast = QStringLiteral("127.255.255.255");

// A spot line of a node, 75 characters and more.
QString SpotLine(const QString &Call, const QString &KHz, const QString &Time)
{
    // The prefix is 13 characters, so the frequency is right-justified into 11 and ends at column
    // 24; "144305.0" gets three leading spaces.
    QString line = QStringLiteral("DX de S50ABC:");
    line += QString(KHz).rightJustified(24 - line.size(), QLatin1Char(' '));
    // Two spaces, the call padded to 12 and one space bring the line to 39 characters, and the
    // padded locator brings it to 70.
    line += QStringLiteral("  ") + Call.leftJustified(12, QLatin1Char(' ')) + QLatin1Char(' ');
    line += QStringLiteral("JN76TA").leftJustified(31, QLatin1Char(' '));
    // A four-digit time plus "Z JN76" adds 10 characters, giving 80 in all.
    line += Time + QStringLiteral("Z JN76");
    return line;
}

// Peer is a second network endpoint inside the test that plays the other station. It hears what
// the program broadcasts and what it sends itself.
class NetworkShellTest : public TProgramTest {
protected:
    void Start() { StartProgram(); }
    bool NewContest() { return NewContestWith(Dir.filePath(QStringLiteral("Net.vhf")), {.Name = QStringLiteral("Net")}); }
    // The program's network and another station's on one free port.
    void Bind()
    {
        // Both ends get the same port before their broadcast address is set. The ASSERTs stop the
        // test if either end refuses the address.
        const quint16 port = FreePort();
        MainWindow->Network->Port = port;
        ASSERT_TRUE(MainWindow->Network->SetBroadcastAddress(Broadcast));
        Peer.Port = port;
        // Chat lines and other frames are kept apart, so tests can check each kind of traffic the
        // program sent.
        Peer.OnChat = [this](QObject *, const QString &Text) { PeerChats << Text; };
        Peer.OnMessage = [this](QObject *, const QString &Text) { PeerFrames << Text; };
        ASSERT_TRUE(Peer.SetBroadcastAddress(Broadcast));
    }
    // Waits for the peer's own message to come back: by then the program has it too.
    void SendAndSettle(int Kind, const QString &Text)
    {
        // The peer hears its own broadcast on loopback. When the count grows, the datagram has
        // gone round and the program's socket on the same port has had the same chance to read it.
        const qsizetype before = PeerChats.size() + PeerFrames.size();
        Peer.SendMessage(Kind, Text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return PeerChats.size() + PeerFrames.size() > before; }, 10000));
        QTest::qWait(30);  // a window for what must not change; what must change is waited for
    }

    TNetworkCommunication Peer;
    QStringList PeerChats;
    QStringList PeerFrames;
};

}

TEST_F(NetworkShellTest, AnEmptyBroadcastAddressLeavesTheNetworkOffAndTheEntryLineReady)
{
    TScopedMessageCapture messages;
    Start();
    // The network object exists even though no broadcast address was given; it is only left
    // closed.
    ASSERT_TRUE(MainWindow->Network != nullptr);
    EXPECT_FALSE(MainWindow->Network->IsOpen());
    // Entry mode 0 is what the test expects with the network closed.
    EXPECT_EQ(LogForm->EntryMode, 0);
    EXPECT_TRUE(LogForm->PanelStatus->text().startsWith(QStringLiteral("Network off")));
    // Sending on the closed network does nothing.
    MainWindow->Network->SendMessage(nmChat, QStringLiteral("x"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(NetworkShellTest, AnotherStationsMessagesReachTheirWindows)
{
    TScopedMessageCapture messages;
    Start();
    ASSERT_TRUE(NewContest());
    Bind();
    // The first entry of the band box is the log's band index 3. Notices below use 3 for the own
    // band and 4 for another band.
    LogForm->Band->setCurrentIndex(0);  // 144 MHz, band index 3
    ASSERT_EQ(LogForm->CurrentBandIndex(), 3);

    // A score notice of the own band refreshes the score label; another band's does not.
    const QString scoreLine = LogForm->LabelODX->text();
    ASSERT_FALSE(scoreLine.isEmpty());
    // The label is overwritten so that only a refresh triggered by the notice can bring the real
    // score line back.
    LogForm->LabelODX->setText(QStringLiteral("stale"));
    SendAndSettle(nmScore, QStringLiteral("<band>4</band><qsos>9</qsos>"));
    // A band 4 notice is not for the current band, so the label keeps "stale".
    EXPECT_EQ(LogForm->LabelODX->text(), QStringLiteral("stale"));
    SendAndSettle(nmScore, QStringLiteral("<band>3</band><qsos>9</qsos>"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return LogForm->LabelODX->text() == scoreLine; }, 10000))
        << LogForm->LabelODX->text().toStdString();

    // A frequency message shows in the frequencies window.
    SendAndSettle(nmFrequency, QStringLiteral("<band>3</band><id>peer1</id><frequency>144300000</frequency>"));
    EXPECT_TRUE(QTest::qWaitFor([] { return !Frequencies->Frequencies().isEmpty(); }, 10000));
    ASSERT_EQ(Frequencies->Frequencies().size(), 1);
    EXPECT_EQ(Frequencies->Frequencies()[0].Hz, 144300000);
    EXPECT_EQ(Frequencies->Frequencies()[0].Id, QStringLiteral("peer1"));

    // Relayed cluster text counts only in LAN mode.
    const QString spot = SpotLine(QStringLiteral("OK1XYZ"), QStringLiteral("144305.0"), QStringLiteral("1400")) +
                         QStringLiteral("\r\n");
    // This spot arrives before LAN mode is on, so it must leave the band map empty.
    SendAndSettle(nmDXC, spot);
    EXPECT_TRUE(DBF->BandMapTable.isEmpty());
    DXCluster->LAN1Click();
    // The spot is sent again with one space added, so its text differs from the first send.
    SendAndSettle(nmDXC, spot + QStringLiteral(" "));
    EXPECT_TRUE(QTest::qWaitFor([] { return !DBF->BandMapTable.isEmpty(); }, 10000));
    ASSERT_EQ(DBF->BandMapTable.size(), 1);
    EXPECT_EQ(DBF->BandMapTable[0].Call, QStringLiteral("OK1XYZ"));
    EXPECT_TRUE(DXCluster->Terminal->Lines().join(QLatin1Char('\n')).contains(QStringLiteral("OK1XYZ")));

    // A LAN station's command reaches the link holder: its first line only.
    DXCluster->Telnet1Click();
    // LinkMode 0 is set on the session before the command comes in.
    DXCluster->Session->LinkMode = 0;
    SendAndSettle(nmDXCCMD, QStringLiteral("SH/DX\r\nBYE\r\n"));
    // Only the first line of the two-line command, with its CRLF, reaches the session's login
    // line; "BYE" is dropped.
    EXPECT_TRUE(QTest::qWaitFor([] { return DXCluster->Session->LoginLine == QStringLiteral("SH/DX\r\n"); }, 10000))
        << DXCluster->Session->LoginLine.toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(NetworkShellTest, RigFrequencyAndScoreGoOutAndTheChatWindowShowsLinesAsTheyComeBack)
{
    Start();
    ASSERT_TRUE(NewContest());
    Bind();
    LogForm->Band->setCurrentIndex(0);
    // The option is supplied as a checked box with that object name, owned by Options, so the
    // send-frequency option reads as on.
    auto *broadcast = new QCheckBox(Options);
    broadcast->setObjectName(QStringLiteral("CheckFrequencyOverNetworkSendFrequency"));
    broadcast->setChecked(true);
    // 144290000 Hz is on the current band, so the frame carries band 3, this station's ID and the
    // frequency in Hz.
    LogForm->Station->ActiveVFO()->SetFrequency(144290000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PeerFrames.isEmpty(); }, 10000));
    EXPECT_EQ(PeerFrames.last(), QStringLiteral("<TLG><FRQ><band>3</band><id>") + LogForm->StationID +
                                     QStringLiteral("</id><frequency>144290000</frequency></FRQ></TLG>"));
    EXPECT_TRUE(QTest::qWaitFor([] { return !Frequencies->Frequencies().isEmpty(); }, 10000));
    ASSERT_EQ(Frequencies->Frequencies().size(), 1);

    // With the chat window open, each change of the log sends the band's score.
    MainWindow->MenuItemViewChat->trigger();
    ASSERT_TRUE(MainWindow->ChatForm);
    // The log change is raised directly; with the chat window open it must send a score frame for
    // band 3.
    LogForm->ScoreInfo.OnLogChange(LogForm->Log.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return PeerFrames.last().contains(QStringLiteral("<SCR>")); }, 10000));
    EXPECT_TRUE(PeerFrames.last().startsWith(QStringLiteral("<TLG><SCR><band>3</band>")));

    T_ChatForm *chat = MainWindow->ChatForm;
    TToneRecorder tone;
    // A tone recorder replaces the chat's tone output, so no real sound is played while the
    // message is sent.
    chat->Tone = &tone;
    chat->MessageEdit->setText(QStringLiteral("QRV 432?"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(chat->MessageEdit, &enter);
    // Right after Enter the memo is still empty. The line is shown only once it comes back over
    // the network.
    EXPECT_TRUE(chat->Memo1->toPlainText().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->Memo1->toPlainText().isEmpty(); }, 10000));
    // The nickname follows the band (the option's designed value).
    EXPECT_EQ(chat->Memo1->toPlainText(), QStringLiteral("<14:05>144 MHz: QRV 432?"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !PeerChats.isEmpty(); }, 10000));
    EXPECT_EQ(PeerChats, QStringList{QStringLiteral("<14:05>144 MHz: QRV 432?")});
    // Triggering the menu item again closes the chat window, and the form pointer reads as empty
    // afterwards.
    MainWindow->MenuItemViewChat->trigger();
    EXPECT_FALSE(MainWindow->ChatForm);
}

TEST_F(NetworkShellTest, TheEntryWindowsSpotCommandsAndTheBandMapsDoubleClick)
{
    TScopedMessageCapture messages;
    Start();
    ASSERT_TRUE(NewContest());
    Bind();
    LogForm->Band->setCurrentIndex(0);  // 144 MHz
    TBandData *band = LogForm->Log->BandData(LogForm->BandIndex());
    // Worked example: 116000000 Hz offset plus 28300000 Hz on the VFO gives 144300000 Hz, the
    // frequency the log uses.
    band->TransverterOffset = 116000000;
    LogForm->Station->ActiveVFO()->SetFrequency(28300000);
    ASSERT_EQ(LogForm->CurrentFrequency(), 144300000);

    // A manual spot goes into the band map with the own call as spotter.
    LogForm->Call->setText(QStringLiteral("S51ABC"));
    // A manual spot is typed "M", carries the own call S59ABC as spotter and uses the
    // offset-corrected frequency.
    LogForm->AddToBandMapClick(false);
    ASSERT_EQ(DBF->BandMapTable.size(), 1);
    EXPECT_EQ(DBF->BandMapTable[0].SpotType, QStringLiteral("M"));
    EXPECT_EQ(DBF->BandMapTable[0].DeCall, QStringLiteral("S59ABC"));
    EXPECT_EQ(DBF->BandMapTable[0].Freq, 144300000);

    // Announcing a spot through the link holder (LAN mode): "DX <kHz> <call> <comment>".
    DXCluster->LAN1Click();
    // Execute is replaced so the add-spot dialog counts as accepted without being shown.
    AddSpot->Execute = [] { return int(QDialog::Accepted); };
    LogForm->Received_WWL->setText(QStringLiteral("JN65AB"));
    LogForm->AnnounceDXSpotClick(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PeerFrames.isEmpty(); }, 10000));
    // The frequency goes out in kHz: 144300000 Hz becomes "DX 144300", followed by the call and
    // the log's spot comment.
    EXPECT_EQ(PeerFrames.last(),
              QStringLiteral("<TLG><DXCCMD>DX 144300 S51ABC ") + LogForm->Log->SpotComment() +
                  QStringLiteral("\r\n</DXCCMD></TLG>"));
    // A sked to the other stations.
    LogForm->SendSkedInfoClick(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PeerChats.isEmpty(); }, 10000));
    // The sked goes to the other stations as a chat line that starts with a space, the call and
    // the received locator.
    EXPECT_TRUE(PeerChats.last().startsWith(QStringLiteral(" S51ABC JN65AB ")));

    // The band map tunes the rig object: the VFO takes the spot less the transverter offset.
    LogForm->Call->clear();
    MainWindow->MenuItemViewBandMap->trigger();
    ASSERT_TRUE(MainWindow->BandMap);
    T_BandMap *map = MainWindow->BandMap;
    // The band map is given a size so that its layout places labels.
    map->BandMap->resize(200, 450);
    MainWindow->SpotStore->AddSpotToBandMap(QStringLiteral("S52CW"), QStringLiteral("14:04"), QStringLiteral("B"),
                                            QStringLiteral("S50A"), QString(), 144305000);
    const TBandMapLabel *label = nullptr;
    for (const TBandMapLabel &l : map->Layout.Labels)
        if (l.Call == QLatin1String("S52CW"))
            label = &l;
    ASSERT_NE(label, nullptr);
    // The double-click handler reads MouseX and MouseY, so they are set on the found label before
    // the handler is called directly.
    map->MouseX = label->Left + 1;
    map->MouseY = label->Y;
    map->BandMapDblClick();
    // Worked example: 144305000 minus the 116000000 offset leaves 28305000 Hz on the VFO.
    EXPECT_EQ(LogForm->Station->ActiveVFO()->Frequency, 144305000 - 116000000);
    EXPECT_EQ(LogForm->Call->text(), QStringLiteral("S52CW"));
    EXPECT_EQ(map->Frekvenca->text(), FrequencyToKHzText(144305000));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(NetworkShellTest, ToolWindowsOpenAtExitOpenAgainAtTheNextStart)
{
    Start();
    MainWindow->MenuItemViewBandMap->trigger();
    MainWindow->MenuItemViewChat->trigger();
    ASSERT_TRUE(MainWindow->BandMap && MainWindow->ChatForm);
    EXPECT_TRUE(MainWindow->MenuItemViewBandMap->isChecked());
    // The window is closed before the forms are destroyed, and the deferred deletes are flushed so
    // the old forms are gone before the second start.
    MainWindow->close();
    DestroyForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Start();
    EXPECT_TRUE(MainWindow->BandMap);
    EXPECT_TRUE(MainWindow->ChatForm);
    // The packet spots window was never opened, so it must stay closed at the next start.
    EXPECT_FALSE(MainWindow->PacketSpots);
    EXPECT_TRUE(MainWindow->MenuItemViewChat->isChecked());
}

TEST_F(NetworkShellTest, SpotsExpireWithThePacketSpotsWindowClosed)
{
    // The guard clears the fixed clock when the test leaves, even when an ASSERT returns early.
    struct TClockGuard {
        ~TClockGuard() { Clock::SetFixedUtc(QDateTime()); }
    } clockGuard;
    const auto at = [](int Hour, int Minute) {
        Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(Hour, Minute), Qt::UTC));
    };
    TScopedMessageCapture messages;
    at(14, 0);
    Start();
    ASSERT_TRUE(NewContest());
    ASSERT_TRUE(MainWindow->PacketSpots.isNull());
    MainWindow->MenuItemViewBandMap->trigger();
    ASSERT_TRUE(MainWindow->BandMap);
    MainWindow->BandMap->BandMap->resize(200, 450);
    MainWindow->BandMap->SetFrequency(144300000);
    // The timer runs every minute, but the test calls its handler directly after moving the clock.
    ASSERT_TRUE(MainWindow->SpotExpiryTimer->isActive());
    EXPECT_EQ(MainWindow->SpotExpiryTimer->interval(), 60000);

    // The band map is not empty before the test adds spots; that starting count is kept as the
    // baseline.
    const qsizetype beacons = DBF->BandMapTable.size();
    // Forty cluster spots from 13:58, 500 Hz apart, span 144290000 to 144309500 Hz. Each is also
    // stored in the packet spots table.
    for (int i = 0; i < 40; ++i)
        MainWindow->SpotStore->AddSpotToBandMap(QStringLiteral("S5%1AA").arg(i), QStringLiteral("13:58"),
                                                QStringLiteral("B"), QStringLiteral("S50A"), QString(),
                                                144290000 + i * 500);
    // The peer spot of type "Q" goes only into the band map, which gives 41 band map entries
    // against 40 packet spots.
    LogForm->Peers.AddSpotToBandMap(QStringLiteral("S52Q"), QStringLiteral("14:00"), QStringLiteral("Q"),
                                    QStringLiteral("S59ABC"), QString(), 144300000);
    ASSERT_EQ(DBF->BandMapTable.size(), beacons + 41);
    ASSERT_EQ(DBF->PacketSpotsTable.size(), 40);
    EXPECT_FALSE(MainWindow->BandMap->Layout.Labels.isEmpty());

    // Ten minutes on nothing is old enough; later the cluster spots go, then the logged one.
    at(14, 7);
    // At 14:07 the 13:58 spots are nine minutes old, so none are removed.
    MainWindow->SpotExpiryTimerTimer();
    EXPECT_EQ(DBF->BandMapTable.size(), beacons + 41);
    at(14, 9);
    // At 14:09 the cluster spots are eleven minutes old and go, while the 14:00 spot is nine
    // minutes old and stays.
    MainWindow->SpotExpiryTimerTimer();
    EXPECT_EQ(DBF->BandMapTable.size(), beacons + 1);
    EXPECT_TRUE(DBF->PacketSpotsTable.isEmpty());
    ASSERT_EQ(MainWindow->BandMap->Layout.Labels.size(), 1);
    EXPECT_EQ(MainWindow->BandMap->Layout.Labels[0].Call, QStringLiteral("S52Q"));
    at(14, 11);
    // At 14:11 the 14:00 spot is eleven minutes old and goes too, leaving only the starting
    // entries.
    MainWindow->SpotExpiryTimerTimer();
    EXPECT_EQ(DBF->BandMapTable.size(), beacons);
    EXPECT_TRUE(MainWindow->BandMap->Layout.Labels.isEmpty());
    // Expiry clears the packet spots table without opening its window.
    EXPECT_TRUE(MainWindow->PacketSpots.isNull());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
