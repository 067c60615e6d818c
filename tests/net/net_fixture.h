// Shared pieces of the station-network tests: a free UDP port and three network objects on it,
// broadcasting to 127.255.255.255, plus a raw socket on the same port.
#pragma once
#include "net/network_communication.h"
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>

inline quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

inline const QHostAddress &LoopbackBroadcast()
{
    static const QHostAddress address(QStringLiteral("127.255.255.255"));
    return address;
}

// What one network object hands on.
struct TNetworkEvents {
    QStringList Chats;
    QStringList Frames;
};

struct TStationNode {
    std::unique_ptr<TNetworkCommunication> Network;
    TNetworkEvents Events;
};

class NetworkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Port = FreeUdpPort();
        for (auto &node : Nodes) {
            node.Network = std::make_unique<TNetworkCommunication>();
            node.Network->Port = Port;
            TNetworkEvents *events = &node.Events;
            node.Network->OnChat = [events](QObject *, const QString &Text) { events->Chats << Text; };
            node.Network->OnMessage = [events](QObject *, const QString &Frame) { events->Frames << Frame; };
            ASSERT_TRUE(node.Network->SetBroadcastAddress(LoopbackBroadcast().toString()))
                << node.Network->StatusText().toStdString();
        }
        ASSERT_TRUE(Raw.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    }

    // Waits until every node has at least Count chats (or frames).
    bool WaitChats(int Count, int TimeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                for (auto &node : Nodes)
                    if (node.Events.Chats.size() < Count)
                        return false;
                return true;
            },
            TimeoutMs);
    }
    bool WaitFrames(int Count, int TimeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                for (auto &node : Nodes)
                    if (node.Events.Frames.size() < Count)
                        return false;
                return true;
            },
            TimeoutMs);
    }
    // The next datagram the raw socket sees.
    QByteArray NextRaw(int TimeoutMs = 10000)
    {
        if (!Raw.hasPendingDatagrams())
            (void)QTest::qWaitFor([&] { return Raw.hasPendingDatagrams(); }, TimeoutMs);
        if (!Raw.hasPendingDatagrams())
            return QByteArray("<none>");
        return Raw.receiveDatagram().data();
    }
    // From a socket of its own port: a sender of its own.
    void SendRaw(const QByteArray &Bytes)
    {
        if (Stranger.state() != QAbstractSocket::BoundState)
            Stranger.bind(QHostAddress::AnyIPv4, 0);
        Stranger.writeDatagram(Bytes, LoopbackBroadcast(), Port);
    }
    // Lets pending datagrams arrive.
    static void Settle(int Ms = 60) { QTest::qWait(Ms); }

    quint16 Port = 0;
    TStationNode Nodes[3];
    QUdpSocket Raw;
    QUdpSocket Stranger;
};
