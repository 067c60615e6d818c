// Test data shared by the benchmarks: random calls and locators, and a contest log filled with
// them (60 % of the contacts on 144 MHz, the rest on three other bands).
#pragma once
#include "core/common.h"
#include "core/contest_table.h"
#include "platform/database.h"
#include <QString>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <iterator>
#include <random>
#include <vector>

inline const QString BenchBand144 = QStringLiteral("144 MHz");

inline QString RandomLocator(std::mt19937 &random)
{
    auto pick = [&random](char from, int count) { return char(from + int(random() % unsigned(count))); };
    const char text[] = {pick('I', 10), pick('L', 8), pick('0', 10), pick('0', 10), pick('A', 24), pick('A', 24), 0};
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

// Per-keystroke times as counters: their number, median, 99th percentile and maximum in µs.
inline void ReportLatencies(benchmark::State &state, std::vector<double> &micros)
{
    std::sort(micros.begin(), micros.end());
    auto at = [&micros](double q) { return micros.empty() ? 0.0 : micros[size_t(q * double(micros.size() - 1))]; };
    state.counters["keystrokes"] = double(micros.size());
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.empty() ? 0.0 : micros.back();
}
