// The statistics window on a 20,000-contact band, beside a bare SQL read of the same rows in the
// same run: working out every page (charts, beam, prefix table, squares), and a repaint of the
// worked squares and of the worked locator map.
#include "core/common.h"
#include "core/contest_table.h"
#include "core/country_form.h"
#include "core/locator.h"
#include "core/prefixes.h"
#include "platform/database.h"
#include "reports/gif_image.h"
#include "reports/paint_box.h"
#include "reports/statistics_form.h"
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

// Builds a 20,000-contact 144 MHz contest table, a country table and plain field maps once per
// run, then times a bare SQL read of the band's columns beside the statistics window working out
// its pages and repainting two of its views. TData::Get holds the shared files, and Window opens a
// statistics window on them and loads it once, so the repaint benchmarks draw figures that are
// already worked out.
constexpr int ContactCount = 20000;
const QString Band144 = QStringLiteral("144 MHz");
const QString Own = QStringLiteral("JN76TA");

QString RandomLocator(std::mt19937 &random)
{
    // Gives one of count consecutive characters from from, so the locator's letter pairs come from
    // I–K and M–O, then two digits, then two letters from A–X.
    auto pick = [&random](int from, int count) { return char(from + int(random() % unsigned(count))); };
    // The trailing 0 ends the char array so fromLatin1 reads exactly six characters, for example
    // "JN76TA".
    const char text[] = {pick('I', 3), pick('M', 3), pick('0', 10), pick('0', 10), pick('A', 24), pick('A', 24), 0};
    return QString::fromLatin1(text);
}

// The contest, a country table and field maps around the own field.
struct TData {
    QTemporaryDir Dir;
    QString Contest;
    std::unique_ptr<T_CountryForm> Countries;

    TData()
    {
        Contest = Dir.filePath(QStringLiteral("Full.dat"));
        CreateLogTable(Contest);
        auto db = OpenLogTable(Contest);
        std::mt19937 random(20240504);
        TTransaction transaction(*db);
        // The same value is bound to :P for both QSO_points and QSO_distance, so every row's
        // points equal its distance.
        TQuery insert(*db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, Mode,"
                                          " Received_WWL, QSO_points, QSO_distance) VALUES ('2024-05-04', :Time,"
                                          " :Band, :N, :Call, :Mode, :WWL, :P, :P)")
                               .arg(ContestTableName));
        const char *prefixes[] = {"S5", "9A", "OE", "DL", "OK", "HA", "I", "F", "G", "SP"};
        for (int i = 0; i < ContactCount; ++i) {
            const QString wwl = RandomLocator(random);
            // The hour is i / 833 mod 24 and the minute i mod 60, so i = 1000 gives "01:40"; rows
            // from 19992 on wrap to hour 00.
            insert.BindText(QStringLiteral("Time"), QStringLiteral("%1:%2").arg(i / 833 % 24, 2, 10, QLatin1Char('0'))
                                                        .arg(i % 60, 2, 10, QLatin1Char('0')));
            insert.BindText(QStringLiteral("Band"), Band144);
            insert.BindInt(QStringLiteral("N"), i + 1);
            // Prefix and digit both come from i % 10, so there are only ten distinct calls: i = 13
            // gives "DL3ABC", as do 23, 33 and so on.
            insert.BindText(QStringLiteral("Call"),
                            QStringLiteral("%1%2ABC").arg(QLatin1String(prefixes[i % 10])).arg(i % 10));
            insert.BindText(QStringLiteral("Mode"), i % 3 == 0 ? QStringLiteral("CW") : QStringLiteral("SSB"));
            insert.BindText(QStringLiteral("WWL"), wwl);
            insert.BindInt(QStringLiteral("P"), QRB(Own, wwl));
            insert.Exec();
        }
        transaction.Commit();
        // Each prefix is written as its own country, so every contact's call matches one country
        // entry.
        QList<TCountryPrefix> countries;
        for (const char *prefix : prefixes)
            countries.append({QLatin1String(prefix), QLatin1String(prefix)});
        WriteCountryTable(Dir.filePath(QStringLiteral("Country.dat")), countries);
        Countries = std::make_unique<T_CountryForm>(Dir.filePath(QStringLiteral("Country.dat")));
        QDir(Dir.path()).mkpath(QStringLiteral("Maps"));
        // One plain 240×240 image, saved as a GIF under Maps for each of the nine fields named
        // below, gives the locator map its backgrounds.
        QImage map(240, 240, QImage::Format_RGB32);
        map.fill(QColor(200, 220, 180));
        for (const char *field : {"IM", "IN", "JM", "JN", "JO", "KM", "KN", "KO", "IO"})
            WriteGif(map, Dir.filePath(QStringLiteral("Maps/") + QLatin1String(field) + QStringLiteral(".gif")));
    }
    // A function-local static builds the data on first use, so all four benchmarks share one table
    // and one set of files.
    static TData &Get()
    {
        static TData data;
        return data;
    }
};

// Baseline: the columns the statistics read, for every contact of the band.
void BM_BaselineReadBand(benchmark::State &state)
{
    auto db = OpenLogTable(TData::Get().Contest);
    for (auto _ : state) {
        // The query is prepared inside the loop, so each iteration pays for preparing it, as a
        // window that loads afresh would.
        TQuery query(*db, QStringLiteral("SELECT Time, QSO_points, QSO_distance, Received_WWL, Call, Mode FROM %1 "
                                         "WHERE Band=:Band ORDER BY Date, Time, Sent_QSO_number, Call")
                              .arg(ContestTableName));
        query.BindText(QStringLiteral("Band"), Band144);
        qint64 sum = 0;
        // Summing a figure from every column forces each value to be read; DoNotOptimize keeps the
        // sum from being dropped.
        while (query.Next())
            sum += query.Text(0).size() + query.Int(1) + query.Int(2) + query.Text(3).size() + query.Text(4).size() +
                   query.Text(5).size();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineReadBand)->Unit(benchmark::kMillisecond);

std::unique_ptr<T_Statistika> Window(TDatabase &Db)
{
    auto form = std::make_unique<T_Statistika>();
    form->OwnLocator = Own;
    form->MapsFolder = TData::Get().Dir.path();
    form->Countries = TData::Get().Countries.get();
    form->resize(800, 600);
    // Loading here already fills every page, so the repaint benchmarks time drawing alone;
    // BM_StatisticsShow times each later load.
    form->LoadStatistics(Db, Band144, 1000000);
    return form;
}

// Every page worked out: rows, charts, beam, prefix table, squares, the grids.
void BM_StatisticsShow(benchmark::State &state)
{
    auto db = OpenLogTable(TData::Get().Contest);
    auto form = Window(*db);
    for (auto _ : state)
        form->LoadStatistics(*db, Band144, 1000000);
}
BENCHMARK(BM_StatisticsShow)->Unit(benchmark::kMillisecond);

void BM_RepaintWorkedSquares(benchmark::State &state)
{
    auto db = OpenLogTable(TData::Get().Contest);
    auto form = Window(*db);
    form->WorkedUL->resize(780, 520);
    for (auto _ : state)
        benchmark::DoNotOptimize(form->WorkedUL->Render());
}
BENCHMARK(BM_RepaintWorkedSquares)->Unit(benchmark::kMillisecond);

void BM_RepaintWorkedMap(benchmark::State &state)
{
    auto db = OpenLogTable(TData::Get().Contest);
    auto form = Window(*db);
    form->WorkedWWL->resize(780, 520);
    for (auto _ : state)
        benchmark::DoNotOptimize(form->WorkedWWL->Render());
}
BENCHMARK(BM_RepaintWorkedMap)->Unit(benchmark::kMillisecond);

}  // namespace
