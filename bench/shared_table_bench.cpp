// Two stations on one 20,000-contact contest table.
//
// BM_KeystrokeBesideStationB: station A types calls key by key into the real entry window
// (offscreen, 100,000-call library, the partial call search window beside it, its clock
// running) while station B, a child process, stores 10 contacts a second and runs a full
// rescore and a backup in between; each keystroke is timed from the key press until the windows
// have painted, its search included (p50, p99, the worst, in microseconds, and the share over
// 16 ms; drawn_p99_us: until the typed character alone was drawn; idle_p99_us, idle_max_us: the
// turn of the event loop after it, which completes a broad search's list and runs the clock;
// probe_max_us: the worst of a fixed 0.1 ms piece of work timed after each keystroke, the
// machine's own stalls; machine_*: the pauses a watcher thread saw over the whole run, the
// longest and how many over 16 and 50 ms; slow_keys: the keystrokes over 50 ms,
// slow_keys_in_machine_pause: those of them that overlapped such a pause over 16 ms, see
// TMachineWatch). Arg 0 is the baseline with B idle, Arg 1 with B busy. The goal with B busy:
// p99 under 16 ms and no keystroke over 50 ms.
//
// BM_SearchUpdateAfterEdit: the partial-call search brought up to date after one edited contact
// of the 20,000, by the table's change log (Arg 0) beside reading the log again (Arg 1, the same
// table without its change log), in the same run. The goal: under 1 ms.
#include "bench_data.h"
#include "bench_entry.h"
#include "core/call_library.h"
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "core/entry_view.h"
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
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int LibraryCount = 100000;
constexpr int ContactCount = 20000;

// The library and the contest, made once per run.
struct TData {
    QTemporaryDir Dir;
    QString ContestFile;
    QStringList Typed;
    QStringList Calls;

    TData()
    {
        std::mt19937 random(20240505);
        Calls = MakeBenchLibrary(random, LibraryCount, Dir.path());
        ContestFile = Dir.filePath(QStringLiteral("Contest.dat"));
        CreateLogTable(ContestFile);
        auto db = OpenLogTable(ContestFile);
        const QStringList logCalls = FillBenchLog(*db, Calls, random, ContactCount);
        // Scored as the program scores, so that B's rescoring rewrites only what B changed.
        TLogReg1Test scored(QStringLiteral("Tropolog"), QStringLiteral("1.0"), db.get());
        scored.OwnWWL = QStringLiteral("JN76TA");
        scored.RecalculateScore();
        Typed = TypedCallMix(logCalls, Calls, random, 300);
    }
};

TData &Data()
{
    static TData data;
    return data;
}

// Station B's entry line.
class TStationBLine : public IEntryView {
public:
    bool HasControl(TEntryControl) const override { return true; }
    QString ControlText(TEntryControl Control) const override { return Texts.value(Control); }
    void SetControlText(TEntryControl Control, const QString &Text) override { Texts[Control] = Text; }
    qint64 LabelFrequencyHz() const override { return 144300000; }
    void FocusCall() override {}
    bool HasLogGrid() const override { return false; }
    void ReopenLogGridAtEnd() override {}
    TGridFilter LogGridFilter() const override { return {}; }
    void SetLogGridFilter(const TGridFilter &) override {}
    void FilterLogGridToContact(const QString &, int) override {}
    QMap<TEntryControl, QString> Texts;
};

// Station B in the child: 10 contacts a second on 144 MHz, a full rescore after every 10th and
// a backup after every 15th. Runs until killed.
[[noreturn]] void RunStationB(const QString &ContestFile, const QStringList &Calls, const QString &BackupFile)
{
    using C = TEntryControl;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::mt19937 random(7);
    auto db = OpenLogTable(ContestFile);
    TLogReg1Test log(QStringLiteral("Tropolog"), QStringLiteral("1.0"), db.get());
    log.OwnWWL = QStringLiteral("JN76TA");
    TStationBLine line;
    line.Texts[C::Date] = QStringLiteral("04.05.2024");
    line.Texts[C::Time] = QStringLiteral("18:00");
    line.Texts[C::Band] = BenchBand144;
    line.Texts[C::Mode] = QStringLiteral("SSB");
    log.AttachControls(&line);
    auto next = SteadyClock::now();
    for (int saved = 0;; ) {
        next += std::chrono::milliseconds(100);
        std::this_thread::sleep_until(next);
        try {
            log.ClearEntry();
            line.Texts[C::Call] = Calls.at(int(random() % Calls.size()));
            line.Texts[C::Received_QSO_number] = QStringLiteral("1");
            line.Texts[C::Received_WWL] = RandomLocator(random);
            log.SaveEntry();
            ++saved;
            if (saved % 10 == 0)
                log.RecalculateScore();
            if (saved % 15 == 0)
                db->BackupTo(BackupFile);
        } catch (const std::exception &) {
            // Busy past the timeout: the next contact comes at its time.
        }
    }
}

void BM_KeystrokeBesideStationB(benchmark::State &state)
{
    TData &data = Data();
    QTemporaryDir dir;
    const QString contest = BenchCopy(data.ContestFile, dir, QStringLiteral("Contest.dat"));

    pid_t stationB = -1;
    if (state.range(0) == 1) {
        stationB = fork();
        if (stationB == 0)
            RunStationB(contest, data.Calls, dir.filePath(QStringLiteral("Backup.dat")));
    }

    TBenchEntryWindow window(contest, data.Dir.path());
    T_LogForm *form = window.Form;
    T_PartialCallSearch *search = window.Search;

    std::vector<double> micros;
    std::vector<double> drawn;
    std::vector<double> idle;
    int firstPasses = 0;
    TStallProbe probe;
    TMachineWatch machine;
    std::vector<TTimeSpan> keys;
    int snapshotAnswers = 0;
    machine.Start();
    for (auto _ : state) {
        for (const QString &call : data.Typed) {
            form->Call->clear();
            QApplication::processEvents();
            for (QChar key : call) {
                const auto start = SteadyClock::now();
                SendKey(form->Call, key);
                AwaitTypedKey(form, start, &drawn, false);  // the search and the repaints
                const auto stop = SteadyClock::now();
                micros.push_back(Micros(start, stop));
                keys.push_back({start, stop});
                firstPasses += search->Engine().ListIncomplete() ? 1 : 0;
                // The idle turn that follows: the rest of a broad search's list, a clock tick
                // when due.
                const auto idleStart = SteadyClock::now();
                QApplication::processEvents();
                idle.push_back(Micros(idleStart, SteadyClock::now()));
                snapshotAnswers += search->Engine().FromSnapshot() ? 1 : 0;
                probe.Run();
            }
            // About an operator's pace between calls, so B's work falls among the keystrokes.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    machine.Stop();
    if (stationB > 0) {
        kill(stationB, SIGKILL);
        waitpid(stationB, nullptr, 0);
    }
    ReportLatencies(state, micros);
    probe.Report(state);
    machine.Report(state, &keys);
    std::sort(drawn.begin(), drawn.end());
    state.counters["drawn_p99_us"] = drawn.empty() ? 0.0 : drawn[size_t(0.99 * double(drawn.size() - 1))];
    state.counters["from_snapshot"] = snapshotAnswers;
    state.counters["first_passes"] = firstPasses;
    std::sort(idle.begin(), idle.end());
    state.counters["idle_p99_us"] = idle.empty() ? 0.0 : idle[size_t(0.99 * double(idle.size() - 1))];
    state.counters["idle_max_us"] = idle.empty() ? 0.0 : idle.back();
    {
        TQuery rows(*window.Db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
        state.counters["contacts_after"] = rows.Next() ? rows.Int(0) : 0;
    }
}
BENCHMARK(BM_KeystrokeBesideStationB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One contact of the 20,000 edited on this connection, then the search's snapshot brought up
// to date; only the update is timed.
void BM_SearchUpdateAfterEdit(benchmark::State &state)
{
    TData &data = Data();
    QTemporaryDir dir;
    const QString contest = BenchCopy(data.ContestFile, dir, QStringLiteral("Contest.dat"));
    auto db = OpenLogTable(contest);
    if (state.range(0) == 1)
        for (const char *trigger : {"Inserted", "Updated", "Deleted"})
            db->Exec(QStringLiteral("DROP TRIGGER %1%2").arg(ContestTableName, QLatin1String(trigger)));
    TPartialSearchEngine engine;
    engine.SetLogDatabase(db.get());
    std::mt19937 random(11);
    TQuery edit(*db, QStringLiteral("UPDATE %1 SET Call=:Call, BaseCall=:Call WHERE rowid=:RowId").arg(ContestTableName));
    for (auto _ : state) {
        edit.BindText(QStringLiteral("Call"), data.Calls.at(int(random() % data.Calls.size())));
        edit.BindInt64(QStringLiteral("RowId"), 1 + qint64(random() % ContactCount));
        edit.Exec();
        const auto start = SteadyClock::now();
        engine.FollowLog();
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
    }
    state.counters["full_reads"] = engine.FullReads();
    state.SetLabel(state.range(0) == 0 ? "by the change log" : "baseline: the log read again");
}
BENCHMARK(BM_SearchUpdateAfterEdit)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}
