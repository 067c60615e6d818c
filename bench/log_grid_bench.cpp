// The log grid on a 20,000-contact contest, each figure beside a bare SQL read of the same file:
// opening the grid on the whole log, the refresh after a save, and the periodic refresh with and
// without a contact from another station. The model figures include reading the screenful of
// rows the view shows at the end (40 rows); the widget figures include the table view's own
// work and its repaint. The memory figure is the heap the model holds per contact once every row
// of a 1,000- and a 20,000-contact log was read, beside the heap of keeping every row read.
#include "core/contest_table.h"
#include "entry/log_grid.h"
#include "entry/log_grid_model.h"
#include "frame/vesta_db_grid.h"
#include "platform/database.h"
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int ContactCount = 20000;
constexpr int SmallContactCount = 1000;
constexpr int ScreenRows = 40;

struct TContest {
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<TDatabase> Db;
    int Next = ContactCount;
};

// A contest of Count contacts on four bands, four a minute.
std::unique_ptr<TContest> MakeContest(int Count)
{
    auto made = std::make_unique<TContest>();
    {
        TContest &c = *made;
        c.Next = Count;
        c.File = c.Dir.filePath(QStringLiteral("Bench.dat"));
        CreateLogTable(c.File);
        c.Db = OpenLogTable(c.File);
        const char *bands[] = {"144 MHz", "432 MHz", "1,3 GHz", "50 MHz"};
        TTransaction transaction(*c.Db);
        TQuery insert(*c.Db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Freq, Sent_QSO_number, Call, BaseCall,"
                                            " Mode, Sent_RST, Received_RST, Received_QSO_number, Received_WWL,"
                                            " QSO_points, QSO_distance, QSO_azimuth, Remarks, Operator) VALUES"
                                            " (:Date, :Time, :Band, '144.300,00', :N, :Call, :Call, 'SSB', '59', '59',"
                                            " 1, 'JN86AA', 120, 120, 45, 'remark', 'S51OP')")
                                 .arg(ContestTableName));
        for (int i = 0; i < Count; ++i) {
            const int minute = i / 4;
            insert.BindText(QStringLiteral("Date"), QStringLiteral("2024-05-0%1").arg(4 + minute / 1440));
            insert.BindText(QStringLiteral("Time"), QStringLiteral("%1:%2").arg(minute / 60 % 24, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0')));
            insert.BindText(QStringLiteral("Band"), QString::fromLatin1(bands[i % 4]));
            insert.BindInt(QStringLiteral("N"), i / 4 + 1);
            insert.BindText(QStringLiteral("Call"), QStringLiteral("S5%1").arg(i));
            insert.Exec();
        }
        transaction.Commit();
    }
    return made;
}

TContest &Contest()
{
    static const std::unique_ptr<TContest> contest = MakeContest(ContactCount);
    return *contest;
}

TContest &SmallContest()
{
    static const std::unique_ptr<TContest> contest = MakeContest(SmallContactCount);
    return *contest;
}

// The rows a view at the end of the grid paints.
void ReadScreen(TLogGridModel &model)
{
    const int rows = model.rowCount();
    for (int row = std::max(0, rows - ScreenRows); row < rows; ++row)
        benchmark::DoNotOptimize(model.Text(row, TLogGridModel::cCall));
}

void InsertContact(TDatabase &db, int n)
{
    db.Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, QSO_points) VALUES"
                           " ('2024-05-09', '23:59', '144 MHz', %2, 'NEW%2', 100)")
                .arg(ContestTableName)
                .arg(n));
}

void DeleteContact(TDatabase &db, int n)
{
    db.Exec(QStringLiteral("DELETE FROM %1 WHERE Band='144 MHz' AND Sent_QSO_number=%2").arg(ContestTableName).arg(n));
}

// Baselines: the row ids in key order (what the grid reads), and every row whole (what a grid
// that reads its query at once would do).
void BM_BareSqlKeyOrderIds(benchmark::State &state)
{
    TContest &c = Contest();
    for (auto _ : state) {
        TQuery query(*c.Db, QStringLiteral("SELECT rowid FROM %1 ORDER BY Date, Time, Band, Sent_QSO_number, Call").arg(ContestTableName));
        int rows = 0;
        while (query.Next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BareSqlKeyOrderIds)->Unit(benchmark::kMillisecond);

void BM_BareSqlAllRows(benchmark::State &state)
{
    TContest &c = Contest();
    for (auto _ : state) {
        TQuery query(*c.Db, QStringLiteral("SELECT * FROM %1 ORDER BY Date, Time, Band, Sent_QSO_number, Call").arg(ContestTableName));
        int rows = 0;
        while (query.Next()) {
            benchmark::DoNotOptimize(query.Text(5));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BareSqlAllRows)->Unit(benchmark::kMillisecond);

void BM_GridOpenWholeLog(benchmark::State &state)
{
    TContest &c = Contest();
    for (auto _ : state) {
        TLogGridModel model;
        model.SetDatabase(c.Db.get());
        model.Open(TLogGridFilter{});
        ReadScreen(model);
    }
}
BENCHMARK(BM_GridOpenWholeLog)->Unit(benchmark::kMillisecond);

void BM_GridOpenOneBand(benchmark::State &state)
{
    TContest &c = Contest();
    for (auto _ : state) {
        TLogGridModel model;
        model.SetDatabase(c.Db.get());
        model.Open(TLogGridFilter{QStringLiteral("144 MHz"), std::nullopt});
        ReadScreen(model);
    }
}
BENCHMARK(BM_GridOpenOneBand)->Unit(benchmark::kMillisecond);

// A contact saved through the grid's own connection, then the grid's refresh.
void BM_GridRefreshAfterSave(benchmark::State &state)
{
    TContest &c = Contest();
    TLogGridModel model;
    model.SetDatabase(c.Db.get());
    model.Open(TLogGridFilter{});
    ReadScreen(model);
    const int number = ++c.Next;
    for (auto _ : state) {
        state.PauseTiming();
        InsertContact(*c.Db, number);
        state.ResumeTiming();
        model.Refresh();
        ReadScreen(model);
        state.PauseTiming();
        DeleteContact(*c.Db, number);
        model.Refresh();
        ReadScreen(model);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridRefreshAfterSave)->Unit(benchmark::kMillisecond);

// The periodic refresh when nothing was written.
void BM_GridPeriodicRefreshUnchanged(benchmark::State &state)
{
    TContest &c = Contest();
    TLogGridModel model;
    model.SetDatabase(c.Db.get());
    model.Open(TLogGridFilter{});
    ReadScreen(model);
    for (auto _ : state) {
        model.Refresh();
        ReadScreen(model);
    }
}
BENCHMARK(BM_GridPeriodicRefreshUnchanged)->Unit(benchmark::kMillisecond);

// The periodic refresh after another station stored a contact.
void BM_GridPeriodicRefreshOtherStation(benchmark::State &state)
{
    TContest &c = Contest();
    TDatabase other;
    other.Open(c.File, false);
    TLogGridModel model;
    model.SetDatabase(c.Db.get());
    model.Open(TLogGridFilter{});
    ReadScreen(model);
    const int number = ++c.Next;
    for (auto _ : state) {
        state.PauseTiming();
        InsertContact(other, number);
        state.ResumeTiming();
        model.Refresh();
        ReadScreen(model);
        state.PauseTiming();
        DeleteContact(other, number);
        model.Refresh();
        ReadScreen(model);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridPeriodicRefreshOtherStation)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- memory

// Bytes of the heap in use.
double HeapInUse()
{
    return double(mallinfo2().uordblks);
}

// Every row whole in key order, through a bare statement of the same connection: this also
// fills the connection's page cache before a heap figure is taken.
template <typename TEach>
void ReadEveryRow(TDatabase &db, TEach &&each)
{
    TQuery query(db, QStringLiteral("SELECT * FROM %1 ORDER BY Date, Time, Band, Sent_QSO_number, Call").arg(ContestTableName));
    while (query.Next())
        each(query);
}

// The heap the model holds per contact after the view scrolled through the whole log (every row
// read once, top to bottom), beside the heap of keeping the values of every row read.
void BM_GridModelHeldBytesPerContact(benchmark::State &state)
{
    const int count = int(state.range(0));
    TContest &c = count == ContactCount ? Contest() : SmallContest();
    ReadEveryRow(*c.Db, [](TQuery &) {});
    double held = 0;
    int rowsHeld = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        auto model = std::make_unique<TLogGridModel>();
        model->SetDatabase(c.Db.get());
        model->Open(TLogGridFilter{});
        for (int row = 0; row < model->rowCount(); ++row)
            benchmark::DoNotOptimize(model->Text(row, TLogGridModel::cCall));
        held = HeapInUse() - before;
        rowsHeld = model->HeldRows();
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    // Baseline: the values of every row kept as the texts of its columns.
    const double before = HeapInUse();
    std::vector<std::array<QString, TLogGridModel::ColumnCount>> rows;
    ReadEveryRow(*c.Db, [&rows](TQuery &query) {
        auto &texts = rows.emplace_back();
        for (int column = 0; column < TLogGridModel::ColumnCount; ++column)
            texts[size_t(column)] = query.Text(TLogGridModel::FieldName(column));
    });
    const double everyRow = HeapInUse() - before;
    state.counters["model_bytes_per_contact"] = held / count;
    state.counters["rows_held"] = rowsHeld;
    state.counters["every_row_bytes_per_contact"] = everyRow / count;
}
BENCHMARK(BM_GridModelHeldBytesPerContact)->Arg(SmallContactCount)->Arg(ContactCount)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the grid widget

// What the grid asks of the entry window.
class TBenchHost : public ILogGridHost {
public:
    QString CurrentBand() const override { return QStringLiteral("144 MHz"); }
    QString CurrentMode() const override { return QStringLiteral("SSB"); }
    int EntryMode() const override { return 0; }
    void SetEntryMode(int) override {}
    int DupeSentQSONumber() const override { return 0; }
    void FocusEntryControl() override {}
    void RefreshScoreInfo() override {}
};

// The grid shown on the whole log (filter "All") at about the entry window's size, with no
// table yet.
std::unique_ptr<TLogGrid> ShownGrid(TBenchHost &host)
{
    auto grid = std::make_unique<TLogGrid>(&host);
    grid->resize(900, 600);
    grid->SetBandFilterText(QStringLiteral("All"));
    grid->show();
    QApplication::processEvents();
    return grid;
}

void BM_GridWidgetOpenWholeLog(benchmark::State &state)
{
    TContest &c = Contest();
    TBenchHost host;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = ShownGrid(host);
        state.ResumeTiming();
        grid->SetContest(c.Db.get(), nullptr);
        QApplication::processEvents();  // layout and repaint
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridWidgetOpenWholeLog)->Unit(benchmark::kMillisecond);

// A contact saved through the grid's own connection; the contest object then reopens the grid
// at its end.
void BM_GridWidgetRefreshAfterSave(benchmark::State &state)
{
    TContest &c = Contest();
    TBenchHost host;
    auto grid = ShownGrid(host);
    grid->SetContest(c.Db.get(), nullptr);
    QApplication::processEvents();
    const int number = ++c.Next;
    for (auto _ : state) {
        state.PauseTiming();
        InsertContact(*c.Db, number);
        state.ResumeTiming();
        grid->ReopenAtEnd();
        QApplication::processEvents();
        state.PauseTiming();
        DeleteContact(*c.Db, number);
        grid->ReopenAtEnd();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    grid->SetContest(nullptr, nullptr);
}
BENCHMARK(BM_GridWidgetRefreshAfterSave)->Unit(benchmark::kMillisecond);

// The clock's periodic refresh after another station stored a contact.
void BM_GridWidgetPeriodicRefreshOtherStation(benchmark::State &state)
{
    TContest &c = Contest();
    TDatabase other;
    other.Open(c.File, false);
    TBenchHost host;
    auto grid = ShownGrid(host);
    grid->SetContest(c.Db.get(), nullptr);
    QApplication::processEvents();
    const int number = ++c.Next;
    for (auto _ : state) {
        state.PauseTiming();
        InsertContact(other, number);
        state.ResumeTiming();
        grid->RefreshRows();
        QApplication::processEvents();
        state.PauseTiming();
        DeleteContact(other, number);
        grid->RefreshRows();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    grid->SetContest(nullptr, nullptr);
}
BENCHMARK(BM_GridWidgetPeriodicRefreshOtherStation)->Unit(benchmark::kMillisecond);

}
