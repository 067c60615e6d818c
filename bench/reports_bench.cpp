// EDI export and import of a 20,000-contact band, each beside a bare SQL statement on the same
// rows in the same run: reading every column of the band's rows, and inserting them in one
// transaction.
#include "bench_data.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "core/locator.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "reports/edi_export.h"
#include "reports/edi_import.h"
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <sqlite3.h>

namespace {

constexpr int ContactCount = 20000;
const QString &Band144 = BenchBand144;

// A locator in JN or JO.
QString NearLocator(std::mt19937 &random)
{
    auto pick = [&random](int from, int count) { return char(from + int(random() % unsigned(count))); };
    const char text[] = {'J', pick('N', 2), pick('0', 10), pick('0', 10), pick('A', 24), pick('A', 24), 0};
    return QString::fromLatin1(text);
}

TContestHeader Header()
{
    TContestHeader header;
    header.ContestName = QStringLiteral("Bench");
    header.DateStart = QDate(2024, 5, 4);
    header.DateEnd = QDate(2024, 5, 5);
    header.Call = QStringLiteral("S59ABC");
    header.WWL_sent = QStringLiteral("JN76TA");
    header.Bands[3].Active = true;
    return header;
}

// A contest of ContactCount contacts on 144 MHz, its EDI file, and an empty contest file.
struct TFiles {
    QTemporaryDir Dir;
    QString Contest;
    QString Edi;
    QString Empty;

    TFiles()
    {
        Contest = Dir.filePath(QStringLiteral("Full.dat"));
        CreateLogTable(Contest);
        auto db = OpenLogTable(Contest);
        std::mt19937 random(20240504);
        FillDistanceLog(*db, ContactCount, random, [](std::mt19937 &, int i) { return QStringLiteral("S5%1").arg(i); },
                        NearLocator);
        auto log = CreateContestLog(ckReg1Test, QStringLiteral("Bench"), QStringLiteral("1"), db.get());
        Edi = Dir.filePath(QStringLiteral("Full.edi"));
        ExportToEDI(Edi, Header(), *log, 3);
        Empty = Dir.filePath(QStringLiteral("Empty.dat"));
        CreateLogTable(Empty);
    }
    static TFiles &Get()
    {
        static TFiles files;
        return files;
    }
    // A fresh copy of the empty contest.
    QString EmptyCopy() { return BenchCopy(Empty, Dir, QStringLiteral("Import.dat")); }
};

// Baseline: every column of the band's rows, in export order.
void BM_BaselineReadBand(benchmark::State &state)
{
    auto db = OpenLogTable(TFiles::Get().Contest);
    for (auto _ : state) {
        TQuery query(*db, QStringLiteral("SELECT * FROM %1 WHERE Band=:Band ORDER BY Date, Time, Sent_QSO_number, Call")
                              .arg(ContestTableName));
        query.BindText(QStringLiteral("Band"), Band144);
        qsizetype size = 0;
        while (query.Next())
            for (int c = 0; c < 20; ++c)
                size += query.Text(c).size();
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_BaselineReadBand)->Unit(benchmark::kMillisecond);

void BM_ExportBandEDI(benchmark::State &state)
{
    auto db = OpenLogTable(TFiles::Get().Contest);
    auto log = CreateContestLog(ckReg1Test, QStringLiteral("Bench"), QStringLiteral("1"), db.get());
    const QString file = TFiles::Get().Dir.filePath(QStringLiteral("Export.edi"));
    const TContestHeader header = Header();
    for (auto _ : state)
        if (!ExportToEDI(file, header, *log, 3))
            state.SkipWithError("export failed");
}
BENCHMARK(BM_ExportBandEDI)->Unit(benchmark::kMillisecond);

// Baseline: the same rows inserted by one prepared statement in one transaction.
void BM_BaselineInsertBand(benchmark::State &state)
{
    BaselineInsertRows(state, TFiles::Get().Contest, [] { return TFiles::Get().EmptyCopy(); });
}
BENCHMARK(BM_BaselineInsertBand)->Unit(benchmark::kMillisecond);

void BM_ImportEdiFile(benchmark::State &state)
{
    TScopedMessageCapture capture;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = OpenLogTable(TFiles::Get().EmptyCopy());
        auto log = CreateContestLog(ckReg1Test, QStringLiteral("Bench"), QStringLiteral("1"), db.get());
        TContestHeader header;
        state.ResumeTiming();
        if (!ImportEdiFile(TFiles::Get().Edi, header, *log))
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ImportEdiFile)->Unit(benchmark::kMillisecond);

}
