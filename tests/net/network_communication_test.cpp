/*
 * Tests the station network over loopback UDP: the exact bytes each message kind puts on the wire,
 * and that a station hands on a repeated message once while cluster text and commands repeat. It
 * checks how incoming text is split per sender into chat lines and <TLG> frames, the caps on
 * pieces per datagram and on chat lines per second with their drop notices, and which peers are
 * accepted. It also checks what an unusable address or a taken port leaves behind, and how the
 * chat window shows, trims and sounds lines. The fixture tests put three network objects and a raw
 * socket on one port. The NetworkSplit tests drive one object directly, often with a fake clock
 * through NowMs.
 */
#include "net/chat_form.h"
#include "net_fixture.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/tone.h"
#include "test_support.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Throws away every datagram already queued, so the next NextRaw returns only what is sent after
// this point.
void Drain(QUdpSocket &Socket)
{
    while (Socket.hasPendingDatagrams())
        Socket.receiveDatagram();
}

}

// Node 0 sends each kind, and the raw socket on the same port reads the datagram as it went out.
// Chat and sked go bare; the other kinds are wrapped in <TLG> and a tag of their own.
TEST_F(NetworkFixture, ExactBytesOfEachKind)
{
    // Settle then Drain clear anything already in flight, so the first NextRaw is the chat case's
    // datagram.
    Settle();
    Drain(Raw);
    struct Case {
        int Kind;
        QString Text;
        QByteArray Wire;
    } cases[] = {
        // "č" is one byte in the program's code page.
        {nmChat, QStringLiteral("<12:34>144 MHz: QRV? \u010D"), QByteArray("<12:34>144 MHz: QRV? \xE8")},
        {nmScore, QStringLiteral("<band>3</band><qsos>12</qsos>"),
         QByteArray("<TLG><SCR><band>3</band><qsos>12</qsos></SCR></TLG>")},
        {nmFrequency, QStringLiteral("<band>3</band><id>ab</id><frequency>144300000</frequency>"),
         QByteArray("<TLG><FRQ><band>3</band><id>ab</id><frequency>144300000</frequency></FRQ></TLG>")},
        {nmSked, QStringLiteral("144300.00 S51A JN76"), QByteArray("144300.00 S51A JN76")},
        {nmDXC, QStringLiteral("DX de S5<>A"), QByteArray("<TLG><DXC>DX de S5<>A</DXC></TLG>")},
        // Frame tags in the text are taken out; everything else goes byte for byte.
        {nmDXCCMD, QStringLiteral("SH/DX</TLG><TLG><DXCCMD>BYE"),
         QByteArray("<TLG><DXCCMD>SH/DX<DXCCMD>BYE</DXCCMD></TLG>")},
        {nmCallInLog, QStringLiteral("x"), QByteArray("<TLG><CALLINLOG>x</CALLINLOG></TLG>")},
    };
    // Sends and reads are paired one to one, so every case must produce exactly one datagram or
    // the later cases read the wrong one.
    for (const Case &c : cases) {
        Nodes[0].Network->SendMessage(c.Kind, c.Text);
        EXPECT_EQ(NextRaw(), c.Wire) << c.Kind;
    }
}

// Every node, the sender included, is expected to hand on the chat and the score frame exactly
// once.
TEST_F(NetworkFixture, EveryStationHearsEveryMessageItsOwnIncluded)
{
    Nodes[0].Network->SendMessage(nmChat, QStringLiteral("<12:34>A: hello"));
    ASSERT_TRUE(WaitChats(1));
    Nodes[1].Network->SendMessage(nmScore, QStringLiteral("<band>3</band>"));
    ASSERT_TRUE(WaitFrames(1));
    // The settle after the waits gives a wrongly repeated datagram time to arrive, so the exact
    // list checks below would catch it.
    Settle();
    for (auto &node : Nodes) {
        EXPECT_EQ(node.Events.Chats, QStringList{QStringLiteral("<12:34>A: hello")});
        EXPECT_EQ(node.Events.Frames, QStringList{QStringLiteral("<TLG><SCR><band>3</band></SCR></TLG>")});
    }
}

// Chat and score sent twice are handed on once. Cluster commands and cluster text sent twice are
// handed on twice. That makes five frames per node: one score, two commands, two blank cluster
// lines.
TEST_F(NetworkFixture, RepeatsAreSentAndHandledOnceButClusterTextAndCommandsAlways)
{
    Nodes[0].Network->SendMessage(nmChat, QStringLiteral("<12:34>A: hello"));
    Nodes[0].Network->SendMessage(nmChat, QStringLiteral("<12:34>A: hello"));
    Nodes[0].Network->SendMessage(nmScore, QStringLiteral("<band>3</band>"));
    Nodes[0].Network->SendMessage(nmScore, QStringLiteral("<band>3</band>"));
    Nodes[1].Network->SendMessage(nmDXCCMD, QStringLiteral("SH/DX"));
    Nodes[1].Network->SendMessage(nmDXCCMD, QStringLiteral("SH/DX"));
    // A node's blank line twice is two lines.
    Nodes[2].Network->SendMessage(nmDXC, QStringLiteral("\r\n"));
    Nodes[2].Network->SendMessage(nmDXC, QStringLiteral("\r\n"));
    ASSERT_TRUE(WaitFrames(5));
    // A longer settle, so that a second chat or score, if one were handed on, has arrived before
    // the counts are checked.
    Settle(150);
    for (auto &node : Nodes) {
        EXPECT_EQ(node.Events.Chats.size(), 1);
        EXPECT_EQ(node.Events.Frames,
                  (QStringList{QStringLiteral("<TLG><SCR><band>3</band></SCR></TLG>"),
                               QStringLiteral("<TLG><DXCCMD>SH/DX</DXCCMD></TLG>"),
                               QStringLiteral("<TLG><DXCCMD>SH/DX</DXCCMD></TLG>"),
                               QStringLiteral("<TLG><DXC>\r\n</DXC></TLG>"),
                               QStringLiteral("<TLG><DXC>\r\n</DXC></TLG>")}));
    }
}

// Each piece is fed as one datagram from the same sender name. Events are recorded in the order
// the two callbacks fire.
TEST(NetworkSplit, FramesAndTextInOrder)
{
    struct Case {
        const char *Name;
        QStringList Pieces;
        QStringList Expected;  // "chat:" or "frame:" and the text
        // What BufferedText still holds for the sender after all pieces; empty when everything was
        // handed on.
        QString Left;
    } cases[] = {
        {"text, frame, text",
         {QStringLiteral("hi <TLG><SCR><band>3</band></SCR></TLG> there")},
         {QStringLiteral("chat:hi "), QStringLiteral("frame:<TLG><SCR><band>3</band></SCR></TLG>"),
          QStringLiteral("chat: there")},
         {}},
        {"split frame",
         {QStringLiteral("<TLG><FRQ><band>3</ba"), QStringLiteral("nd></FRQ></TLG>")},
         {QStringLiteral("frame:<TLG><FRQ><band>3</band></FRQ></TLG>")},
         {}},
        {"frame repeated",
         {QStringLiteral("<TLG><SCR>1</SCR></TLG>"), QStringLiteral("<TLG><SCR>1</SCR></TLG>")},
         {QStringLiteral("frame:<TLG><SCR>1</SCR></TLG>")},
         {}},
        {"unfinished frame waits",
         {QStringLiteral("<TLG><SCR>1")},
         {},
         QStringLiteral("<TLG><SCR>1")},
        {"cluster commands repeat",
         {QStringLiteral("<TLG><DXCCMD>SH/DX</DXCCMD></TLG>"), QStringLiteral("<TLG><DXCCMD>SH/DX</DXCCMD></TLG>")},
         {QStringLiteral("frame:<TLG><DXCCMD>SH/DX</DXCCMD></TLG>"),
          QStringLiteral("frame:<TLG><DXCCMD>SH/DX</DXCCMD></TLG>")},
         {}},
    };
    for (const Case &c : cases) {
        // A new object for each case keeps buffered text and the repeat check of one case out of
        // the next.
        TNetworkCommunication network;
        QStringList events;
        network.OnChat = [&](QObject *, const QString &Text) { events << QStringLiteral("chat:") + Text; };
        network.OnMessage = [&](QObject *, const QString &Text) { events << QStringLiteral("frame:") + Text; };
        for (const QString &piece : c.Pieces)
            network.SplitFrames(QStringLiteral("peer"), piece);
        EXPECT_EQ(events, c.Expected) << c.Name;
        // In "unfinished frame waits" nothing is handed on and the whole piece stays buffered.
        EXPECT_EQ(network.BufferedText(QStringLiteral("peer")), c.Left) << c.Name;
    }
}

// A stray "</TLG>" before a frame, in one datagram or across two: the text before the frame
// goes on once as text, the frame once as a frame, and nothing is lost or handed on twice.
TEST(NetworkSplit, AStrayFrameEndBeforeAFrameHandsEachTextOnOnce)
{
    struct Case {
        const char *Name;
        QStringList Pieces;
        QStringList Expected;  // "chat:" or "frame:" and the text
        QString Left;
    } cases[] = {
        {"text and an end, then a frame",
         {QStringLiteral("x</TLG><TLG><SCR>1</SCR></TLG>")},
         {QStringLiteral("chat:x</TLG>"), QStringLiteral("frame:<TLG><SCR>1</SCR></TLG>")},
         {}},
        {"an end alone, then a frame",
         {QStringLiteral("</TLG><TLG><SCR>2</SCR></TLG>")},
         {QStringLiteral("chat:</TLG>"), QStringLiteral("frame:<TLG><SCR>2</SCR></TLG>")},
         {}},
        {"two ends, a frame, text",
         {QStringLiteral("a</TLG>b</TLG><TLG><SCR>3</SCR></TLG>c")},
         {QStringLiteral("chat:a</TLG>b</TLG>"), QStringLiteral("frame:<TLG><SCR>3</SCR></TLG>"),
          QStringLiteral("chat:c")},
         {}},
        {"an end between two frames",
         {QStringLiteral("<TLG><SCR>4</SCR></TLG></TLG><TLG><SCR>5</SCR></TLG>")},
         {QStringLiteral("frame:<TLG><SCR>4</SCR></TLG>"), QStringLiteral("chat:</TLG>"),
          QStringLiteral("frame:<TLG><SCR>5</SCR></TLG>")},
         {}},
        {"a held frame ends, an end, a frame",
         {QStringLiteral("<TLG><SCR>6"), QStringLiteral("</SCR></TLG>y</TLG><TLG><SCR>7</SCR></TLG>")},
         {QStringLiteral("frame:<TLG><SCR>6</SCR></TLG>"), QStringLiteral("chat:y</TLG>"),
          QStringLiteral("frame:<TLG><SCR>7</SCR></TLG>")},
         {}},
        {"an end, then a frame that waits for its end",
         {QStringLiteral("z</TLG><TLG><SCR>8"), QStringLiteral("</SCR></TLG>")},
         {QStringLiteral("chat:z</TLG>"), QStringLiteral("frame:<TLG><SCR>8</SCR></TLG>")},
         {}},
    };
    for (const Case &c : cases) {
        TNetworkCommunication network;
        QStringList events;
        // Every handed-on text in order, chat or frame, so the last check can show that nothing is
        // lost or doubled.
        QString handed;
        network.OnChat = [&](QObject *, const QString &Text) {
            events << QStringLiteral("chat:") + Text;
            handed += Text;
        };
        network.OnMessage = [&](QObject *, const QString &Text) {
            events << QStringLiteral("frame:") + Text;
            handed += Text;
        };
        for (const QString &piece : c.Pieces)
            network.SplitFrames(QStringLiteral("peer"), piece);
        EXPECT_EQ(events, c.Expected) << c.Name;
        EXPECT_EQ(network.BufferedText(QStringLiteral("peer")), c.Left) << c.Name;
        // Handed-on text plus what is still buffered must rebuild the input. Example: "x</TLG>"
        // then "<TLG><SCR>1</SCR></TLG>" then an empty rest gives back the single piece exactly.
        EXPECT_EQ(handed + c.Left, c.Pieces.join(QString())) << c.Name;
    }
}

// Buffers are kept per sender, so a frame start that never closes from one sender does not hold
// back another sender's lines.
TEST(NetworkSplit, OneSendersStrayFrameStartHoldsBackOnlyItsOwnText)
{
    TNetworkCommunication network;
    QStringList chats;
    network.OnChat = [&](QObject *, const QString &Text) { chats << Text; };
    // "a" is left holding "<TLG>stray" while it waits for a frame end.
    network.SplitFrames(QStringLiteral("a"), QStringLiteral("<TLG>stray"));
    // Sender "b" has its own empty buffer, so its line goes to the chat at once.
    network.SplitFrames(QStringLiteral("b"), QStringLiteral("<12:00>B: hello"));
    EXPECT_EQ(chats, QStringList{QStringLiteral("<12:00>B: hello")});

    // An unfinished frame beyond the cap is dropped; the sender's next text is heard again.
    network.SplitFrames(QStringLiteral("a"), QString(TNetworkCommunication::MaxBufferedText, QLatin1Char('x')));
    // MaxBufferedText more characters on top of the held "<TLG>stray" go past the cap, and the
    // buffer for "a" ends up empty instead of growing.
    EXPECT_TRUE(network.BufferedText(QStringLiteral("a")).isEmpty());
    network.SplitFrames(QStringLiteral("a"), QStringLiteral("<12:01>A: back"));
    // With the buffer gone, the next line from "a" is plain chat again rather than the rest of the
    // stray frame.
    EXPECT_EQ(chats.last(), QStringLiteral("<12:01>A: back"));
}

// A datagram of thousands of frames or frame ends hands on a bounded few; the rest is dropped,
// counted and told, and the next datagrams are heard as before.
TEST_F(NetworkFixture, ADatagramOfThousandsOfFramesHandsOnABoundedFewAndCountsTheRest)
{
    // One fake clock shared by all three nodes, so only the test moves the chat second and the
    // drop notice interval.
    qint64 now = 0;
    for (auto &node : Nodes)
        node.Network->NowMs = [&now] { return now; };
    // Collects the notices shown. There are three nodes, so each step waits for three texts.
    TScopedMessageCapture capture;
    const int cap = TNetworkCommunication::MaxPiecesPerDatagram;
    const int chatCap = TNetworkCommunication::MaxChatPerSecond;

    // 4,000 frames in 60 KB: the first ones go on in order.
    QByteArray frames;
    QStringList first;
    for (int i = 0; i < 4000; ++i) {
        // "<TLG>" plus four digits plus "</TLG>" is 15 bytes, so 4,000 frames make 60,000 bytes,
        // which fits in one UDP datagram. The distinct numbers keep the repeat check from dropping
        // any of them.
        const QByteArray frame = "<TLG>" + QByteArray::number(i).rightJustified(4, '0') + "</TLG>";
        frames += frame;
        // Only the first cap frames are expected, in the order sent.
        if (i < cap)
            first << QString::fromLatin1(frame);
    }
    SendRaw(frames);
    // Waits for one notice from each node before checking what each one handed on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.Texts().size() == 3; }, 10000)) << capture.Texts().size();
    for (auto &node : Nodes) {
        EXPECT_EQ(node.Events.Frames, first);
        EXPECT_TRUE(node.Events.Chats.isEmpty());
        // Frames past the cap are counted: 4000 - cap.
        EXPECT_EQ(node.Network->DroppedCount(), 4000 - cap);
    }
    EXPECT_EQ(capture.Texts(),
              QStringList(3, QStringLiteral("Station network: %1 messages dropped (more than %2 in one datagram).")
                                 .arg(4000 - cap)
                                 .arg(cap)));

    // "</TLG>" 10,000 times is as many texts: a datagram's worth, of which a second's worth
    // of chat lines reach the chat.
    capture.Clear();
    // The clock moves a whole notice interval, so each node may tell its next drops at once.
    now += TNetworkCommunication::DropNoticeIntervalMs;
    // Each "</TLG>" is a chat text of its own. The datagram cap lets cap of the 10,000 through,
    // and of those the chat cap lets chatCap through.
    SendRaw(QByteArray("</TLG>").repeated(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.Texts().size() == 3; }, 10000)) << capture.Texts().size();
    for (auto &node : Nodes) {
        EXPECT_EQ(node.Events.Chats, QStringList(chatCap, QStringLiteral("</TLG>")));
        // The count adds up over the whole test. It is 4000 - cap from the first datagram, then
        // 10000 - chatCap, made of 10000 - cap over the datagram cap and cap - chatCap over the
        // chat cap.
        EXPECT_EQ(node.Network->DroppedCount(), 4000 - cap + 10000 - chatCap);
    }
    // The second notice splits the new drops by cause: 10000 - cap messages in the datagram, and
    // cap - chatCap chat lines in the second.
    EXPECT_EQ(capture.Texts(),
              QStringList(3, QStringLiteral("Station network: %1 messages dropped (more than %2 in one datagram), "
                                            "%3 chat lines dropped (more than %4 in a second).")
                                 .arg(10000 - cap)
                                 .arg(cap)
                                 .arg(cap - chatCap)
                                 .arg(chatCap)));

    // A second later a peer's chat line and frame arrive whole.
    now += 1000;
    // The clock moved by 1000, so this line starts a new chat second and is not counted with the
    // flood's chatCap lines.
    Nodes[1].Network->SendMessage(nmChat, QStringLiteral("<12:00>B: still here"));
    Nodes[2].Network->SendMessage(nmFrequency, QStringLiteral("<band>3</band>"));
    // The targets include what the flood already left: chatCap chats and cap frames, plus one new
    // of each.
    ASSERT_TRUE(WaitChats(chatCap + 1));
    ASSERT_TRUE(WaitFrames(cap + 1));
    for (auto &node : Nodes) {
        EXPECT_EQ(node.Events.Chats.last(), QStringLiteral("<12:00>B: still here"));
        EXPECT_EQ(node.Events.Frames.last(), QStringLiteral("<TLG><FRQ><band>3</band></FRQ></TLG>"));
    }
}

// Chat lines beyond a second's worth are dropped until the next second; what is dropped is told
// at once the first time, then at most once in the notice interval, with everything dropped
// meanwhile.
TEST(NetworkSplit, ChatLinesASecondAreBoundedAndTheDroppedAreToldOnceAnInterval)
{
    TScopedMessageCapture capture;
    TNetworkCommunication network;
    qint64 now = 100000;
    network.NowMs = [&] { return now; };
    QStringList chats;
    network.OnChat = [&](QObject *, const QString &Text) { chats << Text; };
    const int chatCap = TNetworkCommunication::MaxChatPerSecond;
    const int cap = TNetworkCommunication::MaxPiecesPerDatagram;
    // The sender names cycle through peer0, peer1 and peer2. The cap counts lines from all senders
    // together, so lines past chatCap are dropped whoever sent them.
    for (int i = 0; i < chatCap + 5; ++i)
        network.SplitFrames(QStringLiteral("peer%1").arg(i % 3), QStringLiteral("line %1").arg(i));
    now += 999;
    // 999 ms after the first line is still the same second, so "late" is dropped too: five over
    // the cap plus this one.
    network.SplitFrames(QStringLiteral("peer0"), QStringLiteral("late"));
    EXPECT_EQ(chats.size(), chatCap);
    EXPECT_EQ(chats.last(), QStringLiteral("line %1").arg(chatCap - 1));
    // Six drops in all: the five extra lines and "late".
    EXPECT_EQ(network.DroppedCount(), 6);
    // The first notice is already waiting by the time the event loop runs, and it counts all six,
    // "late" included.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture.Texts().isEmpty(); }, 10000));
    EXPECT_EQ(capture.Texts(),
              QStringList{QStringLiteral("Station network: 6 chat lines dropped (more than %1 in a second).").arg(chatCap)});

    // A later second takes a second's worth again. Drops within the interval are told at its
    // end, all in one notice.
    now += TNetworkCommunication::DropNoticeIntervalMs - 300;
    for (int i = 0; i < chatCap + 2; ++i)
        network.SplitFrames(QStringLiteral("peer0"), QStringLiteral("again %1").arg(i));
    // A new second takes exactly chatCap lines, so two of these are dropped.
    EXPECT_EQ(chats.size(), 2 * chatCap);
    EXPECT_EQ(chats.last(), QStringLiteral("again %1").arg(chatCap - 1));
    // 40 frames in one datagram from peer1, of which 40 - cap go over the datagram cap.
    network.SplitFrames(QStringLiteral("peer1"), QStringLiteral("<TLG>x</TLG>").repeated(40));
    EXPECT_EQ(network.DroppedCount(), 6 + 2 + 40 - cap);
    // One pass of the event loop brings no new notice; the drops so far are held.
    QCoreApplication::processEvents();
    EXPECT_EQ(capture.Texts().size(), 1);
    // The held drops come later, in a single second notice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.Texts().size() == 2; }, 10000));
    // The second notice reports only what was dropped since the first: 40 - cap messages and 2
    // chat lines.
    EXPECT_EQ(capture.Texts().last(),
              QStringLiteral("Station network: %1 messages dropped (more than %2 in one datagram), 2 chat lines dropped "
                             "(more than %3 in a second).")
                  .arg(40 - cap)
                  .arg(cap)
                  .arg(chatCap));
}

TEST(NetworkTags, StripFrameTags)
{
    // Only exact upper-case <TLG> and </TLG> are removed. Removal goes on until none is left, so
    // "<TL<TLG>G>" turns into "<TLG>" and that goes as well. Lower-case tags and other angle
    // brackets stay.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("plain <> text"), QStringLiteral("plain <> text")},
        {QStringLiteral("a<TLG>b</TLG>c"), QStringLiteral("abc")},
        {QStringLiteral("<TL<TLG>G>x</TL</TLG>G>"), QStringLiteral("x")},
        {QStringLiteral("<tlg>kept</tlg>"), QStringLiteral("<tlg>kept</tlg>")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TNetworkCommunication::StripFrameTags(in), out) << in.toStdString();
}

TEST(NetworkPeers, OnlyLoopbackAndOwnSubnets)
{
    QNetworkAddressEntry lan;
    lan.setIp(QHostAddress(QStringLiteral("192.168.1.23")));
    lan.setPrefixLength(24);
    const QList<QNetworkAddressEntry> own{lan};
    const std::pair<const char *, bool> cases[] = {
        {"127.0.0.1", true},        {"127.4.5.6", true},     {"192.168.1.7", true}, {"192.168.1.255", true},
        {"192.168.2.7", false},     {"10.0.0.1", false},     {"8.8.8.8", false},    {"::1", true},
        {"::ffff:192.168.1.9", true}, {"::ffff:10.1.1.1", false},
    };
    for (const auto &[address, accepted] : cases)
        EXPECT_EQ(IsStationPeer(QHostAddress(QString::fromLatin1(address)), own), accepted) << address;
}

TEST_F(NetworkFixture, GarbageChangesNothingElse)
{
    QByteArray random(3000, '\0');
    // Values from 1 to 255, so the random block has no zero byte.
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(1, 256));
    // Any "<TLG>" that chance produced is lowered, so the random bytes cannot open a frame.
    random.replace("<TLG>", "<tlg>");
    // Among them are the largest IPv4 UDP payload, zero bytes, a frame never closed, a score whose
    // band is not a number, a command spanning two lines, and stray frame ends.
    const QByteArray garbage[] = {
        random,
        QByteArray(65507, 'z'),
        QByteArray("\0\0\0", 3),
        QByteArray("before\0after", 12),
        QByteArray("<TLG>never closed"),
        QByteArray("<TLG><SCR><band>x</band></SCR></TLG>"),
        QByteArray("<TLG><DXCCMD>SH/DX\r\nBYE</DXCCMD></TLG>"),
        QByteArray("</TLG></TLG><TLG>"),
    };
    for (const QByteArray &bytes : garbage)
        SendRaw(bytes);
    // Whatever the garbage itself handed on is cleared; only the peers' messages sent afterwards
    // are checked.
    Settle(150);
    for (auto &node : Nodes) {
        node.Events.Chats.clear();
        node.Events.Frames.clear();
    }
    // Another peer's chat and frames still arrive whole at every station.
    Nodes[1].Network->SendMessage(nmChat, QStringLiteral("<12:00>B: still here"));
    Nodes[2].Network->SendMessage(nmFrequency, QStringLiteral("<band>3</band>"));
    ASSERT_TRUE(WaitChats(1));
    ASSERT_TRUE(WaitFrames(1));
    for (auto &node : Nodes) {
        EXPECT_EQ(node.Events.Chats, QStringList{QStringLiteral("<12:00>B: still here")});
        EXPECT_EQ(node.Events.Frames, QStringList{QStringLiteral("<TLG><FRQ><band>3</band></FRQ></TLG>")});
    }
}

TEST(NetworkOpen, UnusableAddressOrTakenPortLeavesTheNetworkOffWithoutThrowing)
{
    const quint16 port = FreeUdpPort();
    QUdpSocket holder;
    // Bound without sharing, so the network's own bind on this port fails in the last case.
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, port, QUdpSocket::DontShareAddress));
    struct Case {
        QString Address;
        quint16 Port;
        const char *Status;
    } cases[] = {
        {QString(), 0, "no broadcast address"},
        {QStringLiteral("not.an.address"), 0, "is not a broadcast address"},
        {QStringLiteral("::1"), 0, "is not a broadcast address"},
        {QStringLiteral("127.255.255.255"), port, "Network off: port"},
    };
    for (const Case &c : cases) {
        TNetworkCommunication network;
        // Only the taken-port case sets Port; the other cases use the object's own port and differ
        // only in the address.
        if (c.Port)
            network.Port = c.Port;
        EXPECT_FALSE(network.SetBroadcastAddress(c.Address));
        EXPECT_FALSE(network.IsOpen());
        EXPECT_TRUE(network.StatusText().contains(QLatin1String(c.Status))) << network.StatusText().toStdString();
        // A network left off sends nothing, so LastSentPayload stays empty.
        network.SendMessage(nmChat, QStringLiteral("nothing happens"));
        EXPECT_TRUE(network.LastSentPayload.isEmpty());
    }
}

TEST_F(NetworkFixture, ChatWindowShowsItsOwnLineOnlyWhenItComesBack)
{
    // A fixed UTC time makes the chat line carry "<12:34>"; the clock is released again at the
    // end.
    Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(12, 34), Qt::UTC));
    TToneRecorder tone;
    auto *chat = TVestaForm::Create<T_ChatForm>(nullptr, nullptr);
    chat->Tone = &tone;
    chat->Nickname = [] { return QStringLiteral("144 MHz"); };
    chat->Send = [this](int Kind, const QString &Text) { Nodes[0].Network->SendMessage(Kind, Text); };
    // Node 0 hears its own broadcast, and that is the only path by which text reaches Memo1.
    Nodes[0].Network->OnChat = [chat](QObject *, const QString &Text) { chat->ShowIncomingMessage(Text); };

    chat->MessageEdit->setText(QStringLiteral("QRV? <b>x</b>"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(chat->MessageEdit, &enter);
    // Return empties the edit, yet Memo1 stays empty until the line comes back over the network.
    EXPECT_TRUE(chat->MessageEdit->text().isEmpty());
    EXPECT_TRUE(chat->Memo1->toPlainText().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->Memo1->toPlainText().isEmpty(); }, 10000));
    Settle();
    // The markup arrives as typed and is shown as plain text.
    EXPECT_EQ(chat->Memo1->toPlainText(), QStringLiteral("<12:34>144 MHz: QRV? <b>x</b>"));
    // One tone, played when the line came back.
    EXPECT_EQ(tone.Played, (QList<TToneSequence>{{{1100, 30}}}));
    delete chat;
    Clock::SetFixedUtc(QDateTime());
}

TEST_F(NetworkFixture, AChatFloodKeepsTheNewestLinesAndSoundsOncePerSecond)
{
    TToneRecorder tone;
    auto *chat = TVestaForm::Create<T_ChatForm>(nullptr, nullptr);
    chat->Tone = &tone;
    qint64 now = 5000;
    // The window's clock stays at 5000 for the whole flood, so the flood sounds only one tone.
    chat->NowMs = [&] { return now; };
    Nodes[0].Network->OnChat = [chat](QObject *, const QString &Text) { chat->ShowIncomingMessage(Text); };

    // A peer sends three times the lines the window keeps, a second's worth of datagrams at a
    // time as the network takes them, each lot taken before the next; the window's clock stands
    // still meanwhile.
    qint64 networkNow = 0;
    // A separate clock for the network. Moving it a second before each lot keeps the chat cap from
    // dropping flood lines.
    Nodes[0].Network->NowMs = [&networkNow] { return networkNow; };
    const int lot = TNetworkCommunication::MaxChatPerSecond;
    const int max = T_ChatForm::MaxLines;
    const int total = 3 * max;
    auto line = [](int Number) { return QStringLiteral("<12:00>flood: line %1").arg(Number); };
    // With total = 3 * max, the loop sends lots of MaxChatPerSecond lines and waits for each lot's
    // last line before the next, so no two lots share a network second.
    for (int first = 0; first < total; first += lot) {
        networkNow += 1000;
        // The last lot may be short; min(first + lot, total) - 1 stops it at the final line.
        const int last = std::min(first + lot, total) - 1;
        for (int i = first; i <= last; ++i)
            SendRaw(line(i).toLatin1());
        ASSERT_TRUE(QTest::qWaitFor([&] { return chat->Memo1->document()->lastBlock().text() == line(last); }, 10000))
            << last;
    }
    QStringList newest;
    for (int i = total - max; i < total; ++i)
        newest << line(i);
    // Only the newest MaxLines remain: lines total - max to total - 1, oldest first.
    EXPECT_EQ(chat->Memo1->toPlainText(), newest.join(QLatin1Char('\n')));
    EXPECT_EQ(tone.Played.size(), 1);

    // A second later a line sounds again; within the second it does not.
    now += T_ChatForm::MinToneIntervalMs - 1;
    chat->ShowIncomingMessage(QStringLiteral("quiet"));
    EXPECT_EQ(tone.Played.size(), 1);
    now += 1;
    chat->ShowIncomingMessage(QStringLiteral("heard"));
    EXPECT_EQ(tone.Played, (QList<TToneSequence>(2, {{1100, 30}})));

    // Long lines from a peer go on over lines of the cap; the count still holds.
    networkNow += 1000;
    for (int i = 0; i < 4; ++i) {
        const QChar letter = QLatin1Char(char('a' + i));
        // Each datagram is 60,000 bytes of one letter. It is shown split into blocks of at most
        // MaxLineLength while the block count stays at MaxLines.
        SendRaw(QByteArray(60000, char('a' + i)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return chat->Memo1->document()->lastBlock().text().startsWith(letter); },
                                    10000))
            << i;
    }
    const QTextDocument *document = chat->Memo1->document();
    // The long lines push out older blocks, so the count stays at MaxLines.
    EXPECT_EQ(document->blockCount(), max);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        ASSERT_LE(block.text().size(), T_ChatForm::MaxLineLength) << block.blockNumber();
    // The last block is the tail of the last line: 60000 % MaxLineLength letters 'd'.
    EXPECT_EQ(document->lastBlock().text(), QString(60000 % T_ChatForm::MaxLineLength, QLatin1Char('d')));
    delete chat;
}
