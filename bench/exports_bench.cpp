// ADIF and Cabrillo export and import and the band report of a 20,000-contact contest, each
// beside a bare SQL statement on the same rows in the same run: reading every column of the
// rows, reading them and writing each value as an ADIF field in one loop, and inserting them
// in one transaction. Goals: the ADIF export at most 1.5 times the bare read and format loop,
// the ADIF and Cabrillo imports (their rows scored in one pass over the band) at most 1.5 times
// the bare insert.
#include "bench_data.h"
#include "core/contest_header.h"
#include "core/contest_types.h"
#include "core/country_form.h"
#include "core/database_form.h"
#include "core/locator.h"
#include "platform/atomic_file.h"
#include "platform/messages.h"
#include "reports/adif.h"
#include "reports/cabrillo.h"
#include "reports/contest_report.h"
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

constexpr int ContactCount = 20000;

struct TFiles {
    QTemporaryDir Dir;
    QString Contest;
    QString Adif;
    QString Cabrillo;
    QString Empty;

    TFiles()
    {
        Contest = Dir.filePath(QStringLiteral("Full.dat"));
        CreateLogTable(Contest);
        auto db = OpenLogTable(Contest);
        std::mt19937 random(20240504);
        FillDistanceLog(
            *db, ContactCount, random, [](std::mt19937 &r, int i) { return GeneratedCall(r) + QString::number(i); },
            RandomLocator, QStringLiteral(", Freq, Remarks, Operator"), QStringLiteral(", '144.300,00', 'remark', 'S51OP'"));
        auto log = Log(*db, ckReg1Test);
        Adif = Dir.filePath(QStringLiteral("Full.adi"));
        ExportLogADIF(*log, Adif);
        Cabrillo = Dir.filePath(QStringLiteral("Full.cbr"));
        auto query = OpenEdiBandQuery(*log, BenchBand144);
        ExportKVPCabrillo(Cabrillo, *query, *log, Header(), {}, 3, QStringLiteral("Bench"), QStringLiteral("1"));
        Empty = Dir.filePath(QStringLiteral("Empty.dat"));
        CreateLogTable(Empty);
    }
    static TContestHeader Header()
    {
        TContestHeader header;
        header.ContestName = QStringLiteral("Bench");
        header.Call = QStringLiteral("S59ABC");
        header.WWL_sent = QStringLiteral("JN76TA");
        header.Bands[3] = {{QStringLiteral("SO"), QStringLiteral("100"), QStringLiteral("RX"), QStringLiteral("TX"),
                            QStringLiteral("Yagi"), QStringLiteral("10")},
                           true,
                           QStringLiteral("500")};
        return header;
    }
    static std::unique_ptr<TCustomLog> Log(TDatabase &db, TContestKind kind)
    {
        auto log = CreateContestLog(kind, QStringLiteral("Bench"), QStringLiteral("1"), &db);
        ApplyHeaderToLog(Header(), *log);
        return log;
    }
    static TFiles &Get()
    {
        static TFiles files;
        return files;
    }
    QString EmptyCopy() { return BenchCopy(Empty, Dir, QStringLiteral("Import.dat")); }
};

// Baseline: every column of every row.
void BM_BaselineReadAll(benchmark::State &state)
{
    auto db = OpenLogTable(TFiles::Get().Contest);
    for (auto _ : state) {
        TQuery query(*db, QStringLiteral("SELECT * FROM %1 ORDER BY Date, Time, Sent_QSO_number, Call").arg(ContestTableName));
        qsizetype size = 0;
        while (query.Next())
            for (int c = 0; c < 25; ++c)
                size += query.Text(c).size();
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_BaselineReadAll)->Unit(benchmark::kMillisecond);

// Baseline of the ADIF export: the same rows read bare and each value written as an ADIF field
// of the same name in one loop, the file written once as the export writes it (a temporary
// file synced to the disk and renamed over the old one).
void BM_BaselineReadAndFormatADIF(benchmark::State &state)
{
    auto db = OpenLogTable(TFiles::Get().Contest);
    const QString file = TFiles::Get().Dir.filePath(QStringLiteral("Baseline.adi"));
    // Column and field name, in the order the 2.2.5 file writes them.
    const std::pair<const char *, const char *> fields[] = {
        {"Call", "CALL"},         {"Date", "QSO_DATE"},     {"Time", "TIME_ON"},     {"Band", "BAND"},
        {"Freq", "FREQ"},         {"Mode", "MODE"},         {"Sent_RST", "RST_SENT"}, {"Sent_QSO_number", "STX"},
        {"Received_RST", "RST_RCVD"}, {"Received_QSO_number", "SRX"}, {"Received_WWL", "GRIDSQUARE"},
        {"QSO_distance", "QRB"},  {"Remarks", "COMMENT"},   {"Operator", "OPERATOR"},
    };
    QByteArray select = "SELECT ";
    for (const auto &f : fields)
        select += QByteArray(f.first) + ',';
    select.chop(1);
    select += " FROM Tekmovanje";
    for (auto _ : state) {
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db->Handle(), select.constData(), -1, &read, nullptr);
        QByteArray out = "Bench\r\n<ADIF_VER:5>2.2.5<eoh>\r\n";
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int c = 0; c < int(std::size(fields)); ++c) {
                const int length = sqlite3_column_bytes(read, c);
                out += '<';
                out += fields[c].second;
                out += ':';
                out += QByteArray::number(length);
                out += '>';
                out += QByteArray::fromRawData(reinterpret_cast<const char *>(sqlite3_column_text(read, c)), length);
            }
            out += "<CONTEST_ID:5>Bench<eor>\r\n";
        }
        sqlite3_finalize(read);
        if (!WriteFileAtomically(file, out, nullptr))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_BaselineReadAndFormatADIF)->Unit(benchmark::kMillisecond);

void BM_ExportLogADIF(benchmark::State &state)
{
    auto db = OpenLogTable(TFiles::Get().Contest);
    auto log = TFiles::Log(*db, ckReg1Test);
    const QString file = TFiles::Get().Dir.filePath(QStringLiteral("Export.adi"));
    for (auto _ : state)
        if (!ExportLogADIF(*log, file))
            state.SkipWithError("export failed");
}
BENCHMARK(BM_ExportLogADIF)->Unit(benchmark::kMillisecond);

void BM_ExportKVPCabrillo(benchmark::State &state)
{
    auto db = OpenLogTable(TFiles::Get().Contest);
    auto log = TFiles::Log(*db, ckKVP);
    const QString file = TFiles::Get().Dir.filePath(QStringLiteral("Export.cbr"));
    const TContestHeader header = TFiles::Header();
    for (auto _ : state) {
        auto query = OpenEdiBandQuery(*log, BenchBand144);
        if (!ExportKVPCabrillo(file, *query, *log, header, {}, 3, QStringLiteral("Bench"), QStringLiteral("1")))
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_ExportKVPCabrillo)->Unit(benchmark::kMillisecond);

void BM_BandReport(benchmark::State &state)
{
    auto db = OpenLogTable(TFiles::Get().Contest);
    auto log = TFiles::Log(*db, ckReg1Test);
    const T_CountryForm countries(TFiles::Get().Dir.filePath(QStringLiteral("NoCountry.dat")));
    TQSOsByPrefixTable table;
    const QString file = TFiles::Get().Dir.filePath(QStringLiteral("Export.rep"));
    for (auto _ : state)
        if (!ExportContestReport(*log, file, BenchBand144, countries, table))
            state.SkipWithError("report failed");
}
BENCHMARK(BM_BandReport)->Unit(benchmark::kMillisecond);

// Baseline: the same rows inserted by one prepared statement in one transaction.
void BM_BaselineInsertAll(benchmark::State &state)
{
    BaselineInsertRows(state, TFiles::Get().Contest, [] { return TFiles::Get().EmptyCopy(); });
}
BENCHMARK(BM_BaselineInsertAll)->Unit(benchmark::kMillisecond);

void BM_ImportADIF(benchmark::State &state)
{
    TScopedMessageCapture capture;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = OpenLogTable(TFiles::Get().EmptyCopy());
        auto log = TFiles::Log(*db, ckReg1Test);
        state.ResumeTiming();
        if (ImportADIF(TFiles::Get().Adif, *log, {BenchBand144}) != TImportResult::Imported)
            state.SkipWithError(capture.Texts().join(QLatin1Char('|')).toStdString().c_str());
    }
}
BENCHMARK(BM_ImportADIF)->Unit(benchmark::kMillisecond);

void BM_ImportKVPCabrillo(benchmark::State &state)
{
    TScopedMessageCapture capture;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = OpenLogTable(TFiles::Get().EmptyCopy());
        auto log = TFiles::Log(*db, ckKVP);
        state.ResumeTiming();
        if (ImportKVPCabrillo(TFiles::Get().Cabrillo, *log, QStringLiteral("3,5 MHz")) != TImportResult::Imported)
            state.SkipWithError(capture.Texts().join(QLatin1Char('|')).toStdString().c_str());
    }
}
BENCHMARK(BM_ImportKVPCabrillo)->Unit(benchmark::kMillisecond);

}
