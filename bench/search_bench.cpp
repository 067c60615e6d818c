// The partial-call search with a 100,000-call library and a 20,000-contact log, each figure
// beside a baseline measured in the same run:
// - typing calls, one search per keystroke, against a plain substring scan of the same calls
//   (latency per keystroke: p50, p99 and the worst, in microseconds);
// - loading the library into memory against a plain SQLite read of the same rows;
// - importing a 100,000-line .vhf library file against plain SQLite inserts of the same rows;
// - reading the log's calls against a plain SQLite read of the same columns.
// The library's calls come from MASTER.SCP of Debian's hamradio-files when it is installed,
// topped up with generated calls.
#include "bench_data.h"
#include "core/call_library.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/library_import.h"
#include "core/partial_search.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <sqlite3.h>

namespace {

constexpr int LibraryCount = 100000;
constexpr int ContactCount = 20000;
const QString &Band144 = BenchBand144;

// Test data made once per run: the library file, the library table, the contest table.
struct TData {
    QTemporaryDir Dir;
    QString VHFFile;
    QString ContestFile;
    std::vector<TLibraryRow> LibraryRows;
    QStringList LogCalls;
    QStringList Typed;  // the calls typed in the typing benchmarks

    TData()
    {
        std::mt19937 random(20240504);
        QStringList calls;
        QSet<QString> seen;
        QStringList master;
        if (ReadTextLines(QStringLiteral("/usr/share/hamradio-files/MASTER.SCP"), master, nullptr))
            for (const QString &line : master) {
                const QString call = line.trimmed();
                if (!call.isEmpty() && !call.startsWith(QLatin1Char('#')) && call.size() <= 13 && !seen.contains(call)) {
                    seen.insert(call);
                    calls << call;
                }
            }
        while (calls.size() < LibraryCount) {
            const QString call = GeneratedCall(random);
            if (!seen.contains(call)) {
                seen.insert(call);
                calls << call;
            }
        }
        calls = calls.mid(0, LibraryCount);

        // The .vhf file: one line per call, one or two locators, band flags.
        QStringList lines{VHFLibraryHeader, QString(72, QLatin1Char('-'))};
        for (const QString &call : calls) {
            const QString ul1 = RandomLocator(random);
            const QString ul2 = random() % 10 == 0 ? RandomLocator(random) : QString();
            QString flags;
            for (int k = 0; k < 8; ++k)
                flags += random() % 3 == 0 ? QLatin1Char('1') : QLatin1Char('0');
            lines << call.leftJustified(14) + ul1.leftJustified(14) + ul2.leftJustified(14) + flags;
            LibraryRows.push_back({call, ul1, TBandMask(random() % 0x8000), QStringLiteral("2002"), QString()});
        }
        VHFFile = Dir.filePath(QStringLiteral("library.vhf"));
        WriteTextFile(VHFFile, lines, nullptr);
        {
            TCallLibrary library;
            library.Open(QStringLiteral("vhfmstr"), Dir.path());
            TScopedMessageCapture messages;
            ImportVHFLibrary(library, VHFFile);
        }

        // The log: 70 % of its calls from the library, the rest unknown; a call now and then
        // worked on a second band; portable calls now and then.
        ContestFile = Dir.filePath(QStringLiteral("Contest.dat"));
        CreateLogTable(ContestFile);
        auto db = OpenLogTable(ContestFile);
        LogCalls = FillBenchLog(*db, calls, random, ContactCount);

        // Typed: calls of the log, calls only in the library, unknown calls.
        Typed = TypedCallMix(LogCalls, calls, random, 400);
    }
};

TData &Data()
{
    static TData data;
    return data;
}

using Clock = std::chrono::steady_clock;

// Types every call of the set, one search per keystroke from the second character on, after
// clearing the entry line. WithStoring: each call is then stored, as a contest goes on.
void Typing(benchmark::State &state, bool withStoring)
{
    TData &data = Data();
    TBenchEngine bench(data.ContestFile, data.Dir.path());
    TPartialSearchEngine &engine = bench.Engine;
    TQuery insert(*bench.Db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                      " Received_WWL, QSO_points) VALUES ('2024-05-05', '10:00', :Band, :N, :Call,"
                                      " :BaseCall, 'SSB', 'JN76TO', 100)")
                               .arg(ContestTableName));
    int number = 100000;
    std::vector<double> micros;
    for (auto _ : state) {
        for (const QString &call : data.Typed) {
            engine.Search(QString(), Band144, number, QString());
            for (int length = 1; length <= call.size(); ++length) {
                const QString pattern = call.left(length);
                const auto start = Clock::now();
                engine.Search(pattern, Band144, number, QString());
                benchmark::DoNotOptimize(engine.Results().size());
                const auto stop = Clock::now();
                if (length >= 2)
                    micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
            }
            if (withStoring) {
                state.PauseTiming();
                insert.BindText(QStringLiteral("Band"), Band144);
                insert.BindInt(QStringLiteral("N"), ++number);
                insert.BindText(QStringLiteral("Call"), call);
                insert.BindText(QStringLiteral("BaseCall"), BaseCall(call));
                insert.Exec();
                state.ResumeTiming();
            }
        }
    }
    ReportLatencies(state, micros);
}

// The first key of a call that searches: two letters, always a full search (the lists of a
// two-letter pattern are the longest, thousands of calls).
void BM_TwoLetterSearch(benchmark::State &state)
{
    TData &data = Data();
    TBenchEngine bench(data.ContestFile, data.Dir.path());
    TPartialSearchEngine &engine = bench.Engine;
    std::vector<double> micros;
    for (auto _ : state) {
        for (const QString &call : data.Typed) {
            engine.Search(QString(), Band144, 100000, QString());
            const auto start = Clock::now();
            engine.Search(call.left(2), Band144, 100000, QString());
            benchmark::DoNotOptimize(engine.Results().size());
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    ReportLatencies(state, micros);
}
BENCHMARK(BM_TwoLetterSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: per keystroke, a plain substring scan of the library's and the log's calls.
void BM_BaselineSubstringScanPerKeystroke(benchmark::State &state)
{
    TData &data = Data();
    QStringList calls;
    for (const TLibraryRow &row : data.LibraryRows)
        calls << row.Call;
    calls << data.LogCalls;
    std::vector<double> micros;
    for (auto _ : state) {
        for (const QString &call : data.Typed) {
            for (int length = 2; length <= call.size(); ++length) {
                const QString pattern = call.left(length);
                const auto start = Clock::now();
                int found = 0;
                for (const QString &text : std::as_const(calls))
                    found += text.contains(pattern);
                benchmark::DoNotOptimize(found);
                const auto stop = Clock::now();
                micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
            }
        }
    }
    ReportLatencies(state, micros);
}
BENCHMARK(BM_BaselineSubstringScanPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypingCalls(benchmark::State &state)
{
    Typing(state, false);
}
BENCHMARK(BM_TypingCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypingCallsAndStoringEach(benchmark::State &state)
{
    Typing(state, true);
}
BENCHMARK(BM_TypingCallsAndStoringEach)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: per locator, a plain scan of the library's locators.
void BM_BaselineLocatorScan(benchmark::State &state)
{
    TData &data = Data();
    int next = 0;
    for (auto _ : state) {
        const QString &wwl = data.LibraryRows[size_t(next++ % 1000) * 97].WWL;
        int found = 0;
        for (const TLibraryRow &row : data.LibraryRows)
            found += row.WWL == wwl;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BaselineLocatorScan)->Unit(benchmark::kMicrosecond);

// A locator typed: the calls logged and known there.
void BM_LocatorSearch(benchmark::State &state)
{
    TData &data = Data();
    auto db = OpenLogTable(data.ContestFile);
    TCallLibrary library;
    library.Open(QStringLiteral("vhfmstr"), data.Dir.path());
    TPartialSearchEngine engine;
    engine.SetLogDatabase(db.get());
    engine.SetLibrary(&library);
    int next = 0;
    for (auto _ : state) {
        engine.SearchByLocator(data.LibraryRows[size_t(next++ % 1000) * 97].WWL, Band144);
        benchmark::DoNotOptimize(engine.Results().size());
    }
}
BENCHMARK(BM_LocatorSearch)->Unit(benchmark::kMicrosecond);

// Baseline: the library's rows read with a plain statement.
void BM_BaselineReadLibraryRows(benchmark::State &state)
{
    TData &data = Data();
    TDatabase db;
    db.Open(TCallLibrary::FileNameOf(QStringLiteral("vhfmstr"), data.Dir.path()), false);
    for (auto _ : state) {
        TQuery query(db, QStringLiteral("SELECT Call, WWL, QRV, Last_active, Info FROM vhfmstr ORDER BY Call"));
        qsizetype length = 0;
        while (query.Next())
            length += query.Text(0).size() + query.Text(1).size() + query.Int(2) + query.Text(3).size() + query.Text(4).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_BaselineReadLibraryRows)->Unit(benchmark::kMillisecond);

void BM_LoadLibrary(benchmark::State &state)
{
    TData &data = Data();
    TCallLibrary library;
    library.Open(QStringLiteral("vhfmstr"), data.Dir.path());
    for (auto _ : state) {
        library.Reload();
        benchmark::DoNotOptimize(library.Count());
    }
    state.counters["rows"] = library.Count();
}
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond);

// Baseline: the same rows inserted with plain statements in one transaction.
void BM_BaselineInsertLibraryRows(benchmark::State &state)
{
    TData &data = Data();
    QTemporaryDir dir;
    TDatabase db;
    db.Open(dir.filePath(QStringLiteral("plain.dat")), true);
    db.Exec(QStringLiteral("CREATE TABLE vhfmstr (Call TEXT, WWL TEXT, QRV INTEGER NOT NULL DEFAULT 0, Last_active TEXT,"
                           " Info TEXT); CREATE INDEX vhfmstr_ByCall ON vhfmstr (Call)"));
    for (auto _ : state) {
        TTransaction transaction(db);
        db.Exec(QStringLiteral("DELETE FROM vhfmstr"));
        TQuery insert(db, QStringLiteral("INSERT INTO vhfmstr (Call, WWL, QRV, Last_active) VALUES (:C, :W, :Q, '2002')"));
        for (const TLibraryRow &row : data.LibraryRows) {
            insert.BindText(QStringLiteral("C"), row.Call);
            insert.BindText(QStringLiteral("W"), row.WWL);
            insert.BindInt64(QStringLiteral("Q"), row.QRV);
            insert.Exec();
        }
        transaction.Commit();
    }
}
BENCHMARK(BM_BaselineInsertLibraryRows)->Unit(benchmark::kMillisecond);

void BM_ImportVHFLibrary(benchmark::State &state)
{
    TData &data = Data();
    QTemporaryDir dir;
    TCallLibrary library;
    library.Open(QStringLiteral("vhfmstr"), dir.path());
    TScopedMessageCapture messages;
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportVHFLibrary(library, data.VHFFile));
    state.counters["rows"] = library.Count();
}
BENCHMARK(BM_ImportVHFLibrary)->Unit(benchmark::kMillisecond);

// Baseline: the log's calls, bands and modes read with a plain statement.
void BM_BaselineReadLogCalls(benchmark::State &state)
{
    TData &data = Data();
    auto db = OpenLogTable(data.ContestFile);
    for (auto _ : state) {
        TQuery query(*db, QStringLiteral("SELECT rowid, Call, Band, Mode FROM %1").arg(ContestTableName));
        qsizetype length = 0;
        while (query.Next())
            length += query.Int64(0) + query.Text(1).size() + query.Text(2).size() + query.Text(3).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_BaselineReadLogCalls)->Unit(benchmark::kMillisecond);

// The log's calls read when a contest opens or the log was changed other than by appending.
void BM_ReadLogCalls(benchmark::State &state)
{
    TData &data = Data();
    auto db = OpenLogTable(data.ContestFile);
    TPartialSearchEngine engine;
    for (auto _ : state)
        engine.SetLogDatabase(db.get());
}
BENCHMARK(BM_ReadLogCalls)->Unit(benchmark::kMillisecond);

}
