// The DX cluster session: a telnet dialogue with a cluster node on a socket the caller owns,
// or, in LAN mode, through the station that holds the link (commands go out as network
// messages of kind 2, the node's text comes back as kind 1). The node's text goes to the
// terminal and to the spot parser; the link holder relays it to the LAN.
#pragma once
#include "net/spot_parser.h"
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QPointer>
#include <bitset>
#include <functional>

class QAbstractSocket;
class QTimer;

// Telnet commands taken out of the node's bytes: the terminal type is answered "VT100", every
// other option is refused; "IAC IAC" is a data byte 255. Sequences split between reads are
// kept until they are whole. Each option's DO and WILL is answered once a session: a repeat
// asks for nothing new, and a node repeating them must not make the session write without end.
class TTelnetFilter {
public:
    // The data bytes of Input; the answers to send back are appended to Reply.
    QByteArray Filter(const QByteArray &Input, QByteArray &Reply);
    // Data for the node: a byte 255 doubled.
    static QByteArray Escape(const QByteArray &Data);
    void Reset();

private:
    enum TState { sData, sIAC, sOption, sSub, sSubIAC };
    TState FState = sData;
    quint8 FVerb = 0;
    QByteArray FSub;
    std::bitset<256> FAnsweredDo;
    std::bitset<256> FAnsweredWill;
};

// The node's bytes cut into lines. A line ends at LF; a CR before the LF and NUL bytes are taken
// out. An unfinished line that grows beyond MaxLineBytes is handed on in lines of MaxLineBytes,
// so no line holds more, nor does the unfinished rest (but for a CR waiting for its LF).
class TClusterLineBuffer {
public:
    static constexpr int MaxLineBytes = 2048;
    // The lines that Bytes completes, without their line ends.
    QList<QByteArray> TakeLines(const QByteArray &Bytes);
    // The unfinished rest, taken out of the buffer.
    QByteArray TakeRest();
    const QByteArray &Pending() const { return FRest; }
    void Clear() { FRest.clear(); }

private:
    QByteArray FRest;
};

// One line of the node: UTF-8 when it is valid UTF-8, else the program's code page.
QString DecodeClusterLine(const QByteArray &Line);

// Whole lines of node text (each ending in CR LF) in relay payloads of at most MaxChars
// characters, several lines to a payload; a longer line goes alone. Text after the last CR LF
// goes last as it is.
QStringList PackRelayPayloads(const QString &Text, int MaxChars);

// "host:port" or "host" (port 23).
bool SplitClusterEntry(const QString &Entry, QString &Host, quint16 &Port);
// Hz as kHz rounded to 0.1 with every digit, in fixed notation: 144300000 -> "144300",
// 24048123400 -> "24048123.4".
QString SpotKHzText(qint64 Hz);

class TClusterSession : public QObject {
    Q_OBJECT
public:
    // Socket: the telnet link (not owned); it may be null in LAN-only use.
    explicit TClusterSession(QAbstractSocket *Socket, QObject *Parent = nullptr);
    ~TClusterSession() override;

    // 0 telnet, 1 LAN.
    int LinkMode = 0;
    bool Connected = false;
    bool SessionOpen = false;
    QString LoginLine;
    bool LoginSent = false;

    // Where the session's results go.
    std::function<void(const QString &Text)> WriteTerminal;        // node text, whole lines
    std::function<void(const QString &Text)> WriteTerminalPending; // the node's unfinished line
    std::function<void(const QString &Line)> WriteTerminalLine;    // a line of the session's own
    std::function<void(int Kind, const QString &Text)> SendNetwork;
    std::function<void(const QString &Text)> ParseSpots;
    // The link opened (true) or closed (false).
    std::function<void(bool Open)> OnSessionChange;

    void ConnectToCluster(const QString &Entry);
    void DisconnectCluster();
    void SendLine(const QString &Text);
    void SendCommand(const QString &Line);
    // The node's text relayed to the LAN: whole lines, at most this many characters to a
    // message, so that every datagram stays well under the UDP limit.
    static constexpr int MaxRelayChars = 1400;

    // Source 0 the telnet link (whole lines), 1 the station network; taken only from the
    // current link mode.
    void ReceiveClusterData(int Source, const QString &Text);
    // A LAN station's command: the link holder sends its first line to the node. They all go
    // under this station's login, which a node bans for a flood: at most MaxRemoteCommands
    // in any RemoteCommandWindowMs go to the node; the others are dropped, counted and told
    // in the status line, at most once in the window.
    void ExecuteRemoteCommand(int Source, const QString &Text);
    static constexpr int MaxRemoteCommands = 5;
    static constexpr int RemoteCommandWindowMs = 10000;
    qint64 DroppedRemoteCommands() const { return FDroppedRemote; }
    // Milliseconds of a steady clock; a monotonic clock when empty.
    std::function<qint64()> NowMs;
    // Bytes of the node's unfinished line held.
    qsizetype UnfinishedBytes() const { return FLines.Pending().size(); }
    // What may wait to be sent to the node; a node that lets more pile up does not read, and
    // the link is closed.
    static constexpr qint64 MaxUnsentBytes = 262144;
    void SetLANMode();
    // Back to telnet mode, connected while the link is open.
    void SetTelnetMode();

private:
    void SessionConnected();
    void SessionError();
    void SessionClosed();
    void DataAvailable();
    void TakeNodeBytes(const QByteArray &Bytes);
    // Bytes for the node, unless too much already waits: then the link is closed.
    void WriteToNode(const QByteArray &Bytes);
    qint64 Now() const;
    void TellDroppedRemote();
    QPointer<QAbstractSocket> FSocket;
    QList<qint64> FRemoteSent;  // when the last relayed commands went, oldest first
    qint64 FDroppedRemote = 0;
    qint64 FUntoldRemote = 0;
    qint64 FLastRemoteNotice = 0;
    bool FRemoteTold = false;
    QTimer *FRemoteNoticeTimer = nullptr;
    TTelnetFilter FTelnet;
    TClusterLineBuffer FLines;
};
