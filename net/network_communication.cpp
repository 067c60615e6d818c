#include "net/network_communication.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <chrono>

namespace {

const QString FrameStart = QStringLiteral("<TLG>");
const QString FrameEnd = QStringLiteral("</TLG>");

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
    connect(FSocket, &QUdpSocket::readyRead, this, [this] {
        try {
            ReceiveDatagrams();
        } catch (...) {
            // Nothing a peer sends may escape into the event loop.
        }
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
    FBufferedTotal -= FBuffers.take(SenderKey).Text.size();
}

void TNetworkCommunication::DropStaleBuffers()
{
    const qint64 now = Now();
    QStringList stale;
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
    FStatus = QStringLiteral("Network off");
}

bool TNetworkCommunication::SetBroadcastAddress(const QString &Address)
{
    Close();
    QHostAddress address;
    if (!address.setAddress(Address.trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        FStatus = Address.trimmed().isEmpty()
                      ? QStringLiteral("Network off: no broadcast address set")
                      : QStringLiteral("Network off: \"%1\" is not a broadcast address").arg(Address.trimmed());
        return false;
    }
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
    const QList<QNetworkAddressEntry> own = OwnAddresses ? OwnAddresses() : LiveAddresses();
    while (FSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FSocket->receiveDatagram(65536);
        if (!datagram.isValid())
            continue;
        if (!IsStationPeer(datagram.senderAddress(), own))
            continue;
        QByteArray bytes = datagram.data();
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        if (bytes.isEmpty())
            continue;
        const QString key = datagram.senderAddress().toString() + QLatin1Char(':') +
                            QString::number(datagram.senderPort());
        SplitFrames(key, DecodeText(bytes));
    }
}

void TNetworkCommunication::SplitFrames(const QString &SenderKey, const QString &Text)
{
    DropStaleBuffers();
    const qint64 now = Now();
    const THeldText held = FBuffers.value(SenderKey);
    DropBuffer(SenderKey);
    const QString buffer = held.Text + Text;
    // One pass: the next "<TLG>" and "</TLG>" at or after the place reached are looked for
    // only when the place has passed them.
    QList<QPair<bool, QString>> out;  // (frame, text) in arrival order
    qint64 overCap = 0;
    const auto take = [&](bool IsFrame, qsizetype From, qsizetype To) {
        if (out.size() < MaxPiecesPerDatagram)
            out.append({IsFrame, buffer.mid(From, To - From)});
        else
            ++overCap;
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
        if (end < at)
            end = buffer.indexOf(FrameEnd, at);
        if (end < 0)
            break;
        take(true, at, end + FrameEnd.size());
        at = end + FrameEnd.size();
        start = buffer.indexOf(FrameStart, at);
        end = buffer.indexOf(FrameEnd, at);
    }
    QString rest = buffer.mid(at);
    if (!rest.isEmpty() && start < 0) {
        take(false, at, buffer.size());
        rest.clear();
    }
    if (rest.size() > MaxBufferedText)
        rest.clear();
    if (!rest.isEmpty()) {
        // A rest left after a frame or text went on is a new frame that starts waiting now.
        const bool sameFrame = !held.Text.isEmpty() && at == 0;
        FBufferedTotal += rest.size();
        FBuffers.insert(SenderKey, sameFrame ? THeldText{rest, held.Since, held.Order}
                                             : THeldText{rest, now, ++FHeldCount});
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

    qint64 chatsOverCap = 0;
    for (const auto &[isFrame, text] : out) {
        if (!isFrame) {
            if (FChatsInSecond == 0 || now - FChatSecond >= 1000) {
                FChatSecond = now;
                FChatsInSecond = 0;
            }
            if (FChatsInSecond >= MaxChatPerSecond) {
                ++chatsOverCap;
                continue;
            }
            ++FChatsInSecond;
            if (OnChat)
                OnChat(this, text);
            continue;
        }
        // Cluster text and commands are never taken for repeats: a node may send the same lines
        // again, and a second SH/DX is a new request.
        const bool cluster = text.startsWith(FrameStart + QStringLiteral("<DXC>")) ||
                             text.startsWith(FrameStart + QStringLiteral("<DXCCMD>"));
        if (!cluster && (text == LastSentPayload || text == LastReceivedFrame))
            continue;
        LastReceivedFrame = text;
        if (OnMessage)
            OnMessage(this, text);
    }
    if (overCap > 0 || chatsOverCap > 0)
        Dropped(overCap, chatsOverCap);
}

void TNetworkCommunication::Dropped(qint64 OfDatagrams, qint64 Chats)
{
    FDroppedCount += OfDatagrams + Chats;
    FUntoldOfDatagrams += OfDatagrams;
    FUntoldChats += Chats;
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
    FUntoldOfDatagrams = 0;
    FUntoldChats = 0;
    if (parts.isEmpty())
        return;
    FNoticeTold = true;
    FLastNoticeMs = Now();
    ShowNotice(QStringLiteral("Station network: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.'));
}
