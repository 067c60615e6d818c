// Test data shared by the benchmarks: random calls and locators, and a contest log filled with
// them (60 % of the contacts on 144 MHz, the rest on three other bands).
#pragma once
#include "core/call_library.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/locator.h"
#include "core/partial_search.h"
#include "platform/database.h"
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <vector>

inline const QString BenchBand144 = QStringLiteral("144 MHz");

// A locator of fields I to R and L to R, as the imports take them.
inline QString RandomLocator(std::mt19937 &random)
{
    auto pick = [&random](char from, int count) { return char(from + int(random() % unsigned(count))); };
    const char text[] = {pick('I', 10), pick('L', 7), pick('0', 10), pick('0', 10), pick('A', 24), pick('A', 24), 0};
    return QString::fromLatin1(text);
}

inline QString GeneratedCall(std::mt19937 &random)
{
    static const char *const prefixes[] = {"S5", "9A", "OE", "OK", "OM", "HA", "DL", "DK", "I", "IZ", "YU",
                                           "SP", "F", "G", "PA", "ON", "HB9", "YO", "LZ", "SV", "E7", "Z3"};
    QString call = QLatin1String(prefixes[random() % std::size(prefixes)]);
    if (!call.back().isDigit())
        call += QChar(char('0' + random() % 10));
    for (int n = 1 + int(random() % 3); n > 0; --n)
        call += QChar(char('A' + random() % 26));
    return call;
}

// A call library of count different random calls, with random locators and bands, written to
// Folder. Returns the calls in their order.
inline QStringList MakeBenchLibrary(std::mt19937 &random, int count, const QString &folder)
{
    QStringList calls;
    QSet<QString> seen;
    std::vector<TLibraryRow> rows;
    while (calls.size() < count) {
        const QString call = GeneratedCall(random);
        if (seen.contains(call))
            continue;
        seen.insert(call);
        calls << call;
        rows.push_back({call, RandomLocator(random), TBandMask(random() % 0x8000), QStringLiteral("2002"), QString()});
    }
    TCallLibrary library;
    library.Open(QStringLiteral("vhfmstr"), folder);
    library.ReplaceRows(rows);
    return calls;
}

// Stores count valid contacts: 70 % of their calls from calls, the rest unknown, portable calls
// now and then. Returns the calls in the order stored.
inline QStringList FillBenchLog(TDatabase &db, const QStringList &calls, std::mt19937 &random, int count)
{
    const QString bands[] = {BenchBand144, QStringLiteral("432 MHz"), QStringLiteral("1,3 GHz"), QStringLiteral("50 MHz")};
    QStringList logCalls;
    TTransaction transaction(db);
    TQuery insert(db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                     " Sent_RST, Received_RST, Received_QSO_number, Received_WWL, QSO_points)"
                                     " VALUES ('2024-05-04', :Time, :Band, :N, :Call, :BaseCall, 'SSB', '59',"
                                     " '59', 1, :WWL, :P)")
                              .arg(ContestTableName));
    int numbers[4] = {};
    for (int i = 0; i < count; ++i) {
        QString call = random() % 10 < 7 ? calls.at(int(random() % calls.size())) : GeneratedCall(random);
        if (random() % 20 == 0)
            call += QStringLiteral("/P");
        const int band = random() % 10 < 6 ? 0 : int(1 + random() % 3);
        insert.BindText(QStringLiteral("Time"), QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        insert.BindText(QStringLiteral("Band"), bands[band]);
        insert.BindInt(QStringLiteral("N"), ++numbers[band]);
        insert.BindText(QStringLiteral("Call"), call);
        insert.BindText(QStringLiteral("BaseCall"), BaseCall(call));
        insert.BindText(QStringLiteral("WWL"), RandomLocator(random));
        insert.BindInt(QStringLiteral("P"), 100);
        insert.Exec();
        logCalls << call;
    }
    transaction.Commit();
    return logCalls;
}

// Calls typed in a run: 40 % calls of the log, 40 % calls only in the library, 20 % unknown.
inline QStringList TypedCallMix(const QStringList &logCalls, const QStringList &calls, std::mt19937 &random, int count)
{
    QStringList typed;
    for (int i = 0; i < count; ++i) {
        const int kind = int(random() % 10);
        typed << (kind < 4 ? logCalls.at(int(random() % logCalls.size()))
                  : kind < 8 ? calls.at(int(random() % calls.size()))
                             : GeneratedCall(random));
    }
    return typed;
}

// Per-keystroke times as counters: their number, median, 99th percentile and maximum in µs, and
// the share of keystrokes over one frame of 16 ms, in percent.
inline void ReportLatencies(benchmark::State &state, std::vector<double> &micros)
{
    std::sort(micros.begin(), micros.end());
    const auto slow = std::count_if(micros.begin(), micros.end(), [](double us) { return us > 16000.0; });
    state.counters["over_16ms_pct"] = micros.empty() ? 0.0 : 100.0 * double(slow) / double(micros.size());
    auto at = [&micros](double q) { return micros.empty() ? 0.0 : micros[size_t(q * double(micros.size() - 1))]; };
    state.counters["keystrokes"] = double(micros.size());
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.empty() ? 0.0 : micros.back();
}

// Stores count contacts on 144 MHz numbered from 1: the first 10,000 on 4 May, the rest on 5 May,
// one a minute, every third in CW, with the points, distance and azimuth from JN76TA. Call and
// Locator make each contact's call (from its index) and locator; ExtraColumns and ExtraValues add
// columns of the same value in every row (", Remarks" and ", 'remark'").
inline void FillDistanceLog(TDatabase &db, int count, std::mt19937 &random,
                            const std::function<QString(std::mt19937 &, int)> &call,
                            const std::function<QString(std::mt19937 &)> &locator,
                            const QString &extraColumns = QString(), const QString &extraValues = QString())
{
    TTransaction transaction(db);
    TQuery insert(db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall,"
                                     " Mode, Sent_RST, Received_RST, Received_QSO_number, Received_WWL,"
                                     " QSO_points, QSO_distance, QSO_azimuth%2)"
                                     " VALUES (:Date, :Time, :Band, :N, :Call, :Call, :Mode, '59', '59', :R,"
                                     " :WWL, :P, :P, :A%3)")
                          .arg(ContestTableName, extraColumns, extraValues));
    for (int i = 0; i < count; ++i) {
        const QString wwl = locator(random);
        insert.BindText(QStringLiteral("Date"), i < 10000 ? QStringLiteral("2024-05-04") : QStringLiteral("2024-05-05"));
        insert.BindText(QStringLiteral("Time"), QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        insert.BindText(QStringLiteral("Band"), BenchBand144);
        insert.BindInt(QStringLiteral("N"), i + 1);
        insert.BindText(QStringLiteral("Call"), call(random, i));
        insert.BindText(QStringLiteral("Mode"), i % 3 == 0 ? QStringLiteral("CW") : QStringLiteral("SSB"));
        insert.BindInt(QStringLiteral("R"), int(random() % 900) + 1);
        insert.BindText(QStringLiteral("WWL"), wwl);
        insert.BindInt(QStringLiteral("P"), QRB(QStringLiteral("JN76TA"), wwl));
        insert.BindInt(QStringLiteral("A"), Azimuth(QStringLiteral("JN76TA"), wwl));
        insert.Exec();
    }
    transaction.Commit();
}

// A copy of File in Folder under Name (an older copy replaced).
inline QString BenchCopy(const QString &file, const QTemporaryDir &folder, const QString &name)
{
    const QString copy = folder.filePath(name);
    QFile::remove(copy);
    QFile::copy(file, copy);
    return copy;
}

// The search engine on a copy of a contest file, with the call library of a folder.
struct TBenchEngine {
    QTemporaryDir Dir;
    std::unique_ptr<TDatabase> Db;
    TCallLibrary Library;
    TPartialSearchEngine Engine;

    TBenchEngine(const QString &contestFile, const QString &libraryFolder)
    {
        Db = OpenLogTable(BenchCopy(contestFile, Dir, QStringLiteral("Contest.dat")));
        Library.Open(QStringLiteral("vhfmstr"), libraryFolder);
        Engine.SetLogDatabase(Db.get());
        Engine.SetLibrary(&Library);
    }
};

// Baseline for the imports: in each iteration every row of the contest in SourceFile inserted
// into a fresh empty contest (from FreshEmpty, untimed) by one prepared statement in one
// transaction.
inline void BaselineInsertRows(benchmark::State &state, const QString &sourceFile,
                               const std::function<QString()> &freshEmpty)
{
    auto source = OpenLogTable(sourceFile);
    for (auto _ : state) {
        state.PauseTiming();
        auto target = OpenLogTable(freshEmpty());
        state.ResumeTiming();
        TTransaction transaction(*target);
        sqlite3_stmt *read = nullptr;
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(source->Handle(), "SELECT * FROM Tekmovanje", -1, &read, nullptr);
        sqlite3_prepare_v2(target->Handle(), "INSERT INTO Tekmovanje VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int c = 0; c < 25; ++c)
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(read, c));
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(insert);
        transaction.Commit();
    }
}
