// The spot store and the band map at contest size: a 3,000-line SH/DX answer parsed and stored
// against a 20,000-contact KVP log (the duplicate and multiplier marks included), beside a bare
// line split and one indexed lookup of the same run; the band map rebuilt and painted with
// 3,000 spots, beside the scale painted alone; a burst of 5,000 cluster spots, one line a read,
// through the link holder's session into the store, an open band map and the LAN, with the
// cost per spot over the first and the last 500 (it must not grow with the tables); the memory
// a flood of 100,000 cluster spots or 50,000 chat lines leaves, beside what the first
// bound's worth of them took; the station network's frame splitter on a datagram of 1,000 and
// of 10,000 frames, beside a plain count of the frame ends in the same text. Goals: under
// 0.2 ms a spot, under 10 ms a refresh, a flood holding no more than its first bound's worth,
// the splitter's cost per frame the same at 10,000 frames as at 1,000 (linear in the datagram).
#include "bench_data.h"
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "net/band_map_form.h"
#include "net/chat_form.h"
#include "net/cluster_session.h"
#include "net/network_communication.h"
#include "net/spot_store.h"
#include "platform/database.h"
#include "platform/tone.h"
#include <QImage>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <benchmark/benchmark.h>
#include <ctime>
#include <unistd.h>
#include <memory>
#include <random>

namespace {

constexpr int ContactCount = 20000;
constexpr int SpotCount = 3000;

struct TData {
    QTemporaryDir Dir;
    std::unique_ptr<TDatabase> Db;
    std::unique_ptr<TCustomLog> Log;
    QStringList LogCalls;
    QString Burst;  // the SH/DX answer

    TData()
    {
        std::mt19937 random(20240504);
        const QString file = Dir.filePath(QStringLiteral("Contest.dat"));
        CreateLogTable(file);
        Db = OpenLogTable(file);
        QStringList calls;
        for (int i = 0; i < 5000; ++i)
            calls << GeneratedCall(random);
        LogCalls = FillBenchLog(*Db, calls, random, ContactCount);
        Log = CreateContestLog(ckKVP, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        Log->OwnWWL = QStringLiteral("JN76TA");
        for (int i = 0; i < SpotCount; ++i) {
            const QString call = i % 2 ? LogCalls.at(int(random() % LogCalls.size())) : GeneratedCall(random);
            const QString kHz = QString::number(144000 + int(random() % 400)) + QStringLiteral(".00");
            const QString time = QStringLiteral("%1%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
            Burst += kHz.rightJustified(10, QLatin1Char(' ')) + QLatin1Char(' ') + call.leftJustified(13, QLatin1Char(' ')) +
                     QStringLiteral("04-May-2024 ") + time + QStringLiteral("Z  ") +
                     QStringLiteral("K%1").arg(i % 40).leftJustified(30, QLatin1Char(' ')) + QStringLiteral("<S50A>\r\n");
        }
    }
};

TData &Data()
{
    static TData data;
    return data;
}

void BM_ShDxBurstStored(benchmark::State &state)
{
    TData &data = Data();
    TBandMapTable bandMap;
    TPacketSpotsTable packet;
    TSpotStore store(bandMap, packet);
    store.Log = [&] { return data.Log.get(); };
    store.EntryBand = [] { return BenchBand144; };
    for (auto _ : state) {
        bandMap.clear();
        packet.clear();
        TSpotLineBuffer buffer;
        benchmark::DoNotOptimize(ParseSpotLines(buffer, store, data.Burst));
    }
    state.SetItemsProcessed(state.iterations() * SpotCount);
    state.counters["spots"] = double(bandMap.size());
    state.counters["us_per_spot"] =
        benchmark::Counter(double(SpotCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShDxBurstStored)->Unit(benchmark::kMillisecond);

void BM_BaselineLineSplit(benchmark::State &state)
{
    TData &data = Data();
    for (auto _ : state) {
        TSpotLineBuffer buffer;
        benchmark::DoNotOptimize(buffer.TakeLines(data.Burst).size());
    }
    state.SetItemsProcessed(state.iterations() * SpotCount);
}
BENCHMARK(BM_BaselineLineSplit)->Unit(benchmark::kMillisecond);

void BM_BaselineIndexedLookup(benchmark::State &state)
{
    TData &data = Data();
    int i = 0;
    for (auto _ : state) {
        TQuery query(*data.Db, QStringLiteral("SELECT Received_WWL FROM %1 WHERE Call=:Call AND +Band=:Band").arg(ContestTableName));
        query.BindText(QStringLiteral("Call"), data.LogCalls.at(i++ % data.LogCalls.size()));
        query.BindText(QStringLiteral("Band"), BenchBand144);
        benchmark::DoNotOptimize(query.Next());
    }
}
BENCHMARK(BM_BaselineIndexedLookup)->Unit(benchmark::kMicrosecond);

// The band map with Rows, rebuilt around 144.200 MHz and painted into an image.
void RefreshAndPaint(benchmark::State &state, TBandMapTable Rows)
{
    auto *map = TVestaForm::Create<T_BandMap>(nullptr, nullptr, &Rows, nullptr, nullptr);
    map->BandMap->resize(220, 900);
    QImage image(220, 900, QImage::Format_RGB32);
    for (auto _ : state) {
        map->SetFrequency(144200000);
        QPainter painter(&image);
        map->BandMapPaint(painter, 220, 900);
    }
    state.counters["labels"] = double(map->Layout.Labels.size());
    delete map;
}

void BM_BandMapRefresh3000Spots(benchmark::State &state)
{
    std::mt19937 random(7);
    TBandMapTable rows;
    for (int i = 0; i < SpotCount; ++i) {
        TBandMapRow row;
        row.Call = GeneratedCall(random);
        row.Display = row.Call + QStringLiteral(" 123\u00B0");
        row.Freq = 144000000 + qint64(random() % 400000);
        row.Time = QTime(12, 0).addSecs(int(random() % 3600));
        row.Duplicate_QSO = random() % 4 == 0;
        row.SpotType = QStringLiteral("B");
        rows << row;
    }
    RefreshAndPaint(state, rows);
}
BENCHMARK(BM_BandMapRefresh3000Spots)->Unit(benchmark::kMillisecond);

void BM_BaselineScaleAlone(benchmark::State &state)
{
    RefreshAndPaint(state, {});
}
BENCHMARK(BM_BaselineScaleAlone)->Unit(benchmark::kMillisecond);

// 5,000 node lines, 3,000 calls (so 2,000 spots replace an older one of their call), the
// time rising by a minute every ten spots.
QStringList BurstLines()
{
    std::mt19937 random(5000);
    QStringList calls;
    for (int i = 0; i < 3000; ++i)
        calls << GeneratedCall(random) + QString::number(i);
    QStringList lines;
    for (int i = 0; i < 5000; ++i) {
        const QString call = calls.at(i < 3000 ? i : int(random() % calls.size()));
        const int minute = 12 * 60 + i / 10;
        QString line = QStringLiteral("DX de S50ARX-#:");
        line += (QString::number(144000 + int(random() % 400)) + QLatin1Char('.') + QString::number(random() % 10))
                    .rightJustified(24 - line.size(), QLatin1Char(' '));
        line += QStringLiteral("  ") + call.leftJustified(13, QLatin1Char(' '));
        line += QStringLiteral("CW 12 dB 25 WPM CQ").leftJustified(31, QLatin1Char(' '));
        line += QStringLiteral("%1%2Z JN76\r\n").arg(minute / 60 % 24, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
        lines << line;
    }
    return lines;
}

// The thread's processor time, microseconds: the machine may be busy with other work.
double ThreadMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Arguments: the contest kind; the path: 0 the store alone, 1 and an open band map, 2 and the
// relay to the LAN as well.
void BM_ClusterBurst5000(benchmark::State &state)
{
    TData &data = Data();
    const auto kind = TContestKind(state.range(0));
    const int path = int(state.range(1));
    const std::unique_ptr<TCustomLog> log =
        CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), data.Db.get());
    log->OwnWWL = QStringLiteral("JN76TA");
    static const QStringList lines = BurstLines();

    TBandMapTable bandMap;
    TPacketSpotsTable packet;
    TSpotStore store(bandMap, packet);
    store.Log = [&] { return log.get(); };
    store.EntryBand = [] { return BenchBand144; };
    store.Now = [] { return QDateTime(QDate(2024, 5, 4), QTime(12, 0), Qt::UTC); };
    T_BandMap *map = nullptr;
    TNetworkCommunication network;
    TClusterSession session(nullptr);
    TSpotLineBuffer buffer;
    session.ParseSpots = [&](const QString &Text) { ParseSpotLines(buffer, store, Text); };
    if (path >= 1) {
        map = TVestaForm::Create<T_BandMap>(nullptr, nullptr, &bandMap, nullptr, nullptr);
        map->BandMap->resize(220, 900);
        map->SetFrequency(144200000);
        store.OnChange = [&] { map->RefreshBandMap(); };
    }
    if (path >= 2) {
        QUdpSocket probe;
        probe.bind(QHostAddress::AnyIPv4, 0);
        network.Port = probe.localPort();
        probe.close();
        if (!network.SetBroadcastAddress(QStringLiteral("127.255.255.255")))
            state.SkipWithError("no loopback network");
        session.SendNetwork = [&](int Kind, const QString &Text) { network.SendMessage(Kind, Text); };
    }

    double first = 0, last = 0;
    for (auto _ : state) {
        bandMap.clear();
        packet.clear();
        buffer.Clear();
        double start = ThreadMicros();
        for (int i = 0; i < lines.size(); ++i) {
            if (i == 500)
                first += ThreadMicros() - start;
            if (i == lines.size() - 500)
                start = ThreadMicros();
            session.ReceiveClusterData(0, lines.at(i));
        }
        last += ThreadMicros() - start;
    }
    delete map;
    state.counters["spots"] = double(bandMap.size());
    state.counters["us_per_spot_first500"] = first / 500 / double(state.iterations());
    state.counters["us_per_spot_last500"] = last / 500 / double(state.iterations());
}
BENCHMARK(BM_ClusterBurst5000)
    ->ArgsProduct({{ckReg1Test, ckKVP}, {0, 1, 2}})
    ->ArgNames({"kind", "path"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);


// The process's resident memory, MB.
double ResidentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

// Cluster text of Count spot lines of distinct calls, about 60 kB to a piece as a read gives it.
QStringList FloodPieces(int Count)
{
    QStringList pieces;
    QString piece;
    for (int i = 0; i < Count; ++i) {
        QString line = QStringLiteral("DX de S50ARX-#:");
        line += QStringLiteral("%1.0").arg(144000 + i % 400).rightJustified(24 - line.size(), QLatin1Char(' '));
        line += QStringLiteral("  ") + QStringLiteral("S5%1F").arg(i).leftJustified(13, QLatin1Char(' '));
        line += QStringLiteral("CW 12 dB 25 WPM CQ").leftJustified(31, QLatin1Char(' ')) + QStringLiteral("1200Z JN76\r\n");
        piece += line;
        if (piece.size() > 60000) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// A flood of 100,000 spots through the link holder's session into the store: the memory after
// the first bound's worth (the baseline) and after the whole flood.
void BM_SpotFloodMemory(benchmark::State &state)
{
    const QStringList first = FloodPieces(int(TSpotStore::MaxSpots));
    const QStringList flood = FloodPieces(100000);
    double baseline = 0, whole = 0;
    qsizetype held = 0;
    for (auto _ : state) {
        TBandMapTable bandMap;
        TPacketSpotsTable packet;
        TSpotStore store(bandMap, packet);
        TClusterSession session(nullptr);
        TSpotLineBuffer buffer;
        session.ParseSpots = [&](const QString &Text) { ParseSpotLines(buffer, store, Text); };
        const double start = ResidentMB();
        for (const QString &piece : first)
            session.ReceiveClusterData(0, piece);
        baseline += ResidentMB() - start;
        for (const QString &piece : flood)
            session.ReceiveClusterData(0, piece);
        whole += ResidentMB() - start;
        held = bandMap.size() + packet.size();
    }
    state.counters["rows_held"] = double(held);
    state.counters["MB_first_bound"] = baseline / double(state.iterations());
    state.counters["MB_whole_flood"] = whole / double(state.iterations());
}
BENCHMARK(BM_SpotFloodMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// 50,000 chat lines into the chat window, with the tones they sound: the memory after the
// first bound's worth (the baseline) and after the whole flood.
void BM_ChatFloodMemory(benchmark::State &state)
{
    double baseline = 0, whole = 0;
    qsizetype tones = 0;
    for (auto _ : state) {
        TToneRecorder tone;
        auto *chat = TVestaForm::Create<T_ChatForm>(nullptr, nullptr);
        chat->Tone = &tone;
        const double start = ResidentMB();
        for (int i = 0; i < 50000; ++i) {
            if (i == T_ChatForm::MaxLines)
                baseline += ResidentMB() - start;
            chat->ShowIncomingMessage(QStringLiteral("<12:00>flood: line %1 ").arg(i) + QString(60, QLatin1Char('x')));
        }
        whole += ResidentMB() - start;
        tones = tone.Played.size();
        delete chat;
    }
    state.counters["tones"] = double(tones);
    state.counters["MB_first_bound"] = baseline / double(state.iterations());
    state.counters["MB_whole_flood"] = whole / double(state.iterations());
}
BENCHMARK(BM_ChatFloodMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// One datagram of Count frames: "</TLG>" repeated (kind 0, as a flood sends it, each a text
// for the chat) or whole frames "<TLG>n</TLG>" (kind 1), split by the network object with the
// chat and frame handlers counting what reaches them. The cost per frame must not grow with
// the count.
QString DatagramOfFrames(int Count, bool Whole)
{
    QString text;
    for (int i = 0; i < Count; ++i)
        text += Whole ? QStringLiteral("<TLG>%1</TLG>").arg(i) : QStringLiteral("</TLG>");
    return text;
}

void BM_SplitFramesOfADatagram(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString text = DatagramOfFrames(count, state.range(1) != 0);
    TNetworkCommunication network;
    qint64 handed = 0;
    network.OnChat = [&](QObject *, const QString &) { ++handed; };
    network.OnMessage = [&](QObject *, const QString &) { ++handed; };
    for (auto _ : state)
        network.SplitFrames(QStringLiteral("192.168.1.7:6767"), text);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["handed_per_datagram"] = double(handed) / double(state.iterations());
    state.counters["per_frame"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SplitFramesOfADatagram)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"frames", "whole"})
    ->Unit(benchmark::kMicrosecond);

void BM_BaselineCountFrameEnds(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString text = DatagramOfFrames(count, state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.count(QStringLiteral("</TLG>")));
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_frame"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BaselineCountFrameEnds)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"frames", "whole"})
    ->Unit(benchmark::kMicrosecond);

}
