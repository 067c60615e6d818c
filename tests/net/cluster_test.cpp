/*
 * Checks the DX cluster code through its public entry points: the text helpers, the telnet filter,
 * cluster sessions against a local fake node, and the announcement dialog. Most tests build a
 * TClusterStation, point its window at a TFakeNode entry, connect, and then wait for the bytes the
 * node received or the spots and text the station recorded. One test joins two stations over the
 * fixture's LAN: station b drives station a's node session only through network frames, and the
 * station windows share no state. The Execute hook stands in for the modal dialog loop, so each
 * AddSpot case scripts its own clicks and keys.
 */
#include "frame/vesta_terminal.h"
#include "net/add_spot_form.h"
#include "net/cluster_session.h"
#include "net/dx_cluster_form.h"
#include "net/spot_store.h"
#include "core/common.h"
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include "fake_cluster_node.h"
#include "net_fixture.h"
#include "platform/messages.h"
#include "spot_lines.h"
#include "test_support.h"
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>

TEST(ClusterText, EntriesAndSpotFrequencies)
{
    // A bare host gets port 23. A bad or out-of-range port fails but still leaves the host text,
    // and an empty host fails.
    const std::tuple<const char *, bool, const char *, quint16> entries[] = {
        {"dxc.example.net", true, "dxc.example.net", 23},
        {"127.0.0.1:7300", true, "127.0.0.1", 7300},
        {"host:abc", false, "host", 23},
        {"host:70000", false, "host", 23},
        {":23", false, "", 23},
    };
    for (const auto &[entry, ok, host, port] : entries) {
        QString h;
        quint16 p = 0;
        EXPECT_EQ(SplitClusterEntry(QLatin1String(entry), h, p), ok) << entry;
        EXPECT_EQ(h, QLatin1String(host)) << entry;
        // The port is checked only on success, because a failed split may leave it unset.
        if (ok) {
            EXPECT_EQ(p, port) << entry;
        }
    }
    // Hertz become kHz rounded to one decimal, with a trailing .0 dropped: 144300050 gives
    // 144300.05, which rounds up to 144300.1, while 144300040 gives 144300.04, which becomes
    // 144300.
    const std::pair<qint64, const char *> frequencies[] = {
        {144300000, "144300"},        {144300050, "144300.1"},       {144300040, "144300"},
        {1296123456, "1296123.5"},    {10368000000, "10368000"},     {24048123400, "24048123.4"},
        {3520000, "3520"},
    };
    for (const auto &[hz, text] : frequencies)
        EXPECT_EQ(SpotKHzText(hz), QLatin1String(text)) << hz;
    // The upper-case and lower-case markers are both replaced by the own call.
    EXPECT_EQ(ReplaceOwnCallMarker(QStringLiteral("$M /$m x"), QStringLiteral("S59ABC")), QStringLiteral("S59ABC /S59ABC x"));
}

TEST(ClusterText, TelnetCommandsAreAnsweredAndTakenOut)
{
    TTelnetFilter filter;
    QByteArray reply;
    // A sequence split between reads, a doubled 255, another option refused.
    EXPECT_EQ(filter.Filter(QByteArray("login: ") + IAC, reply), QByteArray("login: "));
    // The doubled IAC leaves one 255 byte in the output, and every command sequence is removed
    // from the text while its answer goes to reply, in arrival order.
    EXPECT_EQ(filter.Filter(QByteArray(1, char(253)) + char(24) + "ab" + IAC + IAC + "c" + IAC + char(253) + char(1) +
                                TTypeSend + IAC + char(251) + char(3) + "d",
                            reply),
              QByteArray("ab") + IAC + "cd");
    EXPECT_EQ(reply, WillTType + IAC + char(252) + char(1) + TTypeIsVT100 + IAC + char(254) + char(3));
    // Escape is the inverse of the doubling: each 255 in outgoing data is sent twice.
    EXPECT_EQ(TTelnetFilter::Escape(QByteArray("a") + IAC + "b"), QByteArray("a") + IAC + IAC + "b");
}

TEST(ClusterSession, DXCLogsInWithTheOwnCallAndSendsByeWhenConnected)
{
    TScopedMessageCapture messages;
    TFakeNode node;
    // The greeting carries a terminal-type request, so the station has to answer before the node
    // can ask for the type.
    node.Greeting = QByteArray("login: ") + DoTType;
    TClusterStation a;
    a.Window.ClusterList = {node.Entry()};
    a.Window.DefaultCluster = 0;
    a.Window.DXCButtonClick();
    ASSERT_TRUE(a.WaitConnected());
    ASSERT_TRUE(node.WaitFor(WillTType));
    node.Send(TTypeSend);
    ASSERT_TRUE(node.WaitFor(TTypeIsVT100));
    // The call once, sent as the session opened, then the answers to the node's questions.
    EXPECT_EQ(node.Received, QByteArray("S59ABC\r\n") + WillTType + TTypeIsVT100);
    // The last recorded color is the session state: dark green while connected and red after a
    // disconnect or a failure.
    EXPECT_EQ(a.Colors.last(), QColor(Qt::darkGreen));
    EXPECT_EQ(a.TerminalText(), QStringLiteral("login: "));
    node.Received.clear();
    // A DXC click on a connected session sends BYE instead of connecting again.
    a.Window.DXCButtonClick();
    ASSERT_TRUE(node.WaitFor("BYE\r\n"));
    a.Window.SHDXButtonClick();
    ASSERT_TRUE(node.WaitFor("SH/DX\r\n"));

    // The node closes; a connect again sends the remembered login line by itself.
    node.Client->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.Window.Connected(); }, 10000));
    EXPECT_TRUE(a.TerminalText().endsWith(QStringLiteral("Disconnected...")));
    EXPECT_EQ(a.Colors.last(), QColor(Qt::red));
    node.Received.clear();
    // The reconnect goes through the host box and BtnConnectClick, not through DXC, and it still
    // sends the login line first.
    a.Window.ClusterHostName->setCurrentText(node.Entry());
    a.Window.BtnConnectClick();
    ASSERT_TRUE(node.WaitFor(WillTType));
    EXPECT_EQ(node.Received, QByteArray("S59ABC\r\n") + WillTType);
    EXPECT_EQ(node.Connections, 2);
    // A normal connect, disconnect and reconnect must raise no message box.
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST(ClusterSession, DXCWithoutADefaultOrWithoutANodeSaysSo)
{
    TScopedMessageCapture messages;
    TClusterStation a;
    // With no DefaultCluster set, DXC raises only a message and tries no connection.
    a.Window.DXCButtonClick();
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Please set default DX cluster in options dialog.")});

    messages.Clear();
    QTcpServer closed;
    // Listening on port 0 takes a free port, and closing the server right away leaves a port that
    // refuses the connection.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    a.Window.ClusterList = {QStringLiteral("127.0.0.1:%1").arg(port)};
    a.Window.DefaultCluster = 0;
    // A shorter ConnectWait makes the failure appear quickly, within the 10 s wait.
    a.Window.ConnectWait->setInterval(300);
    a.Window.DXCButtonClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Texts().isEmpty(); }, 10000));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Can not connect to dx cluster")});
    EXPECT_TRUE(a.TerminalText().startsWith(QStringLiteral("Unable to connect. Error #")));
    EXPECT_EQ(a.Colors.last(), QColor(Qt::red));
}

TEST(ClusterSession, HostileNodeTextLeavesTheGoodSpots)
{
    TFakeNode node;
    TClusterStation a;
    a.Window.ClusterHostName->setCurrentText(node.Entry());
    a.Window.BtnConnectClick();
    ASSERT_TRUE(a.WaitConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return node.Client != nullptr; }, 10000));
    auto spot = [](const char *Call, const char *KHz) {
        return ClusterSpotLine(QStringLiteral("S50A"), QLatin1String(KHz), QLatin1String(Call), QStringLiteral("JN76"),
                               QStringLiteral("1200"))
                   .toLatin1() +
               "\r\n";
    };
    // The text mixes valid spots with a 100 KiB line, a line holding a NUL byte, a frequency too
    // large for a double, a non-numeric frequency, a telnet command inside a line, and HTML in a
    // listing's remarks.
    QByteArray text = spot("GOOD1", "144300.0") + QByteArray(100 * 1024, 'x') + "\r\n" + spot("GOOD2", "144301.0") +
                      QByteArray("nul\0inside\r\n", 12) + spot("BAD1", "1e400") + spot("BAD2", "abc") +
                      QByteArray("mid") + IAC + char(241) + "line\r\n" +
                      ClusterListingLine(QStringLiteral("144302.00"), QStringLiteral("OK1DZ"), QStringLiteral("1159"),
                                         QStringLiteral("\"<b>x</b>\""), QStringLiteral("S50B"))
                          .toLatin1() +
                      "\r\n" + spot("GOOD3", "144303.0");
    node.Send(text);
    // The last line's spot: every line before it has been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.Calls().contains(QStringLiteral("GOOD3")); }, 10000));
    // Only the spots with a readable frequency are kept, in arrival order, and the listing line
    // counts as a spot.
    EXPECT_EQ(a.Calls(), (QStringList{QStringLiteral("GOOD1"), QStringLiteral("GOOD2"), QStringLiteral("OK1DZ"),
                                      QStringLiteral("GOOD3")}));
    const QString shown = a.TerminalText();
    EXPECT_FALSE(shown.contains(QChar(0xFF)));
    EXPECT_FALSE(shown.contains(QChar(0)));
    // The telnet command is removed inside the line, so the text on each side of it joins up.
    EXPECT_TRUE(shown.contains(QStringLiteral("midline")));
    // The HTML is shown as literal text.
    EXPECT_TRUE(shown.contains(QStringLiteral("\"<b>x</b>\"")));
}

TEST_F(NetworkFixture, ClusterTrafficIsSharedOverTheLAN)
{
    TFakeNode node;
    TClusterStation a, b;
    for (auto [station, index] : {std::pair{&a, 0}, std::pair{&b, 1}}) {
        TNetworkCommunication *network = Nodes[index].Network.get();
        // Each station's outgoing network traffic goes to its own fixture node.
        station->Window.SendNetwork = [network](int Kind, const QString &Text) { network->SendMessage(Kind, Text); };
        T_DXCluster *window = &station->Window;
        // Frames are routed by their opening tags: cluster text goes to ReceiveClusterData and a
        // command goes to ExecuteRemoteCommand.
        network->OnMessage = [window](QObject *, const QString &Frame) {
            const QString dxc = XMLTagValue(Frame, QStringLiteral("DXC"));
            const QString command = XMLTagValue(Frame, QStringLiteral("DXCCMD"));
            if (Frame.startsWith(QStringLiteral("<TLG><DXC>")))
                window->ReceiveClusterData(1, dxc);
            else if (Frame.startsWith(QStringLiteral("<TLG><DXCCMD>")))
                window->ExecuteRemoteCommand(1, command);
        };
    }
    a.Window.ClusterHostName->setCurrentText(node.Entry());
    a.Window.BtnConnectClick();
    ASSERT_TRUE(a.WaitConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return node.Client != nullptr; }, 10000));
    // Station b has no socket of its own. LAN1Click makes it count as connected through station a.
    b.Window.LAN1Click();
    EXPECT_TRUE(b.Window.Connected());

    b.Window.SHDXButtonClick();
    ASSERT_TRUE(node.WaitFor("SH/DX\r\n"));
    // The same command text sent twice must not be dropped as a repeat.
    b.Window.SHDXButtonClick();  // a second SH/DX is a new request
    ASSERT_TRUE(QTest::qWaitFor([&] { return node.Received.count("SH/DX\r\n") == 2; }, 10000));
    // The short pause lets any extra traffic arrive before the exact match is checked.
    QTest::qWait(50);
    EXPECT_EQ(node.Received, QByteArray("SH/DX\r\nSH/DX\r\n"));

    // The second line holds frame markup inside node text. If station a read it as a frame, it
    // would send BYE to the node.
    node.Send(ClusterListingLine(QStringLiteral("144300.00"), QStringLiteral("S51ABC"), QStringLiteral("1200"),
                                 QStringLiteral("JN76"), QStringLiteral("S50A"))
                  .toLatin1() +
              "\r\n" + "</TLG><TLG><DXCCMD>BYE</DXCCMD></TLG>\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.BandMap.isEmpty(); }, 10000));
    // This extra wait lets station a's copy of the traffic settle after b has its spot.
    QTest::qWait(100);
    EXPECT_EQ(a.Calls(), QStringList{QStringLiteral("S51ABC")});
    EXPECT_EQ(b.Calls(), QStringList{QStringLiteral("S51ABC")});
    EXPECT_TRUE(b.TerminalText().contains(QStringLiteral("S51ABC")));
    // The forged frame went nowhere: the node got no BYE.
    EXPECT_FALSE(node.Received.contains("BYE"));
}

TEST(AddSpot, AnnouncementsAndKeys)
{
    T_AddSpot dialog;
    QStringList lines;
    QList<std::pair<int, QString>> messages;
    dialog.SendClusterLine = [&](const QString &Line) { lines << Line; };
    dialog.SendNetwork = [&](int Kind, const QString &Text) { messages.append({Kind, Text}); };
    // Sked frequencies come in Hz, and the combo shows them in kHz with two decimals, so
    // 10368123400 is shown as 10368123.40.
    dialog.SkedFrequencies = [] { return QList<qint64>{144300000, 10368123400}; };
    auto key = [](QWidget *Target, int Key, const QString &Text = QString()) {
        QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
        QApplication::sendEvent(Target, &press);
    };

    dialog.Execute = [&] { return int(QDialog::Accepted); };
    // The call is upper-cased, while the frequency and the locator text are sent unchanged.
    dialog.AnnouncePacketSpot(QStringLiteral("24048123.4"), QStringLiteral("s51abc"), QStringLiteral("JN76TA<>JN65AB"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Announce packet spot"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("DX 24048123.4 S51ABC JN76TA<>JN65AB")});

    dialog.Execute = [&] { return int(QDialog::Rejected); };
    // A rejected dialog sends no cluster line.
    dialog.AnnouncePacketSpot(QStringLiteral("144300"), QStringLiteral("S51ABC"), QString());
    EXPECT_EQ(lines.size(), 1);

    // The sked: the other stations' frequencies to choose from; keys move and close.
    dialog.Execute = [&] {
        EXPECT_EQ(dialog.ComboBoxFrequency->count(), 2);
        EXPECT_EQ(dialog.ComboBoxFrequency->itemText(1), QStringLiteral("10368123.40"));
        dialog.ComboBoxFrequency->setCurrentText(QStringLiteral("144300.00"));
        // The result is reset so the checks can see whether a key closed the dialog.
        dialog.setResult(0);
        key(dialog.Callsign, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_FALSE(dialog.Callsign->text().contains(QLatin1Char(' ')));
        // Return in Callsign does not accept the dialog, while Return in Remarks does.
        key(dialog.Callsign, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), 0);
        key(dialog.Remarks, Qt::Key_Return);
        return dialog.result();
    };
    dialog.AnnounceSked(QStringLiteral("S51ABC"), QStringLiteral("JN65AB 234\u00B0 "));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Announce sked"));
    ASSERT_EQ(messages.size(), 1);
    // The sked is sent over the network, not to the cluster, as the chosen frequency, the call and
    // the remark, with the remark's trailing space kept.
    EXPECT_EQ(messages[0], std::make_pair(3, QStringLiteral("144300.00 S51ABC JN65AB 234\u00B0 ")));

    dialog.Execute = [&] {
        dialog.ComboBoxFrequency->setCurrentText(QStringLiteral("432100.00"));
        key(dialog.Remarks, Qt::Key_Escape);
        return dialog.result();
    };
    dialog.AnnounceSked(QStringLiteral("S51ABC"), QString());
    EXPECT_EQ(messages.size(), 1);
    // A cancelled sked still remembers the typed frequency for the next one.
    EXPECT_EQ(dialog.LastSkedFrequency, QStringLiteral("432100.00"));
}

TEST(ClusterSession, ButtonCommandsCarryTheOwnCall)
{
    TFakeNode node;
    TClusterStation a;
    // The caption and command arrays start at 0, while ButtonsClick and the button labels start at
    // 1, so index 9 is button 10.
    a.Window.ButtonCaptions[9] = QStringLiteral("$m");
    a.Window.ButtonCommands[9] = QStringLiteral("$m");
    a.Window.ButtonCommands[4] = QStringLiteral("SET/QRA $M");
    a.Window.UpdateButtonCaptions();
    EXPECT_EQ(a.Window.Buttons[9]->text(), QStringLiteral("S59ABC"));
    a.Window.ClusterHostName->setCurrentText(node.Entry());
    a.Window.BtnConnectClick();
    ASSERT_TRUE(a.WaitConnected());
    a.Window.ButtonsClick(10);
    a.Window.ButtonsClick(5);
    // A typed line is sent as typed, with no case change and no marker replacement.
    a.Window.TerminalNewLine(QStringLiteral("sh/u"));
    ASSERT_TRUE(node.WaitFor("S59ABC\r\nSET/QRA S59ABC\r\nsh/u\r\n"));
    // Without a session a command is dropped.
    a.Window.BtnDisconnectClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.Window.Connected(); }, 10000));
    node.Received.clear();
    a.Window.ButtonsClick(10);
    // The pause gives a dropped command time to have arrived if it had been sent.
    QTest::qWait(50);
    EXPECT_TRUE(node.Received.isEmpty());
}
