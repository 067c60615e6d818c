// The entry window in the benchmarks: keys sent to it as the keyboard sends them, and the window
// on a contest with the partial call search window beside it, both floating and shown.
#pragma once
#include "bench_data.h"
#include "core/call_library.h"
#include "core/contest_types.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "entry/partial_call_search_form.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "platform/tone.h"
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <chrono>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <numeric>
#include <random>
#include <stop_token>
#include <thread>
#include <vector>

using SteadyClock = std::chrono::steady_clock;

inline double Micros(SteadyClock::time_point start, SteadyClock::time_point stop)
{
    return std::chrono::duration<double, std::micro>(stop - start).count();
}

// Baseline for the worst keystrokes: the same small fixed piece of work (about 0.1 ms of
// dependent reads over 256 KB, which stays in the cache) timed between the keystrokes. Its
// worst case shows how far the machine itself stalled the program during the run: a keystroke
// that took long while the probe did too says more about the machine than about the program.
class TStallProbe {
public:
    TStallProbe() : FNext(64 * 1024)
    {
        std::mt19937 random(5);
        std::vector<unsigned> order(FNext.size());
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin(), order.end(), random);
        for (size_t i = 0; i < order.size(); ++i)
            FNext[order[i]] = order[(i + 1) % order.size()];
    }
    void Run()
    {
        const auto start = SteadyClock::now();
        unsigned at = 0;
        for (int i = 0; i < 20000; ++i)
            at = FNext[at];
        benchmark::DoNotOptimize(at);
        FMicros.push_back(Micros(start, SteadyClock::now()));
    }
    // probe_p50_us and probe_max_us.
    void Report(benchmark::State &state)
    {
        std::sort(FMicros.begin(), FMicros.end());
        state.counters["probe_p50_us"] = FMicros.empty() ? 0.0 : FMicros[FMicros.size() / 2];
        state.counters["probe_max_us"] = FMicros.empty() ? 0.0 : FMicros.back();
    }

private:
    std::vector<unsigned> FNext;
    std::vector<double> FMicros;
};

// A stretch of time: a timed keystroke (from the key press until the windows have painted) or
// a pause of the machine.
struct TTimeSpan {
    SteadyClock::time_point Start;
    SteadyClock::time_point Stop;
};

// The machine's own pauses during a run. On a virtual machine the whole guest, or one of its
// CPUs, now and then stops for tens of milliseconds (the host's doing, without steal time in
// /proc/stat); a keystroke caught in such a pause is slow whatever the program does, and the
// 0.1 ms stall probe seldom happens to run in one. So a thread beside the benchmark loops, from
// Start() to Stop(), over a small buffer (a chain of 2,000 dependent reads scattered over 50
// pages, some 10 us a pass) and times every pass from the end of the one before, so that no
// instant goes unwatched. A pass far longer than usual is a pause the watcher suffered, not work
// it did; a slow keystroke that overlapped one says more about the machine than about the
// program. The thread is not pinned (the scheduler keeps it off the GUI thread's CPU when another
// is free; it keeps one CPU busy while it runs), its buffer stays in the cache, and it keeps
// only the longest pass and the passes over 16 ms.
class TMachineWatch {
public:
    static constexpr double PauseMicros = 16000.0;      // a pass this long is a pause
    static constexpr double LongPauseMicros = 50000.0;
    static constexpr double SlowKeyMicros = 50000.0;    // a keystroke this long is slow
    static constexpr int ReadsPerPass = 2000;

    TMachineWatch() : FNext(50 * 4096 / sizeof(unsigned))
    {
        // A cycle through 2,000 slots picked at random: each holds the index of the next.
        std::mt19937 random(3);
        std::vector<unsigned> chain(FNext.size());
        std::iota(chain.begin(), chain.end(), 0u);
        std::shuffle(chain.begin(), chain.end(), random);
        chain.resize(ReadsPerPass);
        for (size_t i = 0; i < chain.size(); ++i)
            FNext[chain[i]] = chain[(i + 1) % chain.size()];
        FFirst = chain.front();
    }
    ~TMachineWatch() { Stop(); }
    TMachineWatch(const TMachineWatch &) = delete;
    TMachineWatch &operator=(const TMachineWatch &) = delete;

    void Start()
    {
        FThread = std::jthread([this](std::stop_token stop) { Watch(stop); });
    }
    // Ends the thread; the figures may be read after it.
    void Stop()
    {
        if (FThread.joinable()) {
            FThread.request_stop();
            FThread.join();
        }
    }
    // machine_pause_max_us, machine_pauses_over_16ms, machine_pauses_over_50ms and, given the
    // timed keystrokes, slow_keys (those over 50 ms) and slow_keys_in_machine_pause (those of
    // them that overlapped a pause of the watcher).
    void Report(benchmark::State &state, const std::vector<TTimeSpan> *keys = nullptr)
    {
        Stop();
        state.counters["machine_pause_max_us"] = FMaxMicros;
        state.counters["machine_pauses_over_16ms"] = double(FPauses.size());
        state.counters["machine_pauses_over_50ms"] = double(std::count_if(
            FPauses.begin(), FPauses.end(), [](const TTimeSpan &p) { return Micros(p.Start, p.Stop) > LongPauseMicros; }));
        if (!keys)
            return;
        int slow = 0;
        int slowInPause = 0;
        for (const TTimeSpan &key : *keys) {
            if (Micros(key.Start, key.Stop) <= SlowKeyMicros)
                continue;
            ++slow;
            const bool overlaps = std::any_of(FPauses.begin(), FPauses.end(), [&key](const TTimeSpan &p) {
                return p.Start < key.Stop && key.Start < p.Stop;
            });
            slowInPause += overlaps ? 1 : 0;
        }
        state.counters["slow_keys"] = slow;
        state.counters["slow_keys_in_machine_pause"] = slowInPause;
    }

private:
    void Watch(const std::stop_token &stop)
    {
        unsigned at = FFirst;
        auto last = SteadyClock::now();
        while (!stop.stop_requested()) {
            for (int i = 0; i < ReadsPerPass; ++i)
                at = FNext[at];
            benchmark::DoNotOptimize(at);
            const auto now = SteadyClock::now();
            const double micros = Micros(last, now);
            FMaxMicros = std::max(FMaxMicros, micros);
            if (micros > PauseMicros)
                FPauses.push_back({last, now});
            last = now;
        }
    }

    std::vector<unsigned> FNext;
    unsigned FFirst = 0;
    // Written by the thread alone until Stop() joins it.
    double FMaxMicros = 0;
    std::vector<TTimeSpan> FPauses;  // the passes over PauseMicros
    std::jthread FThread;
};

// A key press and its release, as the keyboard sends them.
inline void SendKey(QWidget *widget, QChar key)
{
    const QString text(key);
    QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key.toUpper().unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Waits for what a key typed into Call brings: the character drawn (the time of that returned
// in Drawn), then the call's search, which runs on the next turn of the event loop, and the
// repaints it asks for. WithTimers false: the last pass leaves the timers due (the work the
// window does when idle, and the clock) to the caller's next turn of the event loop.
inline void AwaitTypedKey(T_LogForm *form, SteadyClock::time_point start, std::vector<double> *drawn = nullptr,
                          bool WithTimers = true)
{
    QApplication::processEvents();
    if (drawn)
        drawn->push_back(Micros(start, SteadyClock::now()));
    while (form->CallSearchPending())
        QApplication::processEvents();
    QApplication::processEvents(WithTimers ? QEventLoop::AllEvents
                                           : QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
}

// The entry window on the contest file (used in place) and the call library in LibraryFolder,
// with the partial call search window beside it and the focus in Call.
struct TBenchEntryWindow {
    std::unique_ptr<TDatabase> Db;
    TCallLibrary Library;
    TToneRecorder Tones;
    T_LogForm *Form = nullptr;
    T_PartialCallSearch *Search = nullptr;

    TBenchEntryWindow(const QString &contest, const QString &libraryFolder, TContestKind kind = ckReg1Test)
    {
        Db = OpenLogTable(contest);
        Library.Open(QStringLiteral("vhfmstr"), libraryFolder);
        Options = new T_Options;
        Form = new T_LogForm;
        LogForm = Form;
        Form->Tone = &Tones;
        Form->SetBandList({QStringLiteral("50 MHz"), BenchBand144, QStringLiteral("432 MHz"), QStringLiteral("1,3 GHz")});
        Form->Band->setCurrentIndex(1);
        Form->Date->setText(QStringLiteral("04.05.2024"));
        Form->Time->SetText(QStringLiteral("14:05"));
        Search = new T_PartialCallSearch;
        PartialCallSearch = Search;
        Search->Engine().SetLogDatabase(Db.get());
        Search->Engine().SetLibrary(&Library);
        Search->resize(600, 200);
        Search->FloatGroup();
        Search->Group()->show();
        auto log = CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        log->OwnCall = QStringLiteral("S59ABC");
        log->OwnWWL = QStringLiteral("JN76TA");
        log->DefaultWWL = QStringLiteral("JN");
        Form->resize(900, 160);
        Form->FloatGroup();
        Form->Group()->show();
        Form->SetLog(std::move(log));
        Form->Group()->window()->activateWindow();
        QApplication::processEvents();
        Form->Call->setFocus();
    }
    ~TBenchEntryWindow()
    {
        delete Search;
        PartialCallSearch = nullptr;
        delete Form;
        LogForm = nullptr;
        delete Options;
        Options = nullptr;
    }
    TBenchEntryWindow(const TBenchEntryWindow &) = delete;
    TBenchEntryWindow &operator=(const TBenchEntryWindow &) = delete;
};
