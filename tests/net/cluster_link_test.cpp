// The cluster link under real traffic: the bytes a node gets at login, the node's lines relayed
// whole to the other stations, and what a node, LAN peers or frequency messages can make the
// program hold.
#include "core/common.h"
#include "fake_cluster_node.h"
#include "flood_sender.h"
#include "net/cluster_session.h"
#include "net/frequencies_form.h"
#include "net_fixture.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include "spot_lines.h"
#include "test_support.h"
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

QByteArray Utf8(const char16_t *Text)
{
    return QString::fromUtf16(Text).toUtf8();
}

// Node text as nodes send it: banner, prompts, spots (a skimmer's, comments in UTF-8 and in
// the code page), WWV, an SH/DX answer sent twice, blank lines, a long announcement.
QList<QByteArray> NodeLines()
{
    const QByteArray listing = ClusterListingLine(QStringLiteral("144300.00"), QStringLiteral("S51ABC"),
                                                  QStringLiteral("2250"), QStringLiteral("JN76 599"),
                                                  QStringLiteral("S50A"))
                                   .toLatin1();
    return {
        "Hello S59ABC, this is S50CLX-7 in Ljubljana",
        "running DXSpider V1.57 build 541",
        "",
        "",
        "S59ABC de S50CLX-7 12-Dec-2026 2250Z dxspider >",
        ClusterSpotLine(QStringLiteral("S50ARX-#"), QStringLiteral("3502.8"), QStringLiteral("OK1ABC"),
                        QStringLiteral("CW 22 dB 25 WPM CQ"), QStringLiteral("2251"))
            .toLatin1(),
        ClusterSpotLine(QStringLiteral("S51B"), QStringLiteral("144320.0"), QStringLiteral("9A1CDE"),
                        QString::fromUtf16(u"T\u010D\u0107\u017E\u0161 \u00E4\u00F6"), QStringLiteral("2252"))
            .toUtf8(),
        EncodeText(ClusterSpotLine(QStringLiteral("S52C"), QStringLiteral("432200.0"), QStringLiteral("OE3XYZ"),
                                   QString::fromUtf16(u"\u010Di\u0161\u0107en"), QStringLiteral("2253"))),
        "WWV de VE7CC <21>:   SFI=142, A=8, K=2, No Storms -> No Storms",
        listing,
        "",
        listing,
        "To ALL de S53D: " + QByteArray(300, 'a') + " <b>x</b> &amp;",
        "S59ABC de S50CLX-7 12-Dec-2026 2254Z dxspider >",
        "S59ABC de S50CLX-7 12-Dec-2026 2254Z dxspider >",
    };
}

// The relayed text of the datagrams a LAN socket got: each is one DXC frame of whole lines.
struct TRelayed {
    QByteArray Text;
    int Datagrams = 0;
    int Largest = 0;
    QStringList Faults;
};

void Collect(QUdpSocket &Socket, TRelayed &Relayed)
{
    const QByteArray head("<TLG><DXC>"), tail("</DXC></TLG>");
    while (Socket.hasPendingDatagrams()) {
        const QByteArray datagram = Socket.receiveDatagram(70000).data();
        ++Relayed.Datagrams;
        Relayed.Largest = std::max(Relayed.Largest, int(datagram.size()));
        if (!datagram.startsWith(head) || !datagram.endsWith(tail)) {
            Relayed.Faults << QString::fromLatin1(datagram.left(40));
            continue;
        }
        const QByteArray payload = datagram.mid(head.size(), datagram.size() - head.size() - tail.size());
        if (!payload.endsWith("\r\n"))
            Relayed.Faults << QStringLiteral("unfinished line: ") + QString::fromLatin1(payload.right(40));
        Relayed.Text += payload;
    }
}

// What the LAN gets for the node's lines: each decoded on its own, in the LAN's code page.
QByteArray RelayedForm(const QList<QByteArray> &Lines)
{
    QByteArray bytes;
    for (const QByteArray &line : Lines)
        bytes += EncodeText(DecodeClusterLine(line)) + "\r\n";
    return bytes;
}

// Station A holds the telnet link on network node 0; station B is in LAN mode on node 1.
class ClusterLANFixture : public NetworkFixture {
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (auto [station, index] : {std::pair{&A, 0}, std::pair{&B, 1}}) {
            TNetworkCommunication *network = Nodes[index].Network.get();
            station->Window.SendNetwork = [network](int Kind, const QString &Text) {
                network->SendMessage(Kind, Text);
            };
            T_DXCluster *window = &station->Window;
            network->OnMessage = [window](QObject *, const QString &Frame) {
                if (Frame.startsWith(QStringLiteral("<TLG><DXC>")))
                    window->ReceiveClusterData(1, XMLTagValue(Frame, QStringLiteral("DXC")));
                else if (Frame.startsWith(QStringLiteral("<TLG><DXCCMD>")))
                    window->ExecuteRemoteCommand(1, XMLTagValue(Frame, QStringLiteral("DXCCMD")));
            };
        }
        A.Window.ClusterList = {Node.Entry()};
        A.Window.DefaultCluster = 0;
        B.Window.ClusterList = {Node.Entry()};
        B.Window.DefaultCluster = 0;
        A.Window.ClusterHostName->setCurrentText(Node.Entry());
        A.Window.BtnConnectClick();
        ASSERT_TRUE(A.WaitConnected());
        ASSERT_TRUE(Node.WaitClient());
        B.Window.LAN1Click();
        Settle();
        while (Raw.hasPendingDatagrams())
            Raw.receiveDatagram();
    }
    bool WaitRelayed(qsizetype Size, int TimeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                Collect(Raw, Relayed);
                return Relayed.Text.size() >= Size;
            },
            TimeoutMs);
    }

    TFakeNode Node;
    TClusterStation A, B;
    TRelayed Relayed;
};

qsizetype LongestLine(const TVestaTerminal &Terminal)
{
    qsizetype longest = 0;
    for (const QString &line : Terminal.Lines())
        longest = std::max(longest, line.size());
    return longest;
}

}

TEST(ClusterLines, NodeBytesIntoLinesDecodedAndPacked)
{
    const int max = TClusterLineBuffer::MaxLineBytes;
    struct Case {
        const char *Name;
        QList<QByteArray> Pieces;
        QList<QByteArray> Lines;
        QByteArray Left;
    } cases[] = {
        {"CR LF split between pieces", {"DX de S5", "0A: 1\r", "\nnext\r\n"}, {"DX de S50A: 1", "next"}, {}},
        {"LF alone, a CR inside, NUL bytes", {"a\nb\rc\r\n", QByteArray("d\0e\r\n", 5)}, {"a", "b\rc", "de"}, {}},
        {"blank lines repeated", {"\r\n\r\n", "\r", "\n"}, {"", "", ""}, {}},
        {"unfinished rest waits", {"login: "}, {}, "login: "},
        {"a line of the cap and its CR LF", {QByteArray(max, 'a') + "\r", "\n"}, {QByteArray(max, 'a')}, {}},
        {"a longer line goes on in pieces of the cap",
         {QByteArray(max + 5, 'b'), QByteArray(max, 'c') + "\r\n"},
         {QByteArray(max, 'b'), QByteArray(5, 'b') + QByteArray(max - 5, 'c'), QByteArray(5, 'c')},
         {}},
        {"200 kB without a line end", {QByteArray(200000, 'x')}, QList<QByteArray>(97, QByteArray(max, 'x')),
         QByteArray(200000 - 97 * max, 'x')},
    };
    for (const Case &c : cases) {
        TClusterLineBuffer buffer;
        QList<QByteArray> lines;
        for (const QByteArray &piece : c.Pieces) {
            lines += buffer.TakeLines(piece);
            EXPECT_LE(buffer.Pending().size(), max + 1) << c.Name;
        }
        EXPECT_EQ(lines, c.Lines) << c.Name;
        EXPECT_EQ(buffer.Pending(), c.Left) << c.Name;
        for (const QByteArray &line : lines)
            EXPECT_LE(line.size(), max) << c.Name;
    }

    const std::pair<QByteArray, QString> decoded[] = {
        {"DX de S50A: 144300.0", QStringLiteral("DX de S50A: 144300.0")},
        {Utf8(u"T\u010D\u0107\u017E\u0161 \u00E4\u00F6"),
         QString::fromUtf16(u"T\u010D\u0107\u017E\u0161 \u00E4\u00F6")},
        // Code-page bytes are no valid UTF-8.
        {"\xE8i\x9A\xE6" "en", QString::fromUtf16(u"\u010Di\u0161\u0107en")},
        // One valid UTF-8 character does not make a line UTF-8 when another byte is not.
        {Utf8(u"\u010D") + "\xE8", DecodeText(Utf8(u"\u010D") + "\xE8")},
        {QByteArray(), QString()},
    };
    for (const auto &[bytes, text] : decoded)
        EXPECT_EQ(DecodeClusterLine(bytes), text) << bytes.toHex().toStdString();

    // Lines packed whole, several to a payload, none beyond the limit unless it is longer alone.
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("line %1 ").arg(i) + QString(i % 7 * 10, QLatin1Char('z')) + QStringLiteral("\r\n");
    text += QString(300, QLatin1Char('L')) + QStringLiteral("\r\n") + QStringLiteral("\r\n\r\n");
    const QStringList payloads = PackRelayPayloads(text, 200);
    EXPECT_EQ(payloads.join(QString()), text);
    EXPECT_LT(payloads.size(), 40);
    for (const QString &payload : payloads) {
        EXPECT_TRUE(payload.endsWith(QStringLiteral("\r\n")));
        EXPECT_TRUE(payload.size() <= 200 || !payload.left(payload.size() - 2).contains(QStringLiteral("\r\n")))
            << payload.toStdString();
    }
}

TEST(ClusterLogin, TheNodeGetsOneLoginLineByteForByte)
{
    // The first session by DXC or by Connect with a line typed; the second always by DXC after
    // the node closed. "SH/DX" ends what each session sent, so nothing may come between.
    struct Case {
        const char *Name;
        bool ByConnect;
        QString Typed;
        QByteArray First;
        QByteArray Second;
    } cases[] = {
        {"DXC sends the own call once, and once again after a reconnect", false, QString(),
         "S59ABC\r\nSH/DX\r\n", "S59ABC\r\nSH/DX\r\n"},
        {"a login line the operator typed is the one sent again", true, QStringLiteral("S59ABC-2"),
         "S59ABC-2\r\nSH/DX\r\n", "S59ABC-2\r\nSH/DX\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeNode node;
        TClusterStation a;
        a.Window.ClusterList = {node.Entry()};
        a.Window.DefaultCluster = 0;
        a.Window.ClusterHostName->setCurrentText(node.Entry());
        if (c.ByConnect)
            a.Window.BtnConnectClick();
        else
            a.Window.DXCButtonClick();
        ASSERT_TRUE(a.WaitConnected());
        ASSERT_TRUE(node.WaitClient());
        if (!c.Typed.isEmpty())
            a.Window.TerminalNewLine(c.Typed);
        a.Window.SHDXButtonClick();
        ASSERT_TRUE(node.WaitFor("SH/DX\r\n"));
        EXPECT_EQ(node.Received, c.First);

        node.Client->disconnectFromHost();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !a.Window.Connected(); }, 10000));
        node.Received.clear();
        a.Window.DXCButtonClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.Window.Connected() && node.Connections == 2; }, 10000));
        a.Window.SHDXButtonClick();
        ASSERT_TRUE(node.WaitFor("SH/DX\r\n"));
        EXPECT_EQ(node.Received, c.Second);
        EXPECT_EQ(a.Colors.last(), QColor(Qt::darkGreen));
    }
}

TEST_F(ClusterLANFixture, EveryNodeLineReachesTheLANWhole)
{
    const QList<QByteArray> lines = NodeLines();
    QByteArray sent;
    for (const QByteArray &line : lines)
        sent += line + "\r\n";
    Node.SendInPieces(sent);
    const QByteArray expected = RelayedForm(lines);
    ASSERT_TRUE(WaitRelayed(expected.size())) << Relayed.Text.toStdString();
    EXPECT_EQ(Relayed.Text, expected);
    EXPECT_TRUE(Relayed.Faults.isEmpty()) << Relayed.Faults.join(QLatin1Char('|')).toStdString();

    // Both terminals show every line as the node sent it, repeats and blank lines included.
    QStringList shown;
    for (const QByteArray &line : lines)
        shown << DecodeClusterLine(line);
    shown << QString();
    EXPECT_EQ(A.Window.Terminal->Lines(), shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return B.Window.Terminal->Lines().size() >= shown.size(); }, 10000));
    EXPECT_EQ(B.Window.Terminal->Lines(), shown);
    EXPECT_TRUE(B.TerminalText().contains(QString::fromUtf16(u"T\u010D\u0107\u017E\u0161 \u00E4\u00F6")));
    EXPECT_TRUE(B.TerminalText().contains(QString::fromUtf16(u"\u010Di\u0161\u0107en")));
    EXPECT_EQ(B.Calls(), A.Calls());

    // A burst read at once goes out several lines to a datagram, every one small.
    QList<QByteArray> burst;
    for (int i = 0; i < 500; ++i)
        burst << ClusterListingLine(QStringLiteral("%1.00").arg(144000 + i), QStringLiteral("S5%1AB").arg(i),
                                    QStringLiteral("2300"), QStringLiteral("JN76"), QStringLiteral("S50A"))
                     .toLatin1();
    QByteArray burstBytes;
    for (const QByteArray &line : burst)
        burstBytes += line + "\r\n";
    Relayed = TRelayed();
    Node.Send(burstBytes);
    ASSERT_TRUE(WaitRelayed(burstBytes.size()));
    EXPECT_EQ(Relayed.Text, RelayedForm(burst));
    EXPECT_TRUE(Relayed.Faults.isEmpty()) << Relayed.Faults.join(QLatin1Char('|')).toStdString();
    EXPECT_LT(Relayed.Datagrams, 500 / 5);
    EXPECT_LE(Relayed.Largest, TClusterSession::MaxRelayChars + 23);
    ASSERT_TRUE(QTest::qWaitFor([&] { return B.BandMap.size() >= A.BandMap.size(); }, 10000));
    EXPECT_EQ(B.Calls(), A.Calls());
}

TEST_F(ClusterLANFixture, DXCInLANModeLeavesTheSharedLinkAlone)
{
    B.Window.DXCButtonClick();
    B.Window.SHDXButtonClick();
    ASSERT_TRUE(Node.WaitFor("SH/DX\r\n"));
    // Nothing before the command: no "BYE" went to the node.
    EXPECT_EQ(Node.Received, QByteArray("SH/DX\r\n"));
    EXPECT_TRUE(A.Window.Connected());
    EXPECT_TRUE(B.Window.Connected());
}

TEST_F(ClusterLANFixture, TheNodesLastWordsWithoutLineEndAreKept)
{
    Node.SendInPieces("Goodbye\r\n73 de S50CLX-7");
    ASSERT_TRUE(QTest::qWaitFor([&] { return A.Window.Terminal->Lines().last() == QStringLiteral("73 de S50CLX-7"); },
                                2000));
    Node.Client->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !A.Window.Connected(); }, 10000));
    ASSERT_TRUE(WaitRelayed(25));
    EXPECT_EQ(Relayed.Text, QByteArray("Goodbye\r\n73 de S50CLX-7\r\n"));
    EXPECT_EQ(A.Window.Terminal->Lines(), (QStringList{QStringLiteral("Goodbye"), QStringLiteral("73 de S50CLX-7"),
                                                       QString(), QStringLiteral("Disconnected...")}));
}

TEST_F(ClusterLANFixture, ALongLineWithoutLineEndStaysBounded)
{
    // 200,000 bytes without a line end, in reads of 4,000 bytes, then a spot line.
    const int max = TClusterLineBuffer::MaxLineBytes;
    const int chunk = 4000, chunks = 50;
    for (int i = 1; i <= chunks; ++i) {
        Node.Send(QByteArray(chunk, 'x'));
        ASSERT_TRUE(QTest::qWaitFor([&] { return A.Window.Session->UnfinishedBytes() == i * chunk % max; }, 10000)) << i;
        ASSERT_LE(A.Window.Terminal->LineCount(), 2 * A.Window.Terminal->MaxLines + 4) << i;
        Collect(Raw, Relayed);
    }
    const QByteArray spot = ClusterSpotLine(QStringLiteral("S50A"), QStringLiteral("144300.0"),
                                            QStringLiteral("OK1XYZ"), QStringLiteral("JN79"), QStringLiteral("2300"))
                                .toLatin1();
    Node.Send("\r\n" + spot + "\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return A.Calls().contains(QStringLiteral("OK1XYZ")); }, 10000));

    // Relayed as lines of the cap, each whole in a datagram of its own.
    QByteArray expected;
    const int total = chunk * chunks;
    for (int i = 0; i < total / max; ++i)
        expected += QByteArray(max, 'x') + "\r\n";
    expected += QByteArray(total % max, 'x') + "\r\n" + spot + "\r\n";
    ASSERT_TRUE(WaitRelayed(expected.size()));
    EXPECT_EQ(Relayed.Text, expected);
    EXPECT_TRUE(Relayed.Faults.isEmpty()) << Relayed.Faults.join(QLatin1Char('|')).toStdString();
    EXPECT_LE(Relayed.Largest, max + 2 + 23);

    // Neither the link nor the terminals nor the spot parser hold more than their caps.
    EXPECT_EQ(A.Window.Session->UnfinishedBytes(), 0);
    EXPECT_LE(A.Window.LineBuffer.Pending().size(), TSpotLineBuffer::MaxUnfinished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return B.Calls().contains(QStringLiteral("OK1XYZ")); }, 10000));
    // A LAN peer's cluster text without line ends, as an older link holder relays it. The text
    // goes on over lines of the cap: the last one holds what is left over.
    for (int i = 1; i <= 4; ++i) {
        SendRaw("<TLG><DXC>" + QByteArray(60000, 'y') + "</DXC></TLG>");
        const QString rest(i * 60000 % B.Window.Terminal->MaxLineLength, QLatin1Char('y'));
        ASSERT_TRUE(QTest::qWaitFor([&] { return B.Window.Terminal->Lines().last() == rest; }, 10000)) << i;
    }
    for (TClusterStation *station : {&A, &B}) {
        const TVestaTerminal &terminal = *station->Window.Terminal;
        EXPECT_LE(LongestLine(terminal), terminal.MaxLineLength);
        EXPECT_LE(terminal.LineCount(), 2 * terminal.MaxLines + 4 * 60000 / terminal.MaxLineLength + 4);
        EXPECT_LE(station->Window.LineBuffer.Pending().size(), TSpotLineBuffer::MaxUnfinished);
    }
}

TEST(NetworkMemory, ThousandSendersOfUnfinishedFramesHoldLittle)
{
    const quint16 port = FreeUdpPort();
    TNetworkCommunication network;
    network.Port = port;
    qint64 now = 1000;
    network.NowMs = [&] { return now; };
    QStringList frames;
    network.OnMessage = [&](QObject *, const QString &Frame) { frames << Frame; };
    ASSERT_TRUE(network.SetBroadcastAddress(QStringLiteral("127.255.255.255")));

    // 1,000 loopback addresses, each with a frame that never ends, 100 a second.
    for (int i = 0; i < 1000; ++i) {
        now += 10;
        QUdpSocket sender;
        const QHostAddress from(QStringLiteral("127.1.%1.%2").arg(i / 250).arg(i % 250 + 1));
        ASSERT_TRUE(sender.bind(from, 0)) << i;
        const QString key = from.toString() + QLatin1Char(':') + QString::number(sender.localPort());
        const QByteArray head = "<TLG><DXC>" + QByteArray::number(i) + ":";
        sender.writeDatagram(head + QByteArray(16000, 'x'), QHostAddress::LocalHost, port);
        QDeadlineTimer deadline(10000);
        while (!network.BufferedText(key).startsWith(QString::fromLatin1(head)) && !deadline.hasExpired())
            QCoreApplication::processEvents();
        ASSERT_TRUE(network.BufferedText(key).startsWith(QString::fromLatin1(head))) << i;
        ASSERT_LE(network.BufferedTotal(), TNetworkCommunication::MaxBufferedTotal) << i;
        ASSERT_LE(network.BufferedSenders(), TNetworkCommunication::MaxBufferedSenders) << i;
    }
    EXPECT_GE(network.BufferedTotal(), TNetworkCommunication::MaxBufferedTotal - 16010);

    // A station's frame in two datagrams still comes through; the waiting frames time out.
    QUdpSocket station;
    ASSERT_TRUE(station.bind(QHostAddress::LocalHost, 0));
    station.writeDatagram("<TLG><SCR><band>3</ba", QHostAddress::LocalHost, port);
    station.writeDatagram("nd></SCR></TLG>", QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frames.isEmpty(); }, 10000));
    EXPECT_EQ(frames, QStringList{QStringLiteral("<TLG><SCR><band>3</band></SCR></TLG>")});
    now += TNetworkCommunication::BufferLifetimeMs;
    network.DropStaleBuffers();
    EXPECT_EQ(network.BufferedSenders(), 0);
    EXPECT_EQ(network.BufferedTotal(), 0);
}

TEST(NetworkMemory, UnfinishedFramesWaitAFewSecondsAndTheOldestGoFirst)
{
    TNetworkCommunication network;
    qint64 now = 0;
    network.NowMs = [&] { return now; };
    QStringList events;
    network.OnChat = [&](QObject *, const QString &Text) { events << QStringLiteral("chat:") + Text; };
    network.OnMessage = [&](QObject *, const QString &Frame) { events << QStringLiteral("frame:") + Frame; };
    const int lifetime = TNetworkCommunication::BufferLifetimeMs;

    // A frame whose end comes in time is whole; a trickle that never ends goes after the
    // lifetime from its start, and the rest of it is plain text then.
    network.SplitFrames(QStringLiteral("a"), QStringLiteral("<TLG><SCR>1"));
    network.SplitFrames(QStringLiteral("b"), QStringLiteral("<TLG><SCR>2"));
    now += lifetime - 1;
    network.SplitFrames(QStringLiteral("a"), QStringLiteral("</SCR></TLG><TLG><SCR>3"));
    network.SplitFrames(QStringLiteral("b"), QStringLiteral("more"));
    EXPECT_EQ(events, QStringList{QStringLiteral("frame:<TLG><SCR>1</SCR></TLG>")});
    EXPECT_EQ(network.BufferedText(QStringLiteral("b")), QStringLiteral("<TLG><SCR>2more"));
    now += 1;
    network.SplitFrames(QStringLiteral("b"), QStringLiteral("</SCR></TLG>"));
    EXPECT_EQ(events.last(), QStringLiteral("chat:</SCR></TLG>"));
    EXPECT_EQ(network.BufferedText(QStringLiteral("a")), QStringLiteral("<TLG><SCR>3"));
    now += lifetime;
    network.DropStaleBuffers();
    EXPECT_EQ(network.BufferedSenders(), 0);

    // Over the total, the frames that waited longest go first.
    const int size = TNetworkCommunication::MaxBufferedText - 10;
    const int fit = TNetworkCommunication::MaxBufferedTotal / size;
    for (int i = 0; i <= fit; ++i)
        network.SplitFrames(QStringLiteral("s%1").arg(i), QStringLiteral("<TLG>") + QString(size, QLatin1Char('y')));
    EXPECT_EQ(network.BufferedSenders(), fit);
    EXPECT_TRUE(network.BufferedText(QStringLiteral("s0")).isEmpty());
    EXPECT_FALSE(network.BufferedText(QStringLiteral("s%1").arg(fit)).isEmpty());
    EXPECT_LE(network.BufferedTotal(), TNetworkCommunication::MaxBufferedTotal);

    // Many senders of small frames: the number of them is capped as well.
    const int senders = 3 * TNetworkCommunication::MaxBufferedSenders;
    for (int i = 0; i < senders; ++i)
        network.SplitFrames(QStringLiteral("t%1").arg(i), QStringLiteral("<TLG>z"));
    EXPECT_EQ(network.BufferedSenders(), TNetworkCommunication::MaxBufferedSenders);
    EXPECT_FALSE(network.BufferedText(QStringLiteral("t%1").arg(senders - 1)).isEmpty());
    EXPECT_TRUE(network.BufferedText(QStringLiteral("t0")).isEmpty());
}

TEST(FrequenciesWindow, ThousandsOfIdsKeepFewLabelsAndIdsShowAsText)
{
    T_Frequencies window;
    QDateTime now(QDate(2026, 12, 12), QTime(23, 0), Qt::UTC);
    window.Now = [&] { return now; };
    for (int i = 0; i < 3000; ++i) {
        now = now.addMSecs(100);
        window.ShowFrequency(QStringLiteral("<band>3</band><id>pc%1</id><frequency>%2</frequency>")
                                 .arg(i)
                                 .arg(144000000 + i * 10));
        ASSERT_LE(window.Labels.size(), T_Frequencies::MaxSenders) << i;
    }
    const QList<TNetworkFrequency> held = window.Frequencies();
    ASSERT_EQ(held.size(), T_Frequencies::MaxSenders);
    EXPECT_EQ(held.first().Id, QStringLiteral("pc%1").arg(3000 - T_Frequencies::MaxSenders));
    EXPECT_EQ(held.last().Id, QStringLiteral("pc2999"));
    EXPECT_EQ(window.Panel->findChildren<QLabel *>().size(), T_Frequencies::MaxSenders);

    // An id is shown as the text it is; an overlong one is not taken.
    const QString ids[] = {
        QStringLiteral("<b>big</b><img src=\"http://x/y.png\">"),
        QStringLiteral("a & b <i>c"),
        QStringLiteral("userhost1921681023"),
    };
    for (const QString &id : ids) {
        now = now.addSecs(1);
        window.ShowFrequency(QStringLiteral("<band>3</band><id>") + id +
                             QStringLiteral("</id><frequency>1</frequency>"));
        QTextDocument shown;
        shown.setHtml(window.Labels.last()->toolTip());
        EXPECT_EQ(shown.toPlainText(), id);
    }
    const int before = int(window.Frequencies().size());
    window.ShowFrequency(QStringLiteral("<band>3</band><id>") + QString(MaxFrequencyIdLength + 1, QLatin1Char('z')) +
                         QStringLiteral("</id><frequency>1</frequency>"));
    EXPECT_EQ(window.Frequencies().size(), before);
    EXPECT_EQ(window.Frequencies().last().Id, ids[2]);
}

TEST(ClusterFlood, ANodeRepeatingRequestsIsAnsweredOnceAndDroppedWhenItStopsReading)
{
    TScopedMessageCapture messages;
    TFakeNode node;
    node.SmallReceiveBuffer();
    TClusterStation a;
    a.Window.ClusterHostName->setCurrentText(node.Entry());
    a.Window.BtnConnectClick();
    ASSERT_TRUE(a.WaitConnected());
    ASSERT_TRUE(node.WaitClient());

    // Every option asked for with DO and WILL, twenty times over: each is answered once.
    QByteArray requests, answers;
    for (int option = 0; option < 256; ++option) {
        requests += IAC + char(253) + char(option) + IAC + char(251) + char(option);
        answers += IAC + char(option == 24 ? 251 : 252) + char(option) + IAC + char(254) + char(option);
    }
    node.Send(requests.repeated(20) + "ready\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.Window.Terminal->Lines().contains(QStringLiteral("ready")); }, 10000));
    a.Window.SHDXButtonClick();
    ASSERT_TRUE(node.WaitFor("SH/DX\r\n"));
    EXPECT_EQ(node.Received, answers + "SH/DX\r\n");

    // 15 MB of repeated requests to a session that no longer reads: nothing waits to be sent.
    node.StopReading();
    node.Send(requests.repeated(10000) + "flood end\r\n");
    qint64 unsent = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            unsent = std::max(unsent, a.TelnetClientUnsent());
            return !a.Window.Connected() || a.Window.Terminal->Lines().contains(QStringLiteral("flood end"));
        },
        60000));
    ASSERT_TRUE(a.Window.Connected());
    EXPECT_EQ(unsent, 0);

    // Lines the node does not read pile up to the bound; then the link is closed and told.
    a.Window.TelnetClient->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
    const QString line(1000, QLatin1Char('c'));
    qint64 sent = 0;
    while (a.Window.Connected() && sent < 64 * 1024 * 1024) {
        a.Window.TerminalNewLine(line);
        sent += line.size() + 2;
        unsent = std::max(unsent, a.TelnetClientUnsent());
        QCoreApplication::processEvents();
    }
    const QString notice = QStringLiteral("DX cluster link closed: the node does not read what is sent");
    EXPECT_FALSE(a.Window.Connected());
    EXPECT_GT(sent, TClusterSession::MaxUnsentBytes);
    EXPECT_LE(unsent, TClusterSession::MaxUnsentBytes);
    EXPECT_EQ(a.TelnetClientUnsent(), 0);
    const QStringList lines = a.Window.Terminal->Lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{notice, QStringLiteral("Disconnected...")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Texts().isEmpty(); }, 10000));
    EXPECT_EQ(messages.Texts(), QStringList{notice});
    EXPECT_EQ(a.Colors.last(), QColor(Qt::red));

    // A new session (which sends the remembered login first) answers the options again.
    node.Received.clear();
    a.Window.BtnConnectClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.Window.Connected() && node.Connections == 2; }, 10000));
    ASSERT_TRUE(node.WaitFor("SH/DX\r\n"));
    node.Received.clear();
    node.Send(requests.left(12));
    ASSERT_TRUE(node.WaitFor(answers.left(12)));
    EXPECT_EQ(node.Received, answers.left(12));
}

TEST_F(ClusterLANFixture, ASpotFloodKeepsTheNewestSpotsAndTheBeacons)
{
    QTemporaryDir dir;
    const QString beacons = dir.filePath(QStringLiteral("BeaconList.csv"));
    WriteBytes(beacons, "Frequency;Band;Call;Locator\r\n144412000;144 MHz;S55ZRS;JN76\r\n");
    for (TClusterStation *station : {&A, &B})
        ASSERT_EQ(station->Store.LoadBeacons(beacons), 1);

    // The node sends twice as many spots as a table keeps, 500 lines to a piece, each piece
    // read and relayed before the next.
    const qsizetype max = TSpotStore::MaxSpots;
    const int total = int(2 * max + 300);
    auto call = [](int Number) { return QStringLiteral("S5%1F").arg(Number); };
    for (int first = 0; first < total; first += 500) {
        QByteArray piece;
        const int last = std::min(first + 500, total) - 1;
        for (int i = first; i <= last; ++i)
            piece += ClusterSpotLine(QStringLiteral("S50A"), QStringLiteral("%1.0").arg(144000 + i % 400), call(i),
                                     QStringLiteral("JN76"), QStringLiteral("1200"))
                         .toLatin1() +
                     "\r\n";
        Node.Send(piece);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return A.Calls().contains(call(last)) && B.Calls().contains(call(last)); }, 20000))
            << last;
    }

    // Each table holds only the newest spots, in the order they came, and the beacon.
    auto spots = [](const TClusterStation &Station) {
        QStringList calls;
        for (const TBandMapRow &row : Station.BandMap)
            if (row.SpotType != QLatin1String("F"))
                calls << row.Call;
        return calls;
    };
    for (TClusterStation *station : {&A, &B}) {
        const QStringList held = spots(*station);
        ASSERT_LE(held.size(), max);
        ASSERT_GE(held.size(), TSpotStore::KeptSpots);
        QStringList newest;
        for (int i = total - int(held.size()); i < total; ++i)
            newest << call(i);
        EXPECT_EQ(held, newest);
        QStringList packet;
        for (const TPacketSpotRow &row : station->Packet)
            packet << row.Call;
        EXPECT_EQ(packet, newest);
        EXPECT_TRUE(station->Calls().contains(QStringLiteral("S55ZRS")));
    }

    // A later spot of the oldest call held makes it new: the spots that came before go
    // instead when the table is full again.
    const QStringList held = spots(A);
    QByteArray piece = ClusterSpotLine(QStringLiteral("S50A"), QStringLiteral("144100.0"), held.first(),
                                       QStringLiteral("JN76"), QStringLiteral("1201"))
                           .toLatin1() +
                       "\r\n";
    const int extra = int(max - held.size()) + 1;
    for (int i = total; i < total + extra; ++i)
        piece += ClusterSpotLine(QStringLiteral("S50A"), QStringLiteral("144101.0"), call(i), QStringLiteral("JN76"),
                                 QStringLiteral("1201"))
                     .toLatin1() +
                 "\r\n";
    Node.Send(piece);
    ASSERT_TRUE(QTest::qWaitFor([&] { return A.Calls().contains(call(total + extra - 1)); }, 10000));
    const QStringList after = spots(A);
    EXPECT_TRUE(after.contains(held.first()));
    EXPECT_FALSE(after.contains(held[1]));
    EXPECT_LE(after.size(), max);
    EXPECT_EQ(A.Packet.size(), after.size());
}

// Cluster commands from the LAN go to the node under this station's login: a flood of them keeps
// the GUI turning and reaches the node at the capped rate only; what is dropped is told.
TEST_F(ClusterLANFixture, AFloodOfLANCommandsReachesTheNodeAtTheCappedRateOnly)
{
    TScopedMessageCapture messages;
    const int cap = TClusterSession::MaxRemoteCommands;
    const int window = TClusterSession::RemoteCommandWindowMs;
    qint64 now = 1000;
    A.Window.Session->NowMs = [&now] { return now; };
    qint64 commands = 0;
    TNetworkCommunication &network = *Nodes[0].Network;
    network.OnMessage = [&commands, relay = network.OnMessage](QObject *Sender, const QString &Frame) {
        if (Frame.startsWith(QStringLiteral("<TLG><DXCCMD>")))
            ++commands;
        relay(Sender, Frame);
    };
    Node.Received.clear();
    auto command = [](qint64 Number) { return "SH/DX " + QByteArray::number(Number); };
    auto frame = [&](qint64 Number) { return "<TLG><DXCCMD>" + command(Number) + "</DXCCMD></TLG>"; };
    // All of it is taken once a chat line sent after it is. The line goes again while the
    // second's budget may have dropped it, twice a second, so that the copies spend little.
    auto drained = [&](const QByteArray &Marker) {
        QElapsedTimer since;
        return QTest::qWaitFor(
            [&] {
                if (!since.isValid() || since.elapsed() >= 500) {
                    SendRaw(Marker);
                    since.start();
                }
                return Nodes[0].Events.Chats.contains(QString::fromLatin1(Marker));
            },
            20000);
    };

    // 10,000 commands a second for 3 s: the first ones the link holder takes go on. The
    // other stations' networks and the raw socket are closed: they would be on computers of
    // their own.
    Nodes[1].Network->Close();
    Nodes[2].Network->Close();
    Raw.close();
    qint64 longest = 0;
    {
        TFloodSender sender(Port, 10000, 3000, frame);
        longest = LongestGapWhile({&sender});
    }
    EXPECT_LT(longest, 200) << commands << " commands taken";
    ASSERT_TRUE(drained("flood over"));
    ASSERT_GT(commands, cap);
    EXPECT_EQ(A.Window.Session->DroppedRemoteCommands(), commands - cap);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Node.Received.count("\r\n") >= cap; }, 10000));
    const QList<QByteArray> lines = Node.Received.split('\n');
    ASSERT_EQ(lines.size(), cap + 1) << Node.Received.toStdString();
    for (int i = 0; i < cap; ++i)
        EXPECT_TRUE(lines[i].startsWith("SH/DX ") && lines[i].endsWith('\r')) << lines[i].toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Texts().isEmpty(); }, 10000));
    const QRegularExpression told(
        QStringLiteral("^DX cluster: (\\d+) commands from the station network dropped \\(more than %1 in %2 s\\)\\.$")
            .arg(cap)
            .arg(window / 1000));
    const QRegularExpressionMatch match = told.match(messages.Texts().first());
    ASSERT_TRUE(match.hasMatch()) << messages.Texts().first().toStdString();
    EXPECT_GT(match.captured(1).toLongLong(), 0);

    // Later commands go when the oldest of the last few is a window old, not before.
    struct Step {
        qint64 Advance;
        int Sent;
        int Reaching;
    } steps[] = {
        {window - 1, 1, 0},
        {1, cap + 2, cap},
        {window / 2, 1, 0},
        {window / 2, 1, 1},
    };
    qint64 number = 1000000;
    for (const Step &step : steps) {
        now += step.Advance;
        Node.Received.clear();
        const qint64 before = commands;
        for (int i = 0; i < step.Sent; ++i)
            SendRaw(frame(number++));
        ASSERT_TRUE(QTest::qWaitFor([&] { return commands == before + step.Sent; }, 10000));
        ASSERT_TRUE(drained("step over " + QByteArray::number(number)));
        QByteArray expected;
        for (qint64 n = number - step.Sent; n < number - step.Sent + step.Reaching; ++n)
            expected += command(n) + "\r\n";
        if (step.Reaching > 0) {
            ASSERT_TRUE(Node.WaitFor(expected));
        }
        EXPECT_EQ(Node.Received, expected) << step.Advance;
    }
}
