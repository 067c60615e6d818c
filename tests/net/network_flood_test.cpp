// Floods of datagrams on the station network, sent over loopback by threads of the test, while a
// 10 ms heartbeat on the GUI thread measures the longest time the event loop did not turn.
#include "core/common.h"
#include "flood_sender.h"
#include "net/frequencies_form.h"
#include "net_fixture.h"
#include "platform/messages.h"
#include "test_support.h"
#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

// Frequency frames of new station ids: "<TLG><FRQ><band>3</band><id>pcN</id><frequency>..."
QByteArray FrequencyFrames(qint64 Number, int Frames)
{
    QByteArray bytes;
    for (int i = 0; i < Frames; ++i) {
        const qint64 id = Number * Frames + i;
        bytes += "<TLG><FRQ><band>3</band><id>pc" + QByteArray::number(id) + "</id><frequency>" +
                 QByteArray::number(144000000 + id % 100000) + "</frequency></FRQ></TLG>";
    }
    return bytes;
}

// One network object on a free port, its frames going to a frequencies window as the program
// wires them; what it hands on is counted.
struct TFloodStation {
    TFloodStation()
    {
        Port = FreeUdpPort();
        Network.Port = Port;
        Network.OnMessage = [this](QObject *, const QString &Frame) {
            ++Handed;
            if (Frame.startsWith(QStringLiteral("<TLG><FRQ>")))
                Frequencies.ShowFrequency(XMLTagValue(Frame, QStringLiteral("FRQ")));
        };
        Network.OnChat = [this](QObject *, const QString &) { ++Handed; };
        Open = Network.SetBroadcastAddress(LoopbackBroadcast().toString());
    }

    // After a flood a station's frame is heard again.
    bool HeardAfterwards()
    {
        QUdpSocket station;
        station.bind(QHostAddress::LocalHost, 0);
        const QByteArray frame =
            "<TLG><FRQ><band>3</band><id>afterwards</id><frequency>144300000</frequency></FRQ></TLG>";
        // The second's budget may still be spent: the frame goes again, twice a second, until
        // it is heard.
        QElapsedTimer since;
        return QTest::qWaitFor(
            [&] {
                if (!since.isValid() || since.elapsed() >= 500) {
                    station.writeDatagram(frame, QHostAddress::LocalHost, Port);
                    since.start();
                }
                const QList<TNetworkFrequency> held = Frequencies.Frequencies();
                return !held.isEmpty() && held.last().Id == QStringLiteral("afterwards");
            },
            20000);
    }

    quint16 Port = 0;
    bool Open = false;
    TNetworkCommunication Network;
    T_Frequencies Frequencies;
    qint64 Handed = 0;
};

// The datagrams dropped as the notices told them.
qint64 ToldDatagrams(const QStringList &Notices)
{
    static const QRegularExpression told(
        QStringLiteral("^Station network: .*?(\\d+) datagrams dropped \\(more than %1 messages in a second\\)\\.$")
            .arg(TNetworkCommunication::MaxMessagesPerSecond));
    qint64 sum = 0;
    for (const QString &text : Notices) {
        const QRegularExpressionMatch match = told.match(text);
        if (match.hasMatch())
            sum += match.captured(1).toLongLong();
    }
    return sum;
}

}

// A flood keeps the GUI turning, takes no more than a second's budget a second, counts and tells
// what it dropped, and the station is heard afterwards.
TEST(NetworkFlood, AFloodKeepsTheEventLoopTurningAndTellsWhatItDropped)
{
    struct Case {
        const char *Name;
        int Senders;
        int Rate;  // datagrams a second from each sender, 0 as fast as it goes
        std::function<QByteArray(qint64)> Make;
    } cases[] = {
        {"32 frequency frames of new ids, 200 a second", 1, 200,
         [](qint64 Number) { return FrequencyFrames(Number, 32); }},
        {"32 frequency frames of new ids, 1,000 a second", 1, 1000,
         [](qint64 Number) { return FrequencyFrames(Number, 32); }},
        {"one frame of a tag that does nothing, two senders at full speed", 2, 0,
         [](qint64 Number) { return "<TLG><CALLINLOG>" + QByteArray::number(Number) + "</CALLINLOG></TLG>"; }},
    };
    const int durationMs = 3000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TScopedMessageCapture messages;
        TFloodStation station;
        ASSERT_TRUE(station.Open) << station.Network.StatusText().toStdString();
        QElapsedTimer elapsed;
        elapsed.start();
        qint64 longest = 0, sent = 0;
        {
            std::vector<std::unique_ptr<TFloodSender>> senders;
            std::vector<TFloodSender *> running;
            for (int i = 0; i < c.Senders; ++i) {
                senders.push_back(std::make_unique<TFloodSender>(station.Port, c.Rate, durationMs, c.Make));
                running.push_back(senders.back().get());
            }
            longest = LongestGapWhile(running);
            for (auto &sender : senders)
                sent += sender->Sent;
        }
        const qint64 took = elapsed.elapsed();
        EXPECT_LT(longest, 200) << "in " << took << " ms";
        // The GUI got no more than a second's worth a second.
        EXPECT_LE(station.Handed, (took / 1000 + 1) * (TNetworkCommunication::MaxMessagesPerSecond +
                                                       TNetworkCommunication::MaxPiecesPerDatagram));
        EXPECT_LE(station.Frequencies.Labels.size(), T_Frequencies::MaxSenders);
        // Dropped datagrams are counted and told: the first of them at once.
        const qint64 dropped = station.Network.DroppedDatagrams();
        EXPECT_GT(dropped, 0) << sent << " sent, " << station.Handed << " handed on";
        ASSERT_TRUE(QTest::qWaitFor([&] { return ToldDatagrams(messages.Texts()) > 0; }, 10000));
        EXPECT_LE(ToldDatagrams(messages.Texts()), dropped);
        EXPECT_TRUE(station.HeardAfterwards());
    }
}
