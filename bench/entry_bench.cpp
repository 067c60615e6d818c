// Typing calls key by key into the real entry window (offscreen) with a 100,000-call library and
// a 20,000-contact log: the latency of each keystroke in the Call field, the key handling, the
// call search, the duplicate test, the status line and the repaint of the window included,
// beside the bare search engine's time for the same keystrokes in the same run (p50, p99 and
// the worst, in microseconds). The goal is under 16 ms at the 99th percentile.
#include "bench_data.h"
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
        QStringList calls;
        QSet<QString> seen;
        std::vector<TLibraryRow> rows;
        while (calls.size() < LibraryCount) {
            const QString call = GeneratedCall(random);
            if (seen.contains(call))
                continue;
            seen.insert(call);
            calls << call;
            rows.push_back({call, RandomLocator(random), TBandMask(random() % 0x8000), QStringLiteral("2002"), QString()});
        }
        {
            TCallLibrary library;
            library.Open(QStringLiteral("vhfmstr"), Dir.path());
            library.ReplaceRows(rows);
        }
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

using SteadyClock = std::chrono::steady_clock;

double Micros(SteadyClock::time_point start, SteadyClock::time_point stop)
{
    return std::chrono::duration<double, std::micro>(stop - start).count();
}

// Baseline: the bare search engine, one search per keystroke of the same calls.
void BM_BareEnginePerKeystroke(benchmark::State &state)
{
    TData &data = Data();
    QTemporaryDir dir;
    const QString contest = dir.filePath(QStringLiteral("Contest.dat"));
    QFile::copy(data.ContestFile, contest);
    auto db = OpenLogTable(contest);
    TCallLibrary library;
    library.Open(QStringLiteral("vhfmstr"), data.Dir.path());
    TPartialSearchEngine engine;
    engine.SetLogDatabase(db.get());
    engine.SetLibrary(&library);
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

void SendKey(QWidget *widget, QChar key)
{
    const QString text(key);
    QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key.toUpper().unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// The entry window with the partial call search window beside it; each keystroke is timed from
// the key press until the windows have painted.
void BM_EntryWindowPerKeystroke(benchmark::State &state)
{
    TData &data = Data();
    QTemporaryDir dir;
    const QString contest = dir.filePath(QStringLiteral("Contest.dat"));
    QFile::copy(data.ContestFile, contest);
    auto db = OpenLogTable(contest);
    TCallLibrary library;
    library.Open(QStringLiteral("vhfmstr"), data.Dir.path());

    TToneRecorder tones;
    Options = new T_Options;
    auto *form = new T_LogForm;
    LogForm = form;
    form->Tone = &tones;
    form->SetBandList({QStringLiteral("50 MHz"), Band144, QStringLiteral("432 MHz"), QStringLiteral("1,3 GHz")});
    form->Band->setCurrentIndex(1);
    form->Date->setText(QStringLiteral("04.05.2024"));
    form->Time->SetText(QStringLiteral("14:05"));
    auto *search = new T_PartialCallSearch;
    PartialCallSearch = search;
    search->Engine().SetLogDatabase(db.get());
    search->Engine().SetLibrary(&library);
    search->resize(600, 200);
    search->FloatGroup();
    search->Group()->show();
    auto log = CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), db.get());
    log->OwnCall = QStringLiteral("S59ABC");
    log->OwnWWL = QStringLiteral("JN76TA");
    log->DefaultWWL = QStringLiteral("JN");
    form->resize(900, 160);
    form->FloatGroup();
    form->Group()->show();
    form->SetLog(std::move(log));
    QWidget *window = form->Group()->window();
    window->activateWindow();
    QApplication::processEvents();
    form->Call->setFocus();

    std::vector<double> micros;
    for (auto _ : state) {
        for (const QString &call : data.Typed) {
            form->Call->clear();
            QApplication::processEvents();
            for (QChar key : call) {
                const auto start = SteadyClock::now();
                SendKey(form->Call, key);
                QApplication::processEvents();  // the repaints
                micros.push_back(Micros(start, SteadyClock::now()));
            }
        }
    }
    ReportLatencies(state, micros);
    state.counters["dupes_seen"] = double(tones.Played.size());
    delete search;
    delete form;
    LogForm = nullptr;
    delete Options;
    Options = nullptr;
}
BENCHMARK(BM_EntryWindowPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(2);

}
