// The contest log's hot paths on a 20,000-contact contest, each beside a plain SQLite statement
// on the same file: storing a contact, the next number, the duplicate test, score lines, band
// scores and band totals, and rescoring the whole contest.
//
// The contacts are spread over the bands as at a big multi-operator station (144 MHz 40 %,
// 432 MHz 25 %, 1,3 GHz 15 %, ...); the band figures are asked for 144 MHz, the largest band.
// The "OneBand" file holds all 20,000 contacts on 144 MHz, the worst case for band figures.
#include "core/common.h"
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "core/locator.h"
#include "platform/database.h"
#include "tests/core/fake_entry_view.h"
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using C = TEntryControl;
// Also the range of rowids: the files are built fresh with rows inserted one by one and nothing
// deleted, so rowids run from 1 to ContactCount.
constexpr int ContactCount = 20000;
const QString Band144 = QStringLiteral("144 MHz");

// Fields are A to X for the subsquare letters (24 choices), and 0 to 9 for the square digits.
QString RandomLocator(std::mt19937 &random)
{
    // Mostly within a few hundred km of JN76, now and then far away.
    auto pick = [&random](int from, int count) { return char(from + int(random() % unsigned(count))); };
    // One contact in 20 is far, with a field from EI to NN; the rest fall in JN or JO.
    const bool far = random() % 20 == 0;
    const char text[] = {far ? pick('E', 10) : 'J', far ? pick('I', 6) : pick('N', 2), pick('0', 10), pick('0', 10),
                         pick('A', 24), pick('A', 24), 0};
    return QString::fromLatin1(text);
}

// Builds a contest file of ContactCount contacts and scores it.
QString BuildContest(const QString &folder, const QString &name, bool oneBand)
{
    // The seed is fixed, so every run builds the same files. The one-band file draws no band roll,
    // so its random sequence, and with it its calls and locators, differ from the spread file's.
    const QString file = folder + QLatin1Char('/') + name;
    CreateLogTable(file);
    auto db = OpenLogTable(file);
    std::mt19937 random(20240504);
    // The percentages add up to 100, so the roll loop below always ends on one of the seven slots.
    const struct {
        const char *band;
        int percent;
    } bands[] = {{"144 MHz", 40}, {"432 MHz", 25}, {"1,3 GHz", 15}, {"50 MHz", 8},
                 {"2,3 GHz", 5},  {"70 MHz", 4},   {"10 GHz", 3}};
    const char *exchanges[] = {"LJ", "MB", "CE", "KR", "NM", "KP", "GO", "PO", "SG", "MS"};
    // Each band is numbered on its own from 1, as Sent_QSO_number is per band.
    int numbers[7] = {};
    {
        TTransaction transaction(*db);
        // A single transaction around all 20,000 inserts, so the build pays for one commit instead
        // of one per row.
        TQuery insert(*db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Freq, Sent_QSO_number, Call, BaseCall,"
                                          " Mode, Sent_RST, Received_RST, Received_QSO_number, Received_Exchange,"
                                          " Received_WWL, QSO_points, QSO_distance, QSO_azimuth, Operator)"
                                          " VALUES ('2024-05-04', :Time, :Band, '144.300,00', :N, :Call, :BaseCall,"
                                          " :Mode, '59', '59', :R, :X, :WWL, :P, :D, :A, 'S51OP')")
                                   .arg(ContestTableName));
        for (int i = 0; i < ContactCount; ++i) {
            int slot = 0;
            if (!oneBand) {
                int roll = int(random() % 100);
                // Picks the slot whose share covers the roll. Example: roll 70 drops 40 for 144
                // MHz to 30, then 25 for 432 MHz to 5, and 5 < 15 stops at 1,3 GHz.
                while (roll >= bands[slot].percent) {
                    roll -= bands[slot].percent;
                    ++slot;
                }
            }
            // Only 6,000 different calls (S5, a digit, then 000 to 599) among 20,000 contacts, so
            // calls repeat on a band and the scoring pass has duplicates to mark.
            const QString call = QStringLiteral("S5%1%2").arg(int(random() % 10)).arg(int(random() % 600), 3, 10, QLatin1Char('0'));
            const QString wwl = RandomLocator(random);
            const int km = QRB(QStringLiteral("JN76TA"), wwl);
            // About one contact in 33 claims no points, though its distance is still stored.
            const bool unclaimed = random() % 33 == 0;
            // The time comes from the index alone: i = 1505 gives hour 25 % 24 = 1 and minute 5,
            // that is 01:05, so times repeat every 1,440 contacts.
            insert.BindText(QStringLiteral("Time"), QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
            insert.BindText(QStringLiteral("Band"), QString::fromLatin1(bands[slot].band));
            insert.BindInt(QStringLiteral("N"), ++numbers[slot]);
            insert.BindText(QStringLiteral("Call"), call);
            insert.BindText(QStringLiteral("BaseCall"), BaseCall(call));
            insert.BindText(QStringLiteral("Mode"), random() % 3 == 0 ? QStringLiteral("CW") : QStringLiteral("SSB"));
            insert.BindInt(QStringLiteral("R"), int(random() % 900) + 1);
            insert.BindText(QStringLiteral("X"), QString::fromLatin1(exchanges[random() % 10]));
            insert.BindText(QStringLiteral("WWL"), wwl);
            insert.BindInt(QStringLiteral("P"), unclaimed ? 0 : km);
            insert.BindInt(QStringLiteral("D"), km);
            insert.BindInt(QStringLiteral("A"), Azimuth(QStringLiteral("JN76TA"), wwl));
            insert.Exec();
        }
        transaction.Commit();
    }
    TLogReg1Test log(QStringLiteral("Bench"), QStringLiteral("1"), db.get());
    log.OwnWWL = QStringLiteral("JN76TA");
    log.RecalculateScore();  // duplicate marks
    return file;
}

// The contest files, built once per run.
struct TContest {
    // The folder holds both built files and every private copy, and it is removed with them when
    // the static instance is destroyed at exit.
    QTemporaryDir Dir;
    QString Spread;
    QString OneBand;

    TContest()
    {
        Spread = BuildContest(Dir.path(), QStringLiteral("Spread.dat"), false);
        OneBand = BuildContest(Dir.path(), QStringLiteral("OneBand.dat"), true);
        ::sync();  // so that writing them back does not slow the fsyncs measured later
    }
    // Built on the first call; the benchmarks ask for it before their timed loops, so building
    // never falls inside a measurement.
    static TContest &Get()
    {
        static TContest contest;
        return contest;
    }
    // A private copy for benchmarks that write.
    QString Copy(const QString &file, const QString &name)
    {
        // An older copy is removed first, so every writing benchmark starts from the scored file
        // and not from what an earlier run added.
        const QString copy = Dir.filePath(name);
        QFile::remove(copy);
        QFile::copy(file, copy);
        ::sync();
        return copy;
    }
};

// An open contest with a log of the kind on it and an entry line on 144 MHz.
struct TOpenLog {
    // Db is declared before Log, and View before it too, so the log is destroyed while the
    // database and view it points to still exist.
    std::unique_ptr<TDatabase> Db;
    TFakeEntryView View;
    std::unique_ptr<TCustomLog> Log;

    TOpenLog(const QString &file, TContestKind kind)
    {
        Db = OpenLogTable(file);
        // The log kind decides the scoring; the own locator JN76TA matches the one the contacts'
        // distances were computed from.
        Log = CreateContestLog(kind, QStringLiteral("Bench"), QStringLiteral("1"), Db.get());
        Log->OwnWWL = QStringLiteral("JN76TA");
        Log->OwnExchange = QStringLiteral("LJ");
        Log->AttachControls(&View);
        // The entry line is filled through the fake view as a user would fill it, and then the log
        // clears it.
        View.Set(C::Date, QStringLiteral("05.05.2024"));
        View.Set(C::Time, QStringLiteral("10:00"));
        View.Set(C::Band, Band144);
        View.Set(C::Mode, QStringLiteral("SSB"));
        View.Set(C::Operator, QStringLiteral("S51OP"));
        View.FrequencyHz = 144300000;
        Log->ClearEntry();
    }
};

const QString &FileOf(const benchmark::State &state)
{
    // Argument 0 selects the spread file and 1 the one-band file; both stay shared and are never
    // written through this path.
    return state.range(0) == 0 ? TContest::Get().Spread : TContest::Get().OneBand;
}

void FilesArg(benchmark::internal::Benchmark *b)
{
    // Runs each benchmark on both files, with the argument shown as OneBand:0 and OneBand:1 in the
    // report.
    b->ArgName("OneBand")->Arg(0)->Arg(1);
}

// ---------------------------------------------------------------- storing a contact

// Baseline: one prepared INSERT of a contact, committed on its own, with the same journal and
// synchronous settings.
void BM_BaselineInsert(benchmark::State &state)
{
    // A copy, so that the inserts do not grow the shared file read by the other benchmarks.
    const QString file = TContest::Get().Copy(TContest::Get().Spread, QStringLiteral("BaselineInsert.dat"));
    TDatabase db;
    db.Open(file, false);
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (Date, Time, Call, BaseCall, Band, Freq, Mode, Sent_RST,"
                                          " Sent_QSO_number, Received_RST, Received_QSO_number, Received_WWL,"
                                          " QSO_points, QSO_distance, QSO_azimuth, Operator)"
                                          " VALUES ('2024-05-05', '10:00', ?1, ?1, '144 MHz', '144.300,00', 'SSB', '59',"
                                          " ?2, '59', 1, 'JN86AA', 320, 320, 120, 'S51OP')")
                               .arg(ContestTableName)
                               .toUtf8();
    sqlite3_stmt *insert = nullptr;
    // Prepared once; each step runs outside any transaction, so SQLite commits every row on its
    // own, as a stored contact would be.
    sqlite3_prepare_v2(db.Handle(), sql.constData(), -1, &insert, nullptr);
    // Numbers and calls start at 100000, so they never meet the stored S5 calls or their numbers.
    int number = 100000;
    for (auto _ : state) {
        const QByteArray call = QByteArrayLiteral("S5B") + QByteArray::number(number);
        // SQLITE_TRANSIENT makes SQLite copy the text, since call goes away at the end of the
        // iteration.
        sqlite3_bind_text(insert, 1, call.constData(), int(call.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, ++number);
        // After a failed step the benchmark is marked as skipped; the reset still runs so the
        // statement can step again.
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}
// Real time, because most of a commit is spent waiting for the disk, which CPU time would not
// count.
BENCHMARK(BM_BaselineInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

// Storing the entry line: figures, duplicate and multiplier tests, the INSERT, clearing the line
// with the next number.
void BM_SaveEntry(benchmark::State &state)
{
    // A copy, since every iteration stores a contact and the file grows across iterations.
    const QString file = TContest::Get().Copy(TContest::Get().Spread, QStringLiteral("SaveEntry.dat"));
    TOpenLog open(file, ckReg1Test);
    std::mt19937 random(7);
    for (auto _ : state) {
        // Each iteration's new contact joins the log, so later duplicate and multiplier tests run
        // against a slightly larger log.
        open.View.Set(C::Call, QStringLiteral("S5%1").arg(int(random() % 6000)));
        open.View.Set(C::Received_WWL, RandomLocator(random));
        open.View.Set(C::Received_QSO_number, QStringLiteral("12"));
        open.Log->SaveEntry();
    }
}
BENCHMARK(BM_SaveEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- questions

// Baselines: the cheapest statement (one row by its key) and SQLite counting the band's rows
// on its index.
void BM_BaselineRowLookup(benchmark::State &state)
{
    TDatabase db;
    db.Open(FileOf(state), false);
    TQuery query(db, QStringLiteral("SELECT Call FROM %1 WHERE rowid=:Id").arg(ContestTableName));
    qint64 id = 0;
    for (auto _ : state) {
        // Cycles through every row: id 19999 gives 19999 % 20000 + 1 = 20000, and id 20000 wraps
        // to rowid 1.
        query.BindInt64(QStringLiteral("Id"), id++ % ContactCount + 1);
        benchmark::DoNotOptimize(query.Next());
    }
}
BENCHMARK(BM_BaselineRowLookup)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_BaselineBandCount(benchmark::State &state)
{
    TDatabase db;
    db.Open(FileOf(state), false);
    TQuery query(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Band=:Band").arg(ContestTableName));
    // Bound once outside the loop; each pass only reruns the statement.
    query.BindText(QStringLiteral("Band"), Band144);
    for (auto _ : state) {
        query.Reset();
        query.Next();
        benchmark::DoNotOptimize(query.Int(0));
    }
}
BENCHMARK(BM_BaselineBandCount)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

template <typename F>
void RunOnLog(benchmark::State &state, TContestKind kind, F f)
{
    // The log is opened outside the timed loop, so only f is measured. The file is shared, so f
    // must only read.
    TOpenLog open(FileOf(state), kind);
    for (auto _ : state)
        f(open);
}

void BM_NextQSONumber(benchmark::State &state)
{
    RunOnLog(state, ckReg1Test, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->NextQSONumber()); });
}
BENCHMARK(BM_NextQSONumber)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_IsDupe(benchmark::State &state)
{
    std::mt19937 random(11);
    RunOnLog(state, ckReg1Test, [&random](TOpenLog &o) {
        TQSORecord record;
        record.Band = Band144;
        // Calls of the same form as the stored ones, so some are duplicates on the band and some
        // are not.
        record.Call = QStringLiteral("S5%1%2").arg(int(random() % 10)).arg(int(random() % 600), 3, 10, QLatin1Char('0'));
        // A number above the 20,000 contacts in the file, so no stored contact carries it.
        record.Sent_QSO_number = 30000;
        benchmark::DoNotOptimize(o.Log->IsDupe(record));
    });
}
BENCHMARK(BM_IsDupe)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_ScoreLineReg1Test(benchmark::State &state)
{
    RunOnLog(state, ckReg1Test, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->ScoreLine()); });
}
BENCHMARK(BM_ScoreLineReg1Test)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_ScoreLineZRSMaraton(benchmark::State &state)
{
    // The same data and question as the Reg1Test line, under another contest kind's scoring.
    RunOnLog(state, ckZRSMaraton, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->ScoreLine()); });
}
BENCHMARK(BM_ScoreLineZRSMaraton)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_ScoreLineKVP(benchmark::State &state)
{
    RunOnLog(state, ckKVP, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->ScoreLine()); });
}
BENCHMARK(BM_ScoreLineKVP)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_BandScoreReg1Test(benchmark::State &state)
{
    RunOnLog(state, ckReg1Test, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->BandScore(Band144)); });
}
BENCHMARK(BM_BandScoreReg1Test)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_BandScoreKVP(benchmark::State &state)
{
    RunOnLog(state, ckKVP, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->BandScore(Band144)); });
}
BENCHMARK(BM_BandScoreKVP)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_BandQSOCount(benchmark::State &state)
{
    // The band figures below all ask BandData(3), so they can be compared with each other.
    RunOnLog(state, ckReg1Test, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->BandData(3)->QSOCount()); });
}
BENCHMARK(BM_BandQSOCount)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_BandValidQSOCount(benchmark::State &state)
{
    RunOnLog(state, ckReg1Test, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->BandData(3)->ValidQSOCount()); });
}
BENCHMARK(BM_BandValidQSOCount)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_BandSumPoints(benchmark::State &state)
{
    RunOnLog(state, ckReg1Test, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->BandData(3)->SumPoints()); });
}
BENCHMARK(BM_BandSumPoints)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_BandAverageQRB(benchmark::State &state)
{
    RunOnLog(state, ckReg1Test, [](TOpenLog &o) { benchmark::DoNotOptimize(o.Log->BandData(3)->AverageQRB()); });
}
BENCHMARK(BM_BandAverageQRB)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

void BM_BandODX(benchmark::State &state)
{
    RunOnLog(state, ckReg1Test, [](TOpenLog &o) {
        QString call, wwl;
        int qrb = 0;
        // GetODX fills the three outputs; qrb is kept so that the call is not optimized away.
        o.Log->BandData(3)->GetODX(call, wwl, qrb);
        benchmark::DoNotOptimize(qrb);
    });
}
BENCHMARK(BM_BandODX)->Apply(FilesArg)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- rescoring

// Baseline: SQLite reading every contact in band and number order.
void BM_BaselineReadAll(benchmark::State &state)
{
    TDatabase db;
    db.Open(TContest::Get().Spread, false);
    // Every column of every contact in the order rescoring walks them, a floor for
    // RecalculateScore.
    TQuery query(db, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY Band, Sent_QSO_number, Date, Time")
                         .arg(ContestTableName));
    for (auto _ : state) {
        query.Reset();
        qint64 sum = 0;
        // Summing a column gives the loop a result to keep, so the reads are not dropped.
        while (query.Next())
            sum += query.Int(14);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineReadAll)->Unit(benchmark::kMillisecond);

// The whole contest with every row out of date (each is rewritten), and with nothing to change.
void BM_RecalculateScore(benchmark::State &state)
{
    // Stale 1: before each timed pass, the azimuth of every row is nulled (untimed), so rescoring
    // has to rewrite all of them. Stale 0: the copy is already scored, so the pass finds nothing
    // to change.
    const bool stale = state.range(0) != 0;
    const QString file = TContest::Get().Copy(TContest::Get().Spread, QStringLiteral("Rescore.dat"));
    TOpenLog open(file, ckReg1Test);
    for (auto _ : state) {
        if (stale) {
            state.PauseTiming();
            open.Db->Exec(QStringLiteral("UPDATE %1 SET QSO_azimuth=NULL").arg(ContestTableName));
            state.ResumeTiming();
        }
        open.Log->RecalculateScore();
    }
}
// Five iterations, since each pass walks all 20,000 contacts and, when stale, rewrites every one
// of them.
BENCHMARK(BM_RecalculateScore)->ArgName("Stale")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}
