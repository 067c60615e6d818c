/*
 * Runs the DX cluster link, either as a telnet session over a socket (LinkMode 0) or through the
 * station network (LinkMode 1). Bytes from the node pass through TTelnetFilter, which strips and
 * answers telnet negotiation, and then through TClusterLineBuffer, which cuts them into bounded
 * lines. Each decoded line goes through ReceiveClusterData to the terminal and the spot parser,
 * and telnet text is also relayed to other stations in packed payloads. Local commands go to the
 * node or over the network, while other stations' commands are cut to one line, rate-limited and
 * reported by a delayed notice when dropped. A node that stops reading gets its link aborted.
 */
#include "net/cluster_session.h"
#include "core/common.h"
#include "net/network_communication.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include <QAbstractSocket>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace {

// These are the telnet command bytes and the terminal-type option codes used in negotiation.
constexpr quint8 IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr quint8 TTYPE = 24, TTYPE_IS = 0, TTYPE_SEND = 1;

// A three-byte negotiation: IAC, verb, option.
QByteArray Command(quint8 Verb, quint8 Option)
{
    QByteArray bytes;
    bytes.append(char(IAC)).append(char(Verb)).append(char(Option));
    return bytes;
}

}

// A state machine whose state persists between calls, so a command split across two reads is still
// recognised. A doubled IAC in data yields a single 255 byte. DO, DONT, WILL and WONT take one
// option byte, and SB starts a subnegotiation collected until IAC SE.
QByteArray TTelnetFilter::Filter(const QByteArray &Input, QByteArray &Reply)
{
    QByteArray data;
    data.reserve(Input.size());
    for (const char c : Input) {
        const quint8 byte = quint8(c);
        switch (FState) {
        case sData:
            if (byte == IAC)
                FState = sIAC;
            else
                data.append(c);
            break;
        case sIAC:
            if (byte == IAC) {
                data.append(c);
                FState = sData;
            } else if (byte == DO || byte == DONT || byte == WILL || byte == WONT) {
                FVerb = byte;
                FState = sOption;
            } else if (byte == SB) {
                FSub.clear();
                FState = sSub;
            } else {
                FState = sData;  // NOP, GA and the other two-byte commands
            }
            break;
        case sOption:
            // Each option is answered at most once per session, which stops negotiation loops. DO
            // terminal-type gets WILL, any other DO gets WONT, and any WILL gets DONT; DONT and
            // WONT get no answer.
            if (FVerb == DO && !FAnsweredDo[byte]) {
                FAnsweredDo[byte] = true;
                Reply += Command(byte == TTYPE ? WILL : WONT, byte);
            } else if (FVerb == WILL && !FAnsweredWill[byte]) {
                FAnsweredWill[byte] = true;
                Reply += Command(DONT, byte);
            }
            FState = sData;
            break;
        case sSub:
            if (byte == IAC)
                FState = sSubIAC;
            else if (FSub.size() < 256)
                FSub.append(c);
            break;
        case sSubIAC:
            if (byte == SE) {
                // Only a terminal-type SEND request is answered, with IS "VT100".
                if (FSub.size() >= 2 && quint8(FSub[0]) == TTYPE && quint8(FSub[1]) == TTYPE_SEND) {
                    Reply.append(char(IAC)).append(char(SB)).append(char(TTYPE)).append(char(TTYPE_IS));
                    Reply.append("VT100");
                    Reply.append(char(IAC)).append(char(SE));
                }
                FState = sData;
            } else {
                // After an IAC inside a subnegotiation, any byte but SE is kept as data, so a
                // doubled IAC becomes a single 255.
                if (FSub.size() < 256)
                    FSub.append(c);
                FState = sSub;
            }
            break;
        }
    }
    return data;
}

QByteArray TTelnetFilter::Escape(const QByteArray &Data)
{
    // Every 255 byte is doubled so the node reads it as data rather than as a command.
    QByteArray out = Data;
    out.replace(QByteArray(1, char(IAC)), QByteArray(2, char(IAC)));
    return out;
}

// Called before each new connection, so partial commands and already-answered options of the old
// session do not carry over.
void TTelnetFilter::Reset()
{
    FState = sData;
    FSub.clear();
    FAnsweredDo.reset();
    FAnsweredWill.reset();
}

// Returns each line ended by an LF, with one trailing CR and all NUL bytes removed; bytes after
// the last LF stay in FRest for the next call. A run longer than MaxLineBytes is emitted in
// MaxLineBytes pieces as it arrives.
QList<QByteArray> TClusterLineBuffer::TakeLines(const QByteArray &Bytes)
{
    QList<QByteArray> lines;
    auto finish = [&lines](QByteArray Line) {
        if (Line.endsWith('\r'))
            Line.chop(1);
        Line.replace(QByteArray(1, '\0'), QByteArray());
        lines << Line;
    };
    // A CR at the end does not count: an LF after it may end the line.
    auto over = [this] { return FRest.size() - (FRest.endsWith('\r') ? 1 : 0) > MaxLineBytes; };
    qsizetype start = 0;
    while (start < Bytes.size()) {
        const qsizetype lf = Bytes.indexOf('\n', start);
        const qsizetype stop = lf < 0 ? Bytes.size() : lf;
        for (qsizetype from = start; from < stop;) {
            // Appending in slices of at most MaxLineBytes+1 lets an oversized run be cut before
            // FRest grows much past the limit.
            const qsizetype count = std::min<qsizetype>(stop - from, MaxLineBytes + 1);
            FRest.append(Bytes.constData() + from, count);
            from += count;
            while (over()) {
                finish(FRest.left(MaxLineBytes));
                FRest.remove(0, MaxLineBytes);
            }
        }
        if (lf < 0)
            break;
        finish(FRest);
        FRest.clear();
        start = lf + 1;
    }
    return lines;
}

// Flushes an unfinished line when the link closes, cleaned the same way as a complete line.
QByteArray TClusterLineBuffer::TakeRest()
{
    QByteArray rest = FRest;
    FRest.clear();
    rest.replace(QByteArray(1, '\0'), QByteArray());
    if (rest.endsWith('\r'))
        rest.chop(1);
    return rest;
}

// Strict UTF-8 is tried first. On any invalid sequence the whole line goes to DecodeText instead,
// so one line is never decoded two ways.
QString DecodeClusterLine(const QByteArray &Line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(Line);
    return utf8.hasError() ? DecodeText(Line) : text;
}

// Joins whole CRLF-terminated lines into payloads of at most MaxChars; a line is never split, so a
// longer one becomes a payload of its own. For example, with MaxChars 10, "ab\r\n", "cd\r\n" and
// "efgh\r\n" give "ab\r\ncd\r\n" and "efgh\r\n".
QStringList PackRelayPayloads(const QString &Text, int MaxChars)
{
    QStringList payloads;
    QString payload;
    const QString lineEnd = QStringLiteral("\r\n");
    qsizetype start = 0;
    while (start < Text.size()) {
        const qsizetype found = Text.indexOf(lineEnd, start);
        const qsizetype end = found < 0 ? Text.size() : found + lineEnd.size();
        const QStringView line = QStringView(Text).mid(start, end - start);
        if (!payload.isEmpty() && payload.size() + line.size() > MaxChars) {
            payloads << payload;
            payload.clear();
        }
        payload += line;
        start = end;
    }
    if (!payload.isEmpty())
        payloads << payload;
    return payloads;
}

bool SplitClusterEntry(const QString &Entry, QString &Host, quint16 &Port)
{
    const qsizetype colon = Entry.indexOf(QLatin1Char(':'));
    Host = (colon < 0 ? Entry : Entry.left(colon)).trimmed();
    Port = 23;
    if (colon >= 0) {
        bool ok = false;
        const uint port = Entry.mid(colon + 1).trimmed().toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return false;
        Port = quint16(port);
    }
    return !Host.isEmpty();
}

QString SpotKHzText(qint64 Hz)
{
    // Rounds Hz to tenths of a kHz, half away from zero, and drops a zero fraction. For example,
    // 14025550 gives 140256 tenths and the text "14025.6", while 7000040 gives "7000".
    const qint64 tenths = Hz >= 0 ? (Hz + 50) / 100 : -((-Hz + 50) / 100);
    const qint64 whole = tenths / 10;
    const qint64 fraction = tenths % 10;
    QString text = QString::number(whole);
    if (fraction != 0)
        text += QLatin1Char('.') + QString::number(qAbs(fraction));
    return text;
}

TClusterSession::TClusterSession(QAbstractSocket *Socket, QObject *Parent) : QObject(Parent), FSocket(Socket)
{
    // A single-shot timer delays the dropped-command notice; its handler swallows exceptions like
    // the socket handlers below.
    FRemoteNoticeTimer = new QTimer(this);
    FRemoteNoticeTimer->setSingleShot(true);
    connect(FRemoteNoticeTimer, &QTimer::timeout, this, [this] {
        try {
            TellDroppedRemote();
        } catch (...) {
        }
    });
    if (!Socket)
        return;
    // What the node sends is read in slices of this size; the socket holds no more.
    Socket->setReadBufferSize(65536);
    auto guarded = [](auto Work) {
        return [Work] {
            try {
                Work();
            } catch (...) {
                // Nothing the node sends may escape into the event loop.
            }
        };
    };
    connect(Socket, &QAbstractSocket::connected, this, guarded([this] { SessionConnected(); }));
    connect(Socket, &QAbstractSocket::errorOccurred, this, guarded([this] { SessionError(); }));
    connect(Socket, &QAbstractSocket::disconnected, this, guarded([this] { SessionClosed(); }));
    connect(Socket, &QIODevice::readyRead, this, guarded([this] { DataAvailable(); }));
}

TClusterSession::~TClusterSession() = default;

void TClusterSession::ConnectToCluster(const QString &Entry)
{
    // Clearing LoginSent makes the next command sent replace the remembered login line.
    LoginSent = false;
    if (!FSocket)
        return;
    QString host;
    quint16 port = 23;
    // A malformed entry is reported with the host-not-found error number, and no connection is
    // tried.
    if (!SplitClusterEntry(Entry, host, port)) {
        if (WriteTerminalLine)
            WriteTerminalLine(QStringLiteral("Unable to connect. Error #") +
                              QString::number(int(QAbstractSocket::HostNotFoundError)));
        return;
    }
    // The previous connection is dropped at once and the telnet and line state are reset, so
    // nothing from it mixes into the new session.
    FSocket->abort();
    FTelnet.Reset();
    FLines.Clear();
    FSocket->connectToHost(host, port);
}

void TClusterSession::DisconnectCluster()
{
    if (FSocket)
        FSocket->disconnectFromHost();
}

void TClusterSession::SendLine(const QString &Text)
{
    SendCommand(Text + QStringLiteral("\r\n"));
}

// The first command after ConnectToCluster, or any command while none is remembered, becomes
// LoginLine, which SessionConnected replays on the next connect. In telnet mode the text is
// encoded, IAC-escaped and written only while the session is open. Otherwise it goes out to the
// station network as a cluster command.
void TClusterSession::SendCommand(const QString &Line)
{
    if (!LoginSent || LoginLine.isEmpty())
        LoginLine = Line;
    LoginSent = true;
    if (LinkMode == 0) {
        if (SessionOpen && FSocket)
            WriteToNode(TTelnetFilter::Escape(EncodeText(Line)));
    } else if (SendNetwork) {
        SendNetwork(nmDXCCMD, Line);
    }
}

void TClusterSession::ReceiveClusterData(int Source, const QString &Text)
{
    // Only data from the link in use is taken: 0 is the socket and 1 the station network.
    if (Source != LinkMode)
        return;
    QString text = Text;
    text.remove(QChar(0));
    if (text.isEmpty())
        return;
    if (WriteTerminal)
        WriteTerminal(text);
    if (ParseSpots)
        ParseSpots(text);
    // Only text from this station's own telnet link is relayed, so network-received text is not
    // sent on again.
    if (Source == 0 && SendNetwork)
        for (const QString &payload : PackRelayPayloads(text, MaxRelayChars))
            SendNetwork(nmDXC, payload);
}

void TClusterSession::ExecuteRemoteCommand(int Source, const QString &Text)
{
    // A command is executed only when it arrives from the other link than the one in use, for
    // example a network station's command while this station holds the telnet session.
    if (Source == LinkMode)
        return;
    // One command per message: a second line could log out or act under this station's login.
    const qsizetype end = Text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    const QString line = end < 0 ? Text : Text.left(end);
    if (LinkMode == 0 && SessionOpen) {
        const qint64 now = Now();
        // A sliding window: timestamps older than RemoteCommandWindowMs are dropped, and at most
        // MaxRemoteCommands may remain. The limit applies only while this station's telnet session
        // is open.
        while (!FRemoteSent.isEmpty() && now - FRemoteSent.first() >= RemoteCommandWindowMs)
            FRemoteSent.removeFirst();
        if (FRemoteSent.size() >= MaxRemoteCommands) {
            ++FDroppedRemote;
            ++FUntoldRemote;
            if (!FRemoteNoticeTimer->isActive()) {
                // Told after the messages at hand, and at most once in the window.
                const qint64 wait = FRemoteTold ? FLastRemoteNotice + RemoteCommandWindowMs - now : 0;
                // The wait is clamped to the window. For example, with a 10 s window and the last
                // notice 4 s ago, the timer waits 6 s.
                FRemoteNoticeTimer->start(int(std::clamp<qint64>(wait, 0, RemoteCommandWindowMs)));
            }
            return;
        }
        FRemoteSent << now;
    }
    // Outside the dropped case, the line goes out through SendLine like a local command.
    SendLine(line);
}

qint64 TClusterSession::Now() const
{
    // NowMs overrides the steady clock. The steady clock's epoch is arbitrary, so only differences
    // of its values are used.
    if (NowMs)
        return NowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TClusterSession::TellDroppedRemote()
{
    // Reports and resets the count of commands dropped since the last notice; FRemoteTold and
    // FLastRemoteNotice space out the next notice.
    if (FUntoldRemote == 0)
        return;
    const QString notice = QStringLiteral("DX cluster: %1 commands from the station network dropped (more than %2 in %3 s).")
                               .arg(FUntoldRemote)
                               .arg(MaxRemoteCommands)
                               .arg(RemoteCommandWindowMs / 1000);
    FUntoldRemote = 0;
    FRemoteTold = true;
    FLastRemoteNotice = Now();
    ShowNotice(notice);
}

void TClusterSession::SetLANMode()
{
    // Network mode counts as connected at once, without a socket.
    LinkMode = 1;
    Connected = true;
}

void TClusterSession::SetTelnetMode()
{
    // Connected follows the socket's actual state; LinkMode is left unchanged here.
    Connected = FSocket && FSocket->state() == QAbstractSocket::ConnectedState;
}

void TClusterSession::SessionConnected()
{
    SessionOpen = true;
    Connected = true;
    // The remembered login line goes first and once; the window sends the own call only when
    // nothing was remembered.
    if (!LoginLine.isEmpty())
        SendCommand(LoginLine);
    if (OnSessionChange)
        OnSessionChange(true);
}

void TClusterSession::SessionError()
{
    // Errors after the session opened, and a close by the node, are left to SessionClosed, so only
    // a failure to connect is reported here.
    if (!FSocket || SessionOpen)
        return;
    if (FSocket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    if (WriteTerminalLine)
        WriteTerminalLine(QStringLiteral("Unable to connect. Error #") + QString::number(int(FSocket->error())));
}

void TClusterSession::SessionClosed()
{
    // A close without an open session only updates Connected. An open one is flushed and announced
    // once, since SessionOpen is cleared first.
    const bool wasOpen = SessionOpen;
    SessionOpen = false;
    if (LinkMode == 0)
        Connected = false;
    if (!wasOpen)
        return;
    // The node's last words: what is still unread, and an unfinished last line as a line.
    if (FSocket && FSocket->bytesAvailable() > 0)
        DataAvailable();
    const QByteArray rest = FLines.TakeRest();
    if (!rest.isEmpty())
        ReceiveClusterData(0, DecodeClusterLine(rest) + QStringLiteral("\r\n"));
    if (OnSessionChange)
        OnSessionChange(false);
    if (WriteTerminalLine)
        WriteTerminalLine(QStringLiteral("Disconnected..."));
}

void TClusterSession::DataAvailable()
{
    // Reads in 64 KiB slices, matching the socket's read buffer size, until nothing is left.
    while (FSocket && FSocket->bytesAvailable() > 0)
        TakeNodeBytes(FSocket->read(65536));
}

void TClusterSession::TakeNodeBytes(const QByteArray &Bytes)
{
    QByteArray reply;
    // Filter collects any negotiation answers into reply, and the data bytes go on to the line
    // buffer.
    const QByteArray data = FTelnet.Filter(Bytes, reply);
    // Each line is decoded whole, so a character split between two reads stays one character.
    QString text;
    for (const QByteArray &line : FLines.TakeLines(data))
        text += DecodeClusterLine(line) + QStringLiteral("\r\n");
    if (!text.isEmpty())
        ReceiveClusterData(0, text);
    // The unfinished line so far is shown as pending, so text without a line end, such as a
    // prompt, appears before its LF arrives.
    if (LinkMode == 0 && WriteTerminalPending)
        WriteTerminalPending(DecodeClusterLine(FLines.Pending()));
    // Answered after the text is taken: a link closed for it closes after these lines.
    if (!reply.isEmpty())
        WriteToNode(reply);
}

void TClusterSession::WriteToNode(const QByteArray &Bytes)
{
    if (!FSocket || FSocket->state() != QAbstractSocket::ConnectedState)
        return;
    // Writes while the socket's unsent bytes stay within MaxUnsentBytes; beyond that the node is
    // taken as not reading, and the link is closed.
    if (FSocket->bytesToWrite() + Bytes.size() <= MaxUnsentBytes) {
        FSocket->write(Bytes);
        return;
    }
    const QString notice = QStringLiteral("DX cluster link closed: the node does not read what is sent");
    if (WriteTerminalLine)
        WriteTerminalLine(notice);
    // What waits is let go with the socket's buffers.
    FSocket->abort();
    // When the session was still open, it is closed here directly, flushing pending text and
    // telling OnSessionChange.
    if (SessionOpen)
        SessionClosed();
    // Told once the socket's own handlers are done with the closing.
    QTimer::singleShot(0, this, [notice] {
        try {
            ShowNotice(notice);
        } catch (...) {
        }
    });
}
