// A cluster node on loopback for the cluster tests, and a cluster window with its own spot
// tables.
#pragma once
#include "frame/vesta_terminal.h"
#include "net/dx_cluster_form.h"
#include "net/spot_store.h"
#include <QAbstractSocket>
#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <sys/socket.h>

inline const QByteArray IAC(1, char(255));
inline const QByteArray DoTType = IAC + char(253) + char(24);
inline const QByteArray WillTType = IAC + char(251) + char(24);
inline const QByteArray TTypeSend = IAC + char(250) + char(24) + char(1) + IAC + char(240);
inline const QByteArray TTypeIsVT100 = IAC + char(250) + char(24) + char(0) + QByteArray("VT100") + IAC + char(240);

// A cluster node on 127.0.0.1 for one client at a time.
class TFakeNode : public QObject {
public:
    TFakeNode()
    {
        Server.listen(QHostAddress::LocalHost, 0);
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            Client = Server.nextPendingConnection();
            ++Connections;
            Reading = connect(Client, &QTcpSocket::readyRead, this, [this] { Received += Client->readAll(); });
            if (!Greeting.isEmpty())
                Client->write(Greeting);
        });
    }
    QString Entry() const { return QStringLiteral("127.0.0.1:%1").arg(Server.serverPort()); }
    void Send(const QByteArray &Bytes)
    {
        Client->write(Bytes);
        Client->flush();
    }
    // Bytes in pieces of 1 to 7 bytes, each one read by the other side before the next goes
    // (as far as the socket lets it).
    void SendInPieces(const QByteArray &Bytes)
    {
        quint32 seed = 12345;
        for (qsizetype at = 0; at < Bytes.size();) {
            seed = seed * 1103515245u + 12345u;
            const qsizetype size = std::min<qsizetype>(1 + (seed >> 16) % 7, Bytes.size() - at);
            Send(Bytes.mid(at, size));
            at += size;
            QCoreApplication::processEvents();
        }
    }
    bool WaitFor(const QByteArray &Bytes, int TimeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return Received.contains(Bytes); }, TimeoutMs);
    }
    // A node that reads no more: what the client sends waits in the kernel's buffers and then
    // in the client's own.
    void StopReading()
    {
        disconnect(Reading);
        Client->setReadBufferSize(1);
    }
    // Small kernel receive buffers for the clients still to come, so that a node that does
    // not read is full after a few kilobytes.
    void SmallReceiveBuffer()
    {
        const int size = 4096;
        setsockopt(int(Server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    bool WaitClient(int TimeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return Client != nullptr; }, TimeoutMs);
    }

    QTcpServer Server;
    QPointer<QTcpSocket> Client;
    QByteArray Greeting;
    QByteArray Received;
    int Connections = 0;
    QMetaObject::Connection Reading;
};

// A cluster window with its own spot tables.
struct TClusterStation {
    TClusterStation()
    {
        Window.Store = &Store;
        Window.OwnCall = [] { return QStringLiteral("S59ABC"); };
        Window.SetDXCButtonColor = [this](const QColor &Color) { Colors << Color; };
    }
    bool WaitConnected() { return QTest::qWaitFor([&] { return Window.Connected(); }, 10000); }
    // Bytes waiting in the telnet socket to be sent to the node.
    qint64 TelnetClientUnsent() const { return Window.TelnetClient->bytesToWrite(); }
    QString TerminalText() const { return Window.Terminal->Lines().join(QLatin1Char('\n')); }
    QStringList Calls() const
    {
        QStringList calls;
        for (const TBandMapRow &row : BandMap)
            calls << row.Call;
        return calls;
    }

    TBandMapTable BandMap;
    TPacketSpotsTable Packet;
    TSpotStore Store{BandMap, Packet};
    T_DXCluster Window;
    QList<QColor> Colors;
};
