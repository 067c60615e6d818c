/*
 * Checks the calculations behind the statistics pages, and the GIF writer, against numbers worked
 * out by hand. Most tests build TStatRow values with the local Row helper, pass them to one
 * function and compare whole result structures, often from a table of cases. The multiplier-set
 * test instead writes contacts into the fixture's database and reads the sets back. The bearing
 * tests depend on windows and exclusion arcs that wrap through 0, and on ties going to the lowest
 * degree. The GIF tests write a picture, read it back and then force failures, checking that an
 * existing file keeps its bytes and that no other file is left.
 */
#include "core/locator.h"
#include "fakes/file_size_limit.h"
#include "reports/gif_image.h"
#include "reports/statistics_figures.h"
#include "statistics_fixture.h"
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Parses the time with the fixed "HH:mm" format, which every call here matches. The locator
// defaults to empty for the tests that do not look at it.
TStatRow Row(const char *time, int points, int distance, const char *locator = "")
{
    TStatRow r;
    r.Time = QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm"));
    r.Points = points;
    r.Distance = distance;
    r.Locator = QString::fromLatin1(locator);
    return r;
}

}  // namespace

TEST(StatisticsFigures, HourlyBarsFillGapsAndWrapAfter23)
{
    struct Case {
        const char *name;
        QList<TStatRow> rows;
        QList<THourBar> bars;  // hour, QSOs, points/1000, cumulative QSOs, cumulative points/1000
    };
    // Hours run from the first row's hour to the last row's hour. Each missing hour gets a bar
    // with zero QSOs and points that still carries the cumulative values, and after 23 the count
    // resumes at 0, as in 22, 23, 0, 1. Only rows with points add to the QSO columns: in the third
    // case the 08:00 and 09:00 rows count nothing, yet 09:00 still adds a bar for hour 9.
    const QList<Case> cases = {
        {"gaps between hours",
         {Row("10:05", 500, 500), Row("10:40", 700, 700), Row("13:10", 2600, 2600)},
         {{10, 2, 1, 2, 1}, {11, 0, 0, 2, 1}, {12, 0, 0, 2, 1}, {13, 1, 3, 3, 3}}},
        {"wrap after 23",
         {Row("22:59", 1000, 1000), Row("23:30", 1500, 1500), Row("01:10", 2500, 2500)},
         {{22, 1, 1, 1, 1}, {23, 1, 2, 2, 2}, {0, 0, 0, 2, 2}, {1, 1, 2, 3, 5}}},
        {"contacts without points add no bar height",
         {Row("08:00", 0, 900), Row("08:10", 300, 300), Row("09:00", 0, 400)},
         {{8, 1, 0, 1, 0}, {9, 0, 0, 1, 0}}},
        {"no rows give no bars", {}, {}},
    };
    for (const Case &c : cases) {
        const TChartFigures f = FillChartFigures(c.rows);
        EXPECT_EQ(f.Hours, c.bars) << c.name;
    }
}

TEST(StatisticsFigures, DistanceClassesAndTitle)
{
    // Five rows score. The 500 km row has no points, so it joins no class, no count and no total.
    // DistanceTotal is 0 + 99 + 100 + 800 + 801 = 1800, and 1800 / 5 = 360 km per QSO in the
    // title. The classes hold four of the five scoring rows, two of them in the last class.
    const QList<TStatRow> rows = {Row("10:00", 10, 0), Row("10:00", 10, 99), Row("10:00", 10, 100),
                                  Row("10:00", 10, 800), Row("10:00", 0, 500), Row("10:00", 10, 801)};
    const TChartFigures f = FillChartFigures(rows);
    const std::array<int, 9> classes{1, 1, 0, 0, 0, 0, 0, 0, 2};
    EXPECT_EQ(f.Classes, classes);
    EXPECT_EQ(f.ScoringRows, 5);
    EXPECT_EQ(f.DistanceTotal, 1800);
    EXPECT_EQ(DistanceChartTitle(f), QStringLiteral("QRB/QSO = 360 km/QSO - 5 QSO's"));
    // Empty figures give an average of zero instead of a division by zero.
    EXPECT_EQ(DistanceChartTitle(TChartFigures{}), QStringLiteral("QRB/QSO = 0 km/QSO - 0 QSO's"));
}

TEST(StatisticsFigures, ExcludedArcWrapsThroughZero)
{
    struct Case {
        int degree, best, angle;
        bool in;
    };
    // The arc runs from best minus angle to best plus angle, both ends included. Around 100 it is
    // 70..130, around 10 it wraps to 340..40, and around 350 it wraps to 320..20, so 20 is in and
    // 21 is out.
    const Case cases[] = {{70, 100, 30, true},  {130, 100, 30, true}, {69, 100, 30, false}, {131, 100, 30, false},
                          {340, 10, 30, true},  {0, 10, 30, true},    {40, 10, 30, true},   {339, 10, 30, false},
                          {41, 10, 30, false},  {200, 10, 30, false}, {355, 350, 30, true}, {20, 350, 30, true},
                          {21, 350, 30, false}};
    for (const Case &c : cases)
        EXPECT_EQ(InArc(c.degree, c.best, c.angle), c.in) << c.degree << " around " << c.best;
}

TEST(StatisticsFigures, BeamWindowsAndBestDirections)
{
    // Angle 30: the window of a degree runs from -15 to +15.
    TBeamFigures b = AnalyseBearings({{100, 1000}}, 30, 1000);
    // One contact at 100 with angle 30 falls into every window whose centre lies within 15 degrees
    // of it, 85..115, so the windows of both 85 and 115 count it.
    EXPECT_EQ(b.WindowCount[85], 1);
    EXPECT_EQ(b.WindowCount[115], 1);
    EXPECT_EQ(b.WindowCount[84], 0);
    EXPECT_EQ(b.WindowCount[116], 0);
    EXPECT_DOUBLE_EQ(b.Share[100], 100.0);
    EXPECT_EQ(b.Best[0], 85);  // the lowest degree wins a tie
    EXPECT_EQ(b.Best[1], -1);
    EXPECT_DOUBLE_EQ(b.ScaleMax, 100.0);
    EXPECT_EQ(b.BestSum[0], 1000);
    EXPECT_EQ(b.BestCount[0], 1);

    // Angle 25: -12 to +12 (halves go to the even neighbour).
    b = AnalyseBearings({{200, 10}}, 25, 10);
    EXPECT_EQ(b.WindowCount[188], 1);
    EXPECT_EQ(b.WindowCount[212], 1);
    EXPECT_EQ(b.WindowCount[187], 0);
    EXPECT_EQ(b.WindowCount[213], 0);

    // Best at 10 excludes 340 through 0 to 40 for the second direction. The windows of angle 2
    // are one degree either side.
    b = AnalyseBearings({{10, 600}, {345, 300}, {45, 200}, {180, 100}, {361, 5000}, {-1, 5000}}, 2, 1200);
    // Bearings 361 and -1 lie outside 0..359 and add nothing, although with 5000 each they would
    // outweigh the rest. The window of 10 covers 9..11, and the lowest of those, 9, is best. Its
    // share is 600 of the 1200 total, which is 50 percent.
    EXPECT_EQ(b.Best[0], 9);
    EXPECT_EQ(b.Best[1], 344);  // outside 7..11, the larger share
    EXPECT_EQ(b.Best[2], 44);
    EXPECT_EQ(b.Best[3], 179);
    EXPECT_DOUBLE_EQ(b.Share[10], 50.0);
    EXPECT_DOUBLE_EQ(b.ScaleMax, 50.0);  // round(50.5) goes to the even 50
    EXPECT_DOUBLE_EQ(b.ScaleMid, 25.0);

    b = AnalyseBearings({{10, 600}, {345, 300}, {45, 200}}, 30, 1100);
    // Arc around the best (0..25 tie -> lowest, -5 wraps) runs through 0.
    EXPECT_EQ(b.Best[0], 0);
    EXPECT_FALSE(InArc(45, b.Best[0], 30));
    EXPECT_EQ(b.Best[1], 31);  // 345 lies within 330..30 and is excluded; 45's window starts at 31
    // With 0 and 31 taken, the arcs 330..30 and 1..61 leave no window outside both of them that
    // holds any of the three bearings, so the third direction stays -1.
    EXPECT_EQ(b.Best[2], -1);

    // No contact with a distance: all four stay -1.
    b = AnalyseBearings({{10, 0}, {20, 0}}, 30, 0);
    EXPECT_EQ(b.Best, (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_DOUBLE_EQ(b.ScaleMax, 0.0);
}

TEST(StatisticsFigures, BeamFromLocatorsSkipsUnusableBearings)
{
    const QString own = QStringLiteral("JN76TA");
    const QList<TStatRow> rows = {Row("10:00", 100, 400, "JO60AA"), Row("10:00", 100, 400, "JN7?AA"),
                                  Row("10:00", 100, 400, "JN76"), Row("10:00", 0, 300, "JN86AA"),
                                  Row("10:00", 100, 0, "JN66AA")};
    // Only JO60AA and JN86AA count. The '?' locator and the four-character JN76 are skipped, and
    // so is JN66AA, which has distance 0.
    const TBeamFigures b = AnalyseBeam(rows, own, 30, 800);
    int counted = 0;
    for (int c : b.Count)
        counted += c;
    EXPECT_EQ(counted, 2);  // points are not looked at; distance 0 and bad locators are skipped
    EXPECT_EQ(b.Count[size_t(Azimuth(own, QStringLiteral("JO60AA")))], 1);
    // An own locator without a bearing counts nothing and does not crash.
    const TBeamFigures none = AnalyseBeam(rows, QStringLiteral("XX99"), 30, 800);
    EXPECT_EQ(none.Best[0], -1);
}

TEST(StatisticsFigures, WorkedSquaresMaximumAndOffsets)
{
    // Ordered by locator, as the window reads them.
    const QList<TStatRow> rows = {
        Row("10:00", 10, 10, "JN65AA"), Row("10:00", 10, 10, "JN75XX"), Row("10:00", 10, 10, "JN76AA"),
        Row("10:00", 10, 10, "JN76BB"), Row("10:00", 0, 10, "JN76CC"),  // no points: in the maximum only
        Row("10:00", 10, 10, "JN77"),   Row("10:00", 10, 10, "JN7?"),   Row("10:00", 10, 10, "J"),
        Row("10:00", 10, 10, "ZZ99AA"), Row("10:00", 10, 10, "KN06AA"), Row("10:00", 10, 0, "KN06BB"),
    };
    // Offsets are counted in squares east and north of the own square JN76. JN65 is one west and
    // one south, (-1, -1). KN06 is 3 east: field K lies ten squares east of J, and square 0 is
    // seven west of 7, so 10 - 7 = 3. Shares divide each count by the maximum of 3, so JN76 gets
    // 2/3. JN7?, J and ZZ99AA produce no cell.
    const TWorkedSquares w = WorkedSquares(rows, QStringLiteral("JN76TA"));
    EXPECT_EQ(w.Maximum, 3);
    EXPECT_EQ(w.SquareCount, 5);
    const QList<TSquareCell> cells = {
        {QStringLiteral("JN65"), 1, 1.0 / 3, -1, -1, false}, {QStringLiteral("JN75"), 1, 1.0 / 3, 0, -1, false},
        {QStringLiteral("JN76"), 2, 2.0 / 3, 0, 0, true},     {QStringLiteral("JN77"), 1, 1.0 / 3, 0, 1, false},
        {QStringLiteral("KN06"), 2, 2.0 / 3, 3, 0, false},
    };
    EXPECT_EQ(w.Cells, cells);

    // An own locator without a square gives no cells at all.
    EXPECT_TRUE(WorkedSquares(rows, QStringLiteral("?")).Cells.isEmpty());
    EXPECT_EQ(WorkedSquares({Row("10:00", 10, 0, "JN76AA")}, QStringLiteral("JN76TA")).Maximum, 0);
}

TEST(StatisticsFigures, DotPositionsOnAFieldMap)
{
    struct Case {
        const char *locator;
        const char *field;
        QPoint origin;
        int w, h;
        std::optional<QPoint> dot;
    };
    // At 240 pixels a field has one pixel per subsquare (10 squares of 24), and a dot sits half a
    // step into its cell. For JN76TA, x counts 7 × 24 + 19 (for T) = 187 steps east, at 2 pixels
    // each on a 480-wide map, plus a half step of 1. y counts from the north edge: (9 - 6) × 24 +
    // (23 - 0) = 95 rows at 1 pixel each, and round(0.5) adds 0. A square alone, a '?' subsquare,
    // subsquare Z and an unknown field give no dot.
    const Case cases[] = {
        // The north-west subsquare of the field sits in the top left cell.
        {"JN09AX", "JN", {0, 0}, 240, 240, QPoint(0, 0)},  // round(0.5) is 0
        {"JN90XA", "JN", {0, 0}, 240, 240, QPoint(239, 239)},
        {"JN76TA", "JN76", {10, 20}, 480, 240, QPoint(1 + 10 + 2 * 187, 0 + 20 + 95)},
        {"jn76ta", "JN", {0, 0}, 480, 480, QPoint(1 + 374, 1 + 190)},
        {"JN76", "JN", {0, 0}, 240, 240, std::nullopt},
        {"JN76T?", "JN", {0, 0}, 240, 240, std::nullopt},
        {"JN76ZZ", "JN", {0, 0}, 240, 240, std::nullopt},
        {"JN76TA", "?", {0, 0}, 240, 240, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MapDotPosition(QString::fromLatin1(c.locator), QString::fromLatin1(c.field), c.origin, c.w, c.h),
                  c.dot)
            << c.locator;
}

TEST(StatisticsFigures, MultiplierNumbers)
{
    // Only 0..99 qualify, with leading zeros and surrounding blanks allowed. Three digits, signs,
    // letters and empty text all give -1.
    const QPair<const char *, int> cases[] = {{"5", 5},   {"05", 5},   {"00", 0},   {"99", 99}, {"100", -1},
                                              {"", -1},   {"5a", -1},  {"-1", -1},  {" 7 ", 7}, {"x", -1}};
    for (const auto &[text, n] : cases)
        EXPECT_EQ(MultiplierNumber(QString::fromLatin1(text)), n) << text;
}

TEST_F(StatisticsFixture, MultiplierSetsPerModeWithTheOwnYear)
{
    // The numbers 5, 7 and 61 come from scoring CW rows. 44 has no points, and abc and 123 are not
    // valid numbers, so none of these three enter the set.
    Add({{"10:00", "3,5 MHz", "S51A", "CW", "05", "", 1, 0},
         {"10:01", "3,5 MHz", "S52A", "CW", "61", "", 1, 0},
         {"10:02", "3,5 MHz", "S53A", "CW", "7", "", 1, 0},
         {"10:03", "3,5 MHz", "S54A", "CW", "44", "", 0, 0},  // no points: not worked
         {"10:04", "3,5 MHz", "S55A", "CW", "abc", "", 1, 0},
         {"10:05", "3,5 MHz", "S56A", "CW", "123", "", 1, 0}});
    TMultiplierSets sets = ReadMultiplierSets(*Db, QStringLiteral("93"));
    QList<int> cw, ssb;
    for (int n = 0; n < 100; ++n) {
        if (sets.CW[size_t(n)])
            cw << n;
        if (sets.SSB[size_t(n)])
            ssb << n;
    }
    EXPECT_EQ(cw, (QList<int>{5, 7, 61, 93}));
    EXPECT_TRUE(ssb.isEmpty());  // no SSB contact: not even the own year

    // One SSB row, even without points, is enough to bring the own year into the SSB set. Its own
    // number 5 stays out because the row scores nothing.
    Add({{"10:06", "3,5 MHz", "S57A", "SSB", "5", "", 0, 0}});
    sets = ReadMultiplierSets(*Db, QStringLiteral("93"));
    EXPECT_TRUE(sets.SSB[93]);
    EXPECT_FALSE(sets.SSB[5]);
    // An own year that is not a valid multiplier number adds nothing.
    EXPECT_FALSE(ReadMultiplierSets(*Db, QStringLiteral("-1")).SSB[93]);
}

TEST(GifImage, WrittenAndReadBack)
{
    QTemporaryDir dir;
    // An odd size of 37 by 21 and three colours, sampled inside each area and at the last pixel,
    // check that the written file keeps both the geometry and the exact colours.
    QImage image(37, 21, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, 10, 10, Qt::red);
    p.fillRect(20, 10, 10, 10, QColor(0, 255, 0));
    p.end();
    const QString file = dir.filePath(QStringLiteral("a.gif"));
    QString error;
    ASSERT_TRUE(WriteGif(image, file, &error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("GIF8"));
    f.close();
    const QImage back = ReadGif(file);
    ASSERT_EQ(back.size(), image.size());
    EXPECT_EQ(QColor(back.pixel(5, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(back.pixel(25, 15)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(back.pixel(36, 20)), QColor(Qt::white));

    // A failed write leaves the old file as it was.
    EXPECT_FALSE(WriteGif(QImage(), file, &error));
    EXPECT_EQ(ReadGif(file).size(), image.size());
    // A folder that does not exist makes the write fail, and reading a file that is not there
    // gives a null image.
    EXPECT_FALSE(WriteGif(image, dir.filePath(QStringLiteral("missing/b.gif")), &error));
    EXPECT_TRUE(ReadGif(dir.filePath(QStringLiteral("nothing.gif"))).isNull());
}

// Written over an older picture on a full disk: a small picture that the writer holds whole
// until the end, and a large one that fills the disk on the way. The old picture keeps its
// bytes, no temporary file stays, and the error names the file.
TEST(GifImage, AFullDiskKeepsTheOldPicture)
{
    struct Case {
        int width, height;
        rlim_t room;
    } cases[] = {{16, 8, 40}, {600, 400, 2000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Stat.gif"));
        const QByteArray oldBytes = "GIF89a, the older picture";
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        ASSERT_EQ(before.write(oldBytes), oldBytes.size());
        before.close();
        QImage image(c.width, c.height, QImage::Format_RGB32);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
        QString error;
        {
            // The limit object lives only for the write, so the checks that follow run after the
            // block has closed.
            TFileSizeLimit limit(c.room);
            EXPECT_FALSE(WriteGif(image, file, &error));
        }
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), oldBytes);
        // Afterwards the directory holds only the target, so any temporary file the writer used is
        // gone.
        EXPECT_EQ(AllFilesIn(dir.path()), QStringList{QStringLiteral("Stat.gif")});
    }
}
