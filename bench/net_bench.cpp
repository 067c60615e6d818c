// The spot store and the band map at contest size: a 3,000-line SH/DX answer parsed and stored
// against a 20,000-contact KVP log (the duplicate and multiplier marks included), beside a bare
// line split and one indexed lookup of the same run; the band map rebuilt and painted with
// 3,000 spots, beside the scale painted alone. Goals: under 0.2 ms a spot, under 10 ms a refresh.
#include "bench_data.h"
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "net/band_map_form.h"
#include "net/spot_store.h"
#include "platform/database.h"
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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

}
