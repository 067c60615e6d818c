#include "net/spot_parser.h"
#include "spot_lines.h"
#include "test_support.h"
#include <gtest/gtest.h>

TEST(SpotParser, LinesFieldByField)
{
    const QString spot = ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("144300.0"), QStringLiteral("S51ABC"),
                                         QStringLiteral("JN76TA tnx QSO"), QStringLiteral("1234"));
    ASSERT_EQ(spot.size(), 80);
    struct Case {
        const char *Name;
        QString Line;
        TSpotLineKind Kind;
        TParsedSpot Spot;
    } cases[] = {
        {"spot line", spot, TSpotLineKind::Spot,
         {QStringLiteral("S51ABC"), QStringLiteral("12:34"), QStringLiteral("OK1KHL"), QStringLiteral("JN76TA tnx QSO"),
          144300000}},
        {"spot line after other text", QStringLiteral("\a\aS50CLX de ") + spot, TSpotLineKind::Spot,
         {QStringLiteral("S51ABC"), QStringLiteral("12:34"), QStringLiteral("OK1KHL"), QStringLiteral("JN76TA tnx QSO"),
          144300000}},
        {"10 GHz, every digit", ClusterSpotLine(QStringLiteral("S57A"), QStringLiteral("10368123.4"), QStringLiteral("9A1X"),
                                                QString(), QStringLiteral("0001")),
         TSpotLineKind::Spot,
         {QStringLiteral("9A1X"), QStringLiteral("00:01"), QStringLiteral("S57A"), QString(), 10368123400}},
        {"74 characters", spot.left(74), TSpotLineKind::None, {}},
        {"75 characters", spot.left(75), TSpotLineKind::Spot,
         {QStringLiteral("S51ABC"), QStringLiteral("12:34"), QStringLiteral("OK1KHL"), QStringLiteral("JN76TA tnx QSO"),
          144300000}},
        {"listing line",
         ClusterListingLine(QStringLiteral("144300.00"), QStringLiteral("S51ABC"), QStringLiteral("2359"),
                            QStringLiteral("JN76TA 599"), QStringLiteral("OK1KHL")),
         TSpotLineKind::Listing,
         {QStringLiteral("S51ABC"), QStringLiteral("23:59"), QStringLiteral("OK1KHL"), QStringLiteral("JN76TA 59"),
          144300000}},
        {"listing line of a call ending in Z",
         ClusterListingLine(QStringLiteral("432200.00"), QStringLiteral("OK1DZ"), QStringLiteral("0815"),
                            QStringLiteral("tropo"), QStringLiteral("S53X")),
         TSpotLineKind::Listing,
         {QStringLiteral("OK1DZ"), QStringLiteral("08:15"), QStringLiteral("S53X"), QStringLiteral("tropo"), 432200000}},
        {"non-numeric frequency",
         ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("abc"), QStringLiteral("S51ABC"), QString(),
                         QStringLiteral("1234")),
         TSpotLineKind::Bad, {}},
        {"frequency beyond every number",
         ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("1e400"), QStringLiteral("S51ABC"), QString(),
                         QStringLiteral("1234")),
         TSpotLineKind::Bad, {}},
        {"time not a time",
         ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("144300.0"), QStringLiteral("S51ABC"), QString(),
                         QStringLiteral("12x4")),
         TSpotLineKind::Bad, {}},
        {"listing with a bad frequency",
         ClusterListingLine(QStringLiteral("14x300.00"), QStringLiteral("S51ABC"), QStringLiteral("2359"), QString(),
                            QStringLiteral("OK1KHL")),
         TSpotLineKind::Bad, {}},
        {"other node text", QString(80, QLatin1Char('-')), TSpotLineKind::None, {}},
    };
    for (const Case &c : cases) {
        TParsedSpot parsed;
        EXPECT_EQ(ParseSpotLine(c.Line, parsed), c.Kind) << c.Name;
        if (c.Kind == TSpotLineKind::Spot || c.Kind == TSpotLineKind::Listing)
            EXPECT_EQ(parsed, c.Spot) << c.Name << ": " << parsed.Call.toStdString() << " " << parsed.Time.toStdString()
                                      << " " << parsed.Spotter.toStdString() << " [" << parsed.Remarks.toStdString()
                                      << "] " << parsed.Hz;
    }
}

TEST(SpotParser, LinesComeWholeFromSplitText)
{
    TSpotLineBuffer buffer;
    EXPECT_TRUE(buffer.TakeLines(QStringLiteral("DX de S5")).isEmpty());
    EXPECT_EQ(buffer.TakeLines(QStringLiteral("0A: one\r\ntwo\r")), QStringList{QStringLiteral("DX de S50A: one")});
    EXPECT_EQ(buffer.TakeLines(QStringLiteral("\nthree")), QStringList{QStringLiteral("two")});
    EXPECT_EQ(buffer.Pending(), QStringLiteral("three"));

    // Text without line ends does not grow without bound; the next line is read again.
    buffer.TakeLines(QString(100 * 1024, QLatin1Char('x')));
    EXPECT_LE(buffer.Pending().size(), TSpotLineBuffer::MaxUnfinished);
    buffer.Clear();
    for (int i = 0; i < 30; ++i)
        buffer.TakeLines(QString(1000, QLatin1Char('y')));
    EXPECT_LE(buffer.Pending().size(), TSpotLineBuffer::MaxUnfinished);
    EXPECT_EQ(buffer.TakeLines(QStringLiteral("\r\nnext\r\n")).last(), QStringLiteral("next"));
}
