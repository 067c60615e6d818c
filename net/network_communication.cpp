/*
 * Carries the station network over UDP. SetBroadcastAddress binds the shared port and must succeed
 * before SendMessage writes anything, and Close undoes it and clears all held state. Datagrams are
 * read in short turns, started by readyRead or by a zero-interval timer. Each datagram is checked
 * against loopback and the computer's subnets, cut at its first zero byte and split per sender
 * into frames and plain text; an unfinished frame is held until its rest arrives. Pieces wait in
 * FPending and go to OnMessage or OnChat in arrival order under per-turn and per-second caps, and
 * whatever a cap drops is counted and reported in one delayed notice.
 */
#include "net/network_communication.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <chrono>

namespace {

const QString FrameStart = QStringLiteral("<TLG>");
const QString FrameEnd = QStringLiteral("</TLG>");

// Kinds without a tag (chat, sked and any unknown number) get an empty string, which WrapMessage
// takes as the sign to send the text unframed.
QString TagOf(int Kind)
{
    switch (Kind) {
    case nmDXC:
        return QStringLiteral("DXC");
    case nmDXCCMD:
        return QStringLiteral("DXCCMD");
    case nmScore:
        return QStringLiteral("SCR");
    case nmFrequency:
        return QStringLiteral("FRQ");
    case nmCallInLog:
        return QStringLiteral("CALLINLOG");
    default:
        return QString();
    }
}

QList<QNetworkAddressEntry> LiveAddresses()
{
    QList<QNetworkAddressEntry> entries;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces)
        if (networkInterface.flags().testFlag(QNetworkInterface::IsUp))
            entries += networkInterface.addressEntries();
    return entries;
}

}

bool IsStationPeer(const QHostAddress &Address, const QList<QNetworkAddressEntry> &Entries)
{
    bool isV4 = false;
    const quint32 v4 = Address.toIPv4Address(&isV4);
    const QHostAddress address = isV4 ? QHostAddress(v4) : Address;
    if (address.isLoopback())
        return true;
    for (const QNetworkAddressEntry &entry : Entries) {
        if (entry.ip().isNull() || entry.prefixLength() < 0)
            continue;
        if (address.isInSubnet(entry.ip(), entry.prefixLength()))
            return true;
    }
    return false;
}

TNetworkCommunication::TNetworkCommunication(QObject *Parent) : QObject(Parent)
{
    FSocket = new QUdpSocket(this);
    // Every exception is swallowed here, but the scope guard inside ReceiveDatagrams has already
    // queued the next turn.
    const auto receive = [this] {
        try {
            ReceiveDatagrams();
        } catch (...) {
            // Nothing a peer sends may escape into the event loop.
        }
    };
    // The next turn comes after the events that wait; a queued turn serves a readyRead too.
    FTurnTimer = new QTimer(this);
    FTurnTimer->setSingleShot(true);
    FTurnTimer->setInterval(0);
    connect(FTurnTimer, &QTimer::timeout, this, receive);
    connect(FSocket, &QUdpSocket::readyRead, this, [this, receive] {
        if (!FTurnTimer->isActive())
            receive();
    });
    FNoticeTimer = new QTimer(this);
    FNoticeTimer->setSingleShot(true);
    connect(FNoticeTimer, &QTimer::timeout, this, [this] {
        try {
            TellDropped();
        } catch (...) {
        }
    });
    FBufferTimer = new QTimer(this);
    FBufferTimer->setSingleShot(true);
    // The handler rearms it while any buffer remains, so held text is checked every
    // BufferLifetimeMs and the timer stops once nothing is held.
    FBufferTimer->setInterval(BufferLifetimeMs);
    connect(FBufferTimer, &QTimer::timeout, this, [this] {
        DropStaleBuffers();
        if (!FBuffers.isEmpty())
            FBufferTimer->start();
    });
}

qint64 TNetworkCommunication::Now() const
{
    if (NowMs)
        return NowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TNetworkCommunication::DropBuffer(const QString &SenderKey)
{
    // take gives an empty THeldText for an absent key, so dropping a sender with nothing held
    // subtracts 0 and FBufferedTotal stays the sum of held sizes.
    FBufferedTotal -= FBuffers.take(SenderKey).Text.size();
}

void TNetworkCommunication::DropStaleBuffers()
{
    const qint64 now = Now();
    QStringList stale;
    // Keys are collected first, since removing while iterating would break the iterator. Since
    // marks when waiting began: held since 1000, at 6000 it is 5000 ms old and dropped even if
    // more text came meanwhile.
    for (auto it = FBuffers.cbegin(); it != FBuffers.cend(); ++it)
        if (now - it->Since >= BufferLifetimeMs)
            stale << it.key();
    for (const QString &key : stale)
        DropBuffer(key);
}

TNetworkCommunication::~TNetworkCommunication() = default;

bool TNetworkCommunication::IsOpen() const
{
    return FSocket->state() == QAbstractSocket::BoundState && !FAddress.isNull();
}

void TNetworkCommunication::Close()
{
    FSocket->close();
    FAddress = QHostAddress();
    FBuffers.clear();
    FBufferedTotal = 0;
    FBufferTimer->stop();
    FPending.clear();
    FTurnTimer->stop();
    // Drops counted while pieces were pending are reported now, because the turn that would report
    // them will not come.
    if (FTurnDrops[0] > 0 || FTurnDrops[1] > 0 || FTurnDrops[2] > 0)
        Dropped(FTurnDrops[0], FTurnDrops[1], FTurnDrops[2]);
    FTurnDrops = {};
    FStatus = QStringLiteral("Network off");
}

bool TNetworkCommunication::SetBroadcastAddress(const QString &Address)
{
    Close();
    QHostAddress address;
    // Closing first means any failure below leaves the network off. Only IPv4 is accepted because
    // the socket binds AnyIPv4.
    if (!address.setAddress(Address.trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        FStatus = Address.trimmed().isEmpty()
                      ? QStringLiteral("Network off: no broadcast address set")
                      : QStringLiteral("Network off: \"%1\" is not a broadcast address").arg(Address.trimmed());
        return false;
    }
    // ShareAddress with ReuseAddressHint lets other programs on the computer bind the same port. A
    // failed bind closes the socket again so IsOpen stays false.
    if (!FSocket->bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        FStatus = QStringLiteral("Network off: port %1: %2").arg(Port).arg(FSocket->errorString());
        FSocket->close();
        return false;
    }
    FAddress = address;
    FStatus = QStringLiteral("Network on %1:%2").arg(address.toString()).arg(Port);
    return true;
}

QString TNetworkCommunication::StripFrameTags(const QString &Text)
{
    QString text = Text;
    // Repeat until a pass removes nothing: "<TL<TLG>G>" leaves "<TLG>" after one pass, which the
    // next removes; each continuing pass shrinks the text, so the loop ends.
    for (;;) {
        const qsizetype before = text.size();
        text.remove(FrameStart);
        text.remove(FrameEnd);
        if (text.size() == before)
            return text;
    }
}

QString TNetworkCommunication::WrapMessage(int Kind, const QString &Text)
{
    const QString tag = TagOf(Kind);
    if (tag.isEmpty())
        return Text;
    return FrameStart + QLatin1Char('<') + tag + QLatin1Char('>') + Text + QStringLiteral("</") + tag +
           QLatin1Char('>') + FrameEnd;
}

void TNetworkCommunication::SendMessage(int Kind, const QString &Text)
{
    if (!IsOpen())
        return;
    const QString text = StripFrameTags(Text);
    const bool always = Kind == nmDXC || Kind == nmDXCCMD;
    if (!always && (text == LastSentPayload || text == LastReceivedFrame))
        return;
    LastSentPayload = text;
    const QByteArray datagram = EncodeText(WrapMessage(Kind, text));
    FSocket->writeDatagram(datagram, FAddress, Port);
}

void TNetworkCommunication::ReceiveDatagrams()
{
    if (FInTurn)
        return;  // a handler's own event loop: the turn under way goes on afterwards
    FInTurn = true;
    QElapsedTimer turn;
    turn.start();
    // The own addresses are looked up only for a sender that is not on loopback, once a turn.
    bool haveOwn = false;
    QList<QNetworkAddressEntry> own;
    int read = 0, handed = 0;
    // References into FTurnDrops, so counts carry from turn to turn while FPending holds pieces
    // and are reported together once it drains.
    qint64 &overCap = FTurnDrops[0], &chatsOverCap = FTurnDrops[1], &unopened = FTurnDrops[2];
    // However the turn ends (a handler may throw), the next turn is queued while work is left.
    // What was dropped is counted once the datagram at hand is done, so that one notice tells
    // all of it.
    const auto finish = qScopeGuard([&] {
        FInTurn = false;
        if (FPending.isEmpty() && (overCap > 0 || chatsOverCap > 0 || unopened > 0)) {
            Dropped(overCap, chatsOverCap, unopened);
            overCap = chatsOverCap = unopened = 0;
        }
        // A further turn is queued while pieces wait or datagrams remain, spreading a burst over
        // several event loop passes.
        if (!FPending.isEmpty() || (IsOpen() && FSocket->hasPendingDatagrams()))
            FTurnTimer->start();
    });
    for (;;) {
        // Pieces already split go out before any new datagram is read, keeping arrival order
        // across turns.
        if (!FPending.isEmpty()) {
            if (handed >= MaxPiecesPerTurn || turn.elapsed() >= TurnMs)
                break;
            HandOn(FPending.takeFirst(), chatsOverCap);
            ++handed;
            continue;
        }
        if (read >= MaxDatagramsPerTurn || turn.elapsed() >= TurnMs || !FSocket->hasPendingDatagrams())
            break;
        ++read;
        const qint64 now = Now();
        // A zero count or a window 1000 ms old opens a new second at now: opened at 10000, a
        // datagram at 11000 resets the count, one at 10999 adds to it.
        if (FMessagesInSecond == 0 || now - FSecond >= 1000) {
            FSecond = now;
            FMessagesInSecond = 0;
        }
        if (FMessagesInSecond >= MaxMessagesPerSecond) {
            // Reading with no buffer discards the datagram's bytes without decoding them or
            // checking the sender.
            FSocket->readDatagram(nullptr, 0);
            ++unopened;
            continue;
        }
        const QNetworkDatagram datagram = FSocket->receiveDatagram(65536);
        if (!datagram.isValid())
            continue;
        const QHostAddress sender = datagram.senderAddress();
        // With no entries IsStationPeer is true only for loopback, so interfaces are fetched only
        // for a non-loopback sender and at most once a turn.
        if (!haveOwn && !IsStationPeer(sender, {})) {
            own = OwnAddresses ? OwnAddresses() : LiveAddresses();
            haveOwn = true;
        }
        if (!IsStationPeer(sender, own))
            continue;
        QByteArray bytes = datagram.data();
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        if (bytes.isEmpty())
            continue;
        // Address plus port keeps apart the unfinished frames of two programs on one computer.
        const QString key = sender.toString() + QLatin1Char(':') + QString::number(datagram.senderPort());
        const QList<TPiece> pieces = Split(key, DecodeText(bytes), overCap);
        // A datagram counts one per piece but at least one, so text that only went into a buffer
        // still uses a slot; the check runs before adding, so the cap can be overshot.
        FMessagesInSecond += std::max<int>(1, int(pieces.size()));
        FPending += pieces;
    }
}

void TNetworkCommunication::SplitFrames(const QString &SenderKey, const QString &Text)
{
    // Splits and hands on at once, without turn limits or the datagram cap; drops are reported
    // immediately.
    qint64 overCap = 0, chatsOverCap = 0;
    const QList<TPiece> pieces = Split(SenderKey, Text, overCap);
    for (const TPiece &piece : pieces)
        HandOn(piece, chatsOverCap);
    if (overCap > 0 || chatsOverCap > 0)
        Dropped(overCap, chatsOverCap);
}

QList<TNetworkCommunication::TPiece> TNetworkCommunication::Split(const QString &SenderKey, const QString &Text,
                                                                    qint64 &OverCap)
{
    DropStaleBuffers();
    const qint64 now = Now();
    const THeldText held = FBuffers.value(SenderKey);
    DropBuffer(SenderKey);
    const QString buffer = held.Text + Text;
    // One pass: the next "<TLG>" and "</TLG>" at or after the place reached are looked for
    // only when the place has passed them.
    QList<TPiece> out;  // in arrival order
    // Pieces past the cap are only counted, but the scan still moves past them, so they are
    // consumed, not held.
    const auto take = [&](bool IsFrame, qsizetype From, qsizetype To) {
        if (out.size() < MaxPiecesPerDatagram)
            out.append({IsFrame, buffer.mid(From, To - From)});
        else
            ++OverCap;
    };
    qsizetype at = 0;
    qsizetype start = buffer.indexOf(FrameStart);
    qsizetype end = buffer.indexOf(FrameEnd);
    while (end >= 0) {
        if (start < 0) {
            // "</TLG>" without a "<TLG>" before it: all of it is text.
            take(false, at, end + FrameEnd.size());
            at = end + FrameEnd.size();
            end = buffer.indexOf(FrameEnd, at);
            continue;
        }
        if (start > at) {
            take(false, at, start);
            at = start;
        }
        // In "</TLG>x<TLG>a</TLG>" the first "</TLG>" fell inside the text just taken, so the end
        // is searched again from the frame start.
        if (end < at)
            end = buffer.indexOf(FrameEnd, at);
        if (end < 0)
            break;
        // A second "<TLG>" before the end opens no new frame: "<TLG>a<TLG>b</TLG>" goes out as one
        // frame.
        take(true, at, end + FrameEnd.size());
        at = end + FrameEnd.size();
        start = buffer.indexOf(FrameStart, at);
        end = buffer.indexOf(FrameEnd, at);
    }
    QString rest = buffer.mid(at);
    // With no "<TLG>" left the rest is chat; with one pending, everything from the place reached,
    // including text before that start, is held.
    if (!rest.isEmpty() && start < 0) {
        take(false, at, buffer.size());
        rest.clear();
    }
    // An oversized rest is discarded whole and is not counted as dropped.
    if (rest.size() > MaxBufferedText)
        rest.clear();
    if (!rest.isEmpty()) {
        // A rest left after a frame or text went on is a new frame that starts waiting now.
        const bool sameFrame = !held.Text.isEmpty() && at == 0;
        FBufferedTotal += rest.size();
        FBuffers.insert(SenderKey, sameFrame ? THeldText{rest, held.Since, held.Order}
                                             : THeldText{rest, now, ++FHeldCount});
        // The lowest Order goes first, which can be the rest just inserted when it kept an old
        // order.
        while (FBufferedTotal > MaxBufferedTotal || FBuffers.size() > MaxBufferedSenders) {
            auto oldest = FBuffers.cbegin();
            for (auto it = FBuffers.cbegin(); it != FBuffers.cend(); ++it)
                if (it->Order < oldest->Order)
                    oldest = it;
            DropBuffer(oldest.key());
        }
        if (!FBufferTimer->isActive())
            FBufferTimer->start();
    }
    return out;
}

void TNetworkCommunication::HandOn(const TPiece &Piece, qint64 &ChatsOverCap)
{
    const QString &text = Piece.Text;
    if (!Piece.IsFrame) {
        const qint64 now = Now();
        // One window for all senders, opened like the datagram window; the 21st line in a second
        // is counted, not handed on.
        if (FChatsInSecond == 0 || now - FChatSecond >= 1000) {
            FChatSecond = now;
            FChatsInSecond = 0;
        }
        if (FChatsInSecond >= MaxChatPerSecond) {
            ++ChatsOverCap;
            return;
        }
        ++FChatsInSecond;
        if (OnChat)
            OnChat(this, text);
        return;
    }
    // Cluster text and commands are never taken for repeats: a node may send the same lines
    // again, and a second SH/DX is a new request.
    const bool cluster = text.startsWith(FrameStart + QStringLiteral("<DXC>")) ||
                         text.startsWith(FrameStart + QStringLiteral("<DXCCMD>"));
    if (!cluster && (text == LastSentPayload || text == LastReceivedFrame))
        return;
    LastReceivedFrame = text;
    if (OnMessage)
        OnMessage(this, text);
}

void TNetworkCommunication::Dropped(qint64 OfDatagrams, qint64 Chats, qint64 Datagrams)
{
    FDroppedCount += OfDatagrams + Chats;
    FDroppedDatagrams += Datagrams;
    FUntoldOfDatagrams += OfDatagrams;
    FUntoldChats += Chats;
    FUntoldDatagrams += Datagrams;
    if (FNoticeTimer->isActive())
        return;
    // Told after the datagrams at hand, and at most once in DropNoticeIntervalMs.
    const qint64 wait = FNoticeTold ? FLastNoticeMs + DropNoticeIntervalMs - Now() : 0;
    FNoticeTimer->start(int(std::clamp<qint64>(wait, 0, DropNoticeIntervalMs)));
}

void TNetworkCommunication::TellDropped()
{
    QStringList parts;
    if (FUntoldOfDatagrams > 0)
        parts << QStringLiteral("%1 messages dropped (more than %2 in one datagram)")
                     .arg(FUntoldOfDatagrams)
                     .arg(MaxPiecesPerDatagram);
    if (FUntoldChats > 0)
        parts << QStringLiteral("%1 chat lines dropped (more than %2 in a second)").arg(FUntoldChats).arg(MaxChatPerSecond);
    if (FUntoldDatagrams > 0)
        parts << QStringLiteral("%1 datagrams dropped (more than %2 messages in a second)")
                     .arg(FUntoldDatagrams)
                     .arg(MaxMessagesPerSecond);
    FUntoldOfDatagrams = 0;
    FUntoldChats = 0;
    FUntoldDatagrams = 0;
    if (parts.isEmpty())
        return;
    FNoticeTold = true;
    FLastNoticeMs = Now();
    ShowNotice(QStringLiteral("Station network: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.'));
}
