// The station network: the logging computers of one station broadcast chat lines, sked
// announcements, band scores, rig frequencies and the traffic of the shared DX cluster link to
// each other by UDP. Every datagram is 8-bit text in the program's code page without a
// terminator. Framed kinds travel as "<TLG><tag>payload</tag></TLG>", plain kinds as they are.
#pragma once
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QTimer;
class QUdpSocket;

// Kinds of SendMessage.
enum TNetworkMessageKind {
    nmChat = 0,       // plain: "<hh:mm>nickname: text"
    nmDXC = 1,        // the DX cluster link holder relays the node's text
    nmDXCCMD = 2,     // a LAN station's cluster command for the link holder
    nmSked = 3,       // plain: "kHz call remarks"
    nmScore = 4,      // SCR: a band's score changed
    nmFrequency = 5,  // FRQ: a rig frequency
    nmCallInLog = 6   // CALLINLOG: never acted on
};

// True when a datagram from Address may be taken: loopback, or an address inside the subnet of
// one of the computer's own interface addresses (Entries).
bool IsStationPeer(const QHostAddress &Address, const QList<QNetworkAddressEntry> &Entries);

class TNetworkCommunication : public QObject {
    Q_OBJECT
public:
    explicit TNetworkCommunication(QObject *Parent = nullptr);
    ~TNetworkCommunication() override;

    // The port it listens on and broadcasts to.
    quint16 Port = 6767;
    // Unfinished text kept per sender, at most this many characters; an unfinished frame that
    // grows beyond it is dropped.
    static constexpr int MaxBufferedText = 65536;
    // All senders together: at most this many characters in at most this many buffers; beyond
    // that the text that has waited longest is dropped first.
    static constexpr int MaxBufferedTotal = 262144;
    static constexpr int MaxBufferedSenders = 64;
    // An unfinished frame whose end has not come within this time is dropped.
    static constexpr int BufferLifetimeMs = 5000;
    // At most this many frames and texts are handed on from one datagram (with what its sender
    // left unfinished before it), and at most this many chat texts a second from all senders
    // together; the others are dropped and counted, and a notice tells how many, at most once
    // in DropNoticeIntervalMs.
    static constexpr int MaxPiecesPerDatagram = 32;
    static constexpr int MaxChatPerSecond = 20;
    static constexpr int DropNoticeIntervalMs = 10000;
    // Received datagrams are taken a few at a time, so that the event loop turns between: a
    // turn reads at most MaxDatagramsPerTurn datagrams, hands on at most MaxPiecesPerTurn frames
    // and texts and stops after TurnMs; what is left waits for the next turn. At most
    // MaxMessagesPerSecond frames and texts (a datagram counts one at least) are taken a
    // second from all senders together; datagrams beyond that are read and dropped unopened,
    // counted and told as above. A station's computers send a few messages a second each, and
    // a cluster node's burst of spots relayed comes to some 60 datagrams a second.
    static constexpr int MaxDatagramsPerTurn = 64;
    static constexpr int MaxPiecesPerTurn = 32;
    static constexpr int TurnMs = 4;
    static constexpr int MaxMessagesPerSecond = 200;
    // Milliseconds of a steady clock; a monotonic clock when empty.
    std::function<qint64()> NowMs;

    // A received frame ("<TLG>...</TLG>") and received plain text.
    std::function<void(QObject *Sender, const QString &Frame)> OnMessage;
    std::function<void(QObject *Sender, const QString &Text)> OnChat;
    // The computer's own interface addresses for the peer check; the live ones when empty.
    std::function<QList<QNetworkAddressEntry>()> OwnAddresses;

    QString LastReceivedFrame;
    QString LastSentPayload;

    // Closes the socket, then binds the port (shared with the computer's other stations) and
    // broadcasts to Address from now on. An empty or unusable address or a port that cannot be
    // bound leaves the network off: false, with the reason in StatusText(). Never throws.
    bool SetBroadcastAddress(const QString &Address);
    void Close();
    bool IsOpen() const;
    QString BroadcastAddress() const { return FAddress.toString(); }
    // "Network on 192.168.1.255:6767" or why it is off.
    QString StatusText() const { return FStatus; }

    // Sends one message: the tags "<TLG>" and "</TLG>" are removed from Text, framed kinds are
    // wrapped with their tag. A payload equal to the last one sent or the last frame received
    // is not sent again, except cluster text and commands (kinds 1 and 2), which always go: a
    // node may send the same lines twice, and a second SH/DX is a new request. Does nothing
    // while the network is off.
    void SendMessage(int Kind, const QString &Text);

    // Received text of one sender (its address and port as the key): frames go to OnMessage,
    // text outside frames to OnChat. Public for the tests.
    void SplitFrames(const QString &SenderKey, const QString &Text);
    // Unfinished text held for a sender, for all senders, and the number of senders holding some.
    QString BufferedText(const QString &SenderKey) const { return FBuffers.value(SenderKey).Text; }
    qsizetype BufferedTotal() const { return FBufferedTotal; }
    qsizetype BufferedSenders() const { return FBuffers.size(); }
    // Drops the unfinished frames whose end did not come in time (a timer runs it too).
    void DropStaleBuffers();
    // Frames and texts dropped by the caps above since the object was made, and datagrams
    // dropped unopened.
    qint64 DroppedCount() const { return FDroppedCount; }
    qint64 DroppedDatagrams() const { return FDroppedDatagrams; }

    // Kinds 1, 2, 4, 5, 6: "<TLG><tag>Text</tag></TLG>"; kinds 0 and 3: Text. Without the
    // removal of "<TLG>" tags.
    static QString WrapMessage(int Kind, const QString &Text);
    // Text with every "<TLG>" and "</TLG>" taken out (also those that a removal forms).
    static QString StripFrameTags(const QString &Text);

private:
    struct THeldText {
        QString Text;
        qint64 Since = 0;   // when the unfinished frame started to wait
        quint64 Order = 0;  // the same as a count, for ties of the clock
    };
    struct TPiece {
        bool IsFrame = false;
        QString Text;
    };
    // One turn of taking received datagrams; another is queued while work is left.
    void ReceiveDatagrams();
    qint64 Now() const;
    void DropBuffer(const QString &SenderKey);
    // The frames and texts of a sender's text, in order, at most MaxPiecesPerDatagram; the
    // others are counted in OverCap.
    QList<TPiece> Split(const QString &SenderKey, const QString &Text, qint64 &OverCap);
    // Hands on one frame or text; a chat line over the second's cap is counted in ChatsOverCap.
    void HandOn(const TPiece &Piece, qint64 &ChatsOverCap);
    // Counts what a cap dropped and has it told.
    void Dropped(qint64 OfDatagrams, qint64 Chats, qint64 Datagrams = 0);
    void TellDropped();
    QUdpSocket *FSocket = nullptr;
    QTimer *FBufferTimer = nullptr;
    QTimer *FNoticeTimer = nullptr;
    QTimer *FTurnTimer = nullptr;
    bool FInTurn = false;
    QList<TPiece> FPending;  // split from a datagram taken, not yet handed on
    std::array<qint64, 3> FTurnDrops{};  // dropped while FPending was not empty: as for Dropped
    qint64 FSecond = 0;      // when the second of FMessagesInSecond began
    int FMessagesInSecond = 0;
    qint64 FDroppedDatagrams = 0;
    qint64 FUntoldDatagrams = 0;
    QHostAddress FAddress;
    QString FStatus = QStringLiteral("Network off");
    QHash<QString, THeldText> FBuffers;
    qsizetype FBufferedTotal = 0;
    quint64 FHeldCount = 0;
    qint64 FChatSecond = 0;  // when the second of FChatsInSecond began
    int FChatsInSecond = 0;
    qint64 FDroppedCount = 0;
    qint64 FUntoldOfDatagrams = 0;
    qint64 FUntoldChats = 0;
    qint64 FLastNoticeMs = 0;
    bool FNoticeTold = false;
};
