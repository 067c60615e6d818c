// The DX cluster session: a telnet dialogue with a cluster node on a socket the caller owns,
// or, in LAN mode, through the station that holds the link (commands go out as network
// messages of kind 2, the node's text comes back as kind 1). The node's text goes to the
// terminal and to the spot parser; the link holder relays it to the LAN.
#pragma once
#include "net/spot_parser.h"
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractSocket;

// Telnet commands taken out of the node's bytes: the terminal type is answered "VT100", every
// other option is refused; "IAC IAC" is a data byte 255. Sequences split between reads are
// kept until they are whole.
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
};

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
    std::function<void(const QString &Text)> WriteTerminal;        // node text as it comes
    std::function<void(const QString &Line)> WriteTerminalLine;    // a line of the session's own
    std::function<void(int Kind, const QString &Text)> SendNetwork;
    std::function<void(const QString &Text)> ParseSpots;
    // The link opened (true) or closed (false).
    std::function<void(bool Open)> OnSessionChange;

    void ConnectToCluster(const QString &Entry);
    void DisconnectCluster();
    void SendLine(const QString &Text);
    void SendCommand(const QString &Line);
    // Source 0 the telnet link, 1 the station network; taken only from the current link mode.
    void ReceiveClusterData(int Source, const QString &Text);
    // A LAN station's command: the link holder sends its first line to the node.
    void ExecuteRemoteCommand(int Source, const QString &Text);
    void SetLANMode();
    // Back to telnet mode, connected while the link is open.
    void SetTelnetMode();

private:
    void SessionConnected();
    void SessionError();
    void SessionClosed();
    void DataAvailable();
    QPointer<QAbstractSocket> FSocket;
    TTelnetFilter FTelnet;
};
