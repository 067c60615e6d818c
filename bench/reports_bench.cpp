// EDI export and import of a 20,000-contact band, each beside a bare SQL statement on the same
// rows in the same run: reading every column of the band's rows, and inserting them in one
// transaction.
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
const QString Band144 = QStringLiteral("144 MHz");

QString RandomLocator(std::mt19937 &random)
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
        {
            TTransaction transaction(*db);
            TQuery insert(*db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall,"
                                              " Mode, Sent_RST, Received_RST, Received_QSO_number, Received_WWL,"
                                              " QSO_points, QSO_distance, QSO_azimuth)"
                                              " VALUES (:Date, :Time, :Band, :N, :Call, :Call, :Mode, '59', '59', :R,"
                                              " :WWL, :P, :P, :A)")
                                   .arg(ContestTableName));
            for (int i = 0; i < ContactCount; ++i) {
                const QString wwl = RandomLocator(random);
                insert.BindText(QStringLiteral("Date"), i < 10000 ? QStringLiteral("2024-05-04") : QStringLiteral("2024-05-05"));
                insert.BindText(QStringLiteral("Time"), QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
                insert.BindText(QStringLiteral("Band"), Band144);
                insert.BindInt(QStringLiteral("N"), i + 1);
                insert.BindText(QStringLiteral("Call"), QStringLiteral("S5%1").arg(i));
                insert.BindText(QStringLiteral("Mode"), i % 3 == 0 ? QStringLiteral("CW") : QStringLiteral("SSB"));
                insert.BindInt(QStringLiteral("R"), int(random() % 900) + 1);
                insert.BindText(QStringLiteral("WWL"), wwl);
                insert.BindInt(QStringLiteral("P"), QRB(QStringLiteral("JN76TA"), wwl));
                insert.BindInt(QStringLiteral("A"), Azimuth(QStringLiteral("JN76TA"), wwl));
                insert.Exec();
            }
            transaction.Commit();
        }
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
    QString EmptyCopy()
    {
        const QString copy = Dir.filePath(QStringLiteral("Import.dat"));
        QFile::remove(copy);
        QFile::copy(Empty, copy);
        return copy;
    }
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
    auto source = OpenLogTable(TFiles::Get().Contest);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = OpenLogTable(TFiles::Get().EmptyCopy());
        state.ResumeTiming();
        TTransaction transaction(*db);
        sqlite3_stmt *read = nullptr;
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(source->Handle(), "SELECT * FROM Tekmovanje", -1, &read, nullptr);
        sqlite3_prepare_v2(db->Handle(), "INSERT INTO Tekmovanje VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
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
