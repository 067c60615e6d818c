// Typing calls key by key into the real entry window (offscreen) with a 100,000-call library and
// a 20,000-contact log: the latency of each keystroke in the Call field, the key handling, the
// call search, the duplicate test, the status line and the repaint of the window included,
// beside the bare search engine's time for the same keystrokes in the same run (p50, p99, the
// worst, in microseconds, and the share over 16 ms). The goal is under 16 ms at the 99th
// percentile. Beside the keystrokes, probe_p50_us and probe_max_us: a fixed 0.1 ms piece of work
// timed after each keystroke; machine_pause_max_us, machine_pauses_over_16ms and
// machine_pauses_over_50ms: the pauses a watcher thread saw over the whole run (TMachineWatch);
// slow_keys: the keystrokes over 50 ms; slow_keys_in_machine_pause: those of them that
// overlapped such a pause over 16 ms.
// BM_MachinePausesAlone reports the same machine_* figures for 10 s of the machine alone.
#include "bench_data.h"
#include "bench_entry.h"
#include "core/call_library.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "core/partial_search.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "entry/partial_call_search_form.h"
#include "entry/simulator.h"
#include "platform/tone.h"
#include "platform/database.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

namespace {

constexpr int LibraryCount = 100000;
constexpr int ContactCount = 20000;
const QString &Band144 = BenchBand144;

// The library and the contest, made once per run.
struct TData {
    QTemporaryDir Dir;
    QString ContestFile;
    QStringList Typed;

    TData()
    {
        std::mt19937 random(20240504);
        const QStringList calls = MakeBenchLibrary(random, LibraryCount, Dir.path());
        ContestFile = Dir.filePath(QStringLiteral("Contest.dat"));
        CreateLogTable(ContestFile);
        auto db = OpenLogTable(ContestFile);
        const QStringList logCalls = FillBenchLog(*db, calls, random, ContactCount);
        // Typed: calls of the log (duplicates on 144 MHz now and then), library-only calls,
        // unknown calls.
        Typed = TypedCallMix(logCalls, calls, random, 300);
    }
};

TData &Data()
{
    static TData data;
    return data;
}

// The machine alone: the watcher of the typing benchmarks run for 10 s with nothing else, so
// that its pauses can be told from the program's.
void BM_MachinePausesAlone(benchmark::State &state)
{
    TMachineWatch machine;
    machine.Start();
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::seconds(10));
    machine.Stop();
    machine.Report(state);
}
BENCHMARK(BM_MachinePausesAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Baseline: the bare search engine, one search per keystroke of the same calls.
void BM_BareEnginePerKeystroke(benchmark::State &state)
{
    TData &data = Data();
    TBenchEngine bench(data.ContestFile, data.Dir.path());
    TPartialSearchEngine &engine = bench.Engine;
    std::vector<double> micros;
    for (auto _ : state) {
        for (const QString &call : data.Typed) {
            engine.Search(QString(), Band144, 100000, QString());
            for (int length = 1; length <= call.size(); ++length) {
                const auto start = SteadyClock::now();
                engine.Search(call.left(length), Band144, 100000, QString());
                benchmark::DoNotOptimize(engine.Results().size());
                micros.push_back(Micros(start, SteadyClock::now()));
            }
        }
    }
    ReportLatencies(state, micros);
}
BENCHMARK(BM_BareEnginePerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(2);

// The folder of the log's copy, made before the window opens on it.
struct TCopyFolder {
    QTemporaryDir Dir;
};

// The entry window on a copy of the log, with the partial call search window beside it.
struct TEntryWindowOnCopy : TCopyFolder, TBenchEntryWindow {
    explicit TEntryWindowOnCopy(TData &data)
        : TBenchEntryWindow(BenchCopy(data.ContestFile, Dir, QStringLiteral("Contest.dat")), data.Dir.path())
    {
    }
    // The keystrokes of one call, each timed from the key press until the windows have painted.
    // Probe, when given, is run after each keystroke; Keys, when given, gets each keystroke's
    // start and end.
    void TypeCall(const QString &call, std::vector<double> &micros, TStallProbe *probe = nullptr,
                  std::vector<TTimeSpan> *keys = nullptr)
    {
        Form->Call->clear();
        QApplication::processEvents();
        for (QChar key : call) {
            const auto start = SteadyClock::now();
            SendKey(Form->Call, key);
            AwaitTypedKey(Form, start);  // the search and the repaints
            const auto stop = SteadyClock::now();
            micros.push_back(Micros(start, stop));
            if (keys)
                keys->push_back({start, stop});
            if (probe)
                probe->Run();
        }
    }
};

// Each keystroke of the typed calls, timed from the key press until the windows have painted.
void BM_EntryWindowPerKeystroke(benchmark::State &state)
{
    TData &data = Data();
    TEntryWindowOnCopy window(data);
    std::vector<double> micros;
    TStallProbe probe;
    TMachineWatch machine;
    std::vector<TTimeSpan> keys;
    machine.Start();
    for (auto _ : state)
        for (const QString &call : data.Typed)
            window.TypeCall(call, micros, &probe, &keys);
    machine.Stop();
    ReportLatencies(state, micros);
    probe.Report(state);
    machine.Report(state, &keys);
    state.counters["dupes_seen"] = double(window.Tones.Played.size());
}
BENCHMARK(BM_EntryWindowPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(2);


// The contest simulator's contacts: each stored through the entry window's own Enter, beside the
// same number of bare durable INSERTs into the same log in the same run (contacts per second;
// the goal is at least 50 through the window).
constexpr int SimulatedContacts = 200;

void BM_BareDurableInsert(benchmark::State &state)
{
    TData &data = Data();
    QTemporaryDir dir;
    const QString contest = BenchCopy(data.ContestFile, dir, QStringLiteral("Contest.dat"));
    auto db = OpenLogTable(contest);
    TCallLibrary library;
    library.Open(QStringLiteral("vhfmstr"), data.Dir.path());
    std::mt19937 random(7);
    TQuery insert(*db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                      " Sent_RST, Received_RST, Received_QSO_number, Received_WWL, QSO_points)"
                                      " VALUES ('2024-05-04', '14:05', :Band, :N, :Call, :BaseCall, 'SSB', '59',"
                                      " '59', :R, :WWL, 100)")
                              .arg(ContestTableName));
    int number = 100000;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        for (int i = 0; i < SimulatedContacts; ++i) {
            const TLibraryRow &row = library.Row(int(random() % library.Count()));
            insert.BindText(QStringLiteral("Band"), Band144);
            insert.BindInt(QStringLiteral("N"), ++number);
            insert.BindText(QStringLiteral("Call"), row.Call);
            insert.BindText(QStringLiteral("BaseCall"), BaseCall(row.Call));
            insert.BindInt(QStringLiteral("R"), int(random() % 1000));
            insert.BindText(QStringLiteral("WWL"), row.WWL);
            insert.Exec();
        }
        seconds += Micros(start, SteadyClock::now()) / 1e6;
    }
    state.counters["contacts_per_s"] = double(SimulatedContacts) * double(state.iterations()) / seconds;
}
BENCHMARK(BM_BareDurableInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

TContestSimulator SeededSimulator(std::mt19937 &random)
{
    return TContestSimulator([&random](int Low, int High) {
        return Low < High ? Low + int(random() % unsigned(High - Low)) : Low;
    });
}

void BM_SimulatorLogging(benchmark::State &state)
{
    TData &data = Data();
    TEntryWindowOnCopy window(data);
    std::mt19937 random(7);
    const TContestSimulator simulator = SeededSimulator(random);
    double seconds = 0;
    int stored = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        for (int i = 0; i < SimulatedContacts; ++i) {
            simulator.PostContact(window.Library, *window.Form);
            QApplication::processEvents();
        }
        seconds += Micros(start, SteadyClock::now()) / 1e6;
        stored += SimulatedContacts;
    }
    state.counters["contacts_per_s"] = double(stored) / seconds;
}
BENCHMARK(BM_SimulatorLogging)->Unit(benchmark::kMillisecond)->Iterations(1);

// While the simulator logs ten contacts a second, a call is typed between its contacts and the
// grid refreshed: keystroke and refresh latencies (goal: p99 under 16 ms).
void BM_TypingWhileSimulatorLogs(benchmark::State &state)
{
    TData &data = Data();
    TEntryWindowOnCopy window(data);
    std::mt19937 random(11);
    const TContestSimulator simulator = SeededSimulator(random);
    std::vector<double> keys, refreshes;
    TStallProbe probe;
    TMachineWatch machine;
    std::vector<TTimeSpan> keyIntervals;
    machine.Start();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const auto slot = SteadyClock::now();
            simulator.PostContact(window.Library, *window.Form);
            QApplication::processEvents();
            window.TypeCall(data.Typed.at(i % data.Typed.size()), keys, &probe, &keyIntervals);
            window.Form->Call->clear();
            const auto start = SteadyClock::now();
            window.Form->RefreshTables();
            QApplication::processEvents();
            refreshes.push_back(Micros(start, SteadyClock::now()));
            while (SteadyClock::now() - slot < std::chrono::milliseconds(100))
                QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    machine.Stop();
    std::sort(refreshes.begin(), refreshes.end());
    state.counters["refresh_p99_us"] = refreshes.empty() ? 0.0 : refreshes[size_t(0.99 * double(refreshes.size() - 1))];
    ReportLatencies(state, keys);
    probe.Report(state);
    machine.Report(state, &keyIntervals);
}
BENCHMARK(BM_TypingWhileSimulatorLogs)->Unit(benchmark::kMillisecond)->Iterations(1);

}
