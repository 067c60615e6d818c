/*
 * Checks ParseSpotLine and TSpotLineBuffer. ParseSpotLine sorts one line of cluster text as a
 * spot, an SH/DX listing entry, a bad line or other text. For the first two kinds it fills in the
 * call, the time as hh:mm, the spotter, the trimmed remarks and the frequency in Hz.
 * TSpotLineBuffer cuts text that arrives in pieces into whole lines. The first table builds its
 * lines with the column helpers, so every field sits in its usual column. The last table uses
 * literal lines in which the fields drift from those columns, so the parser has to find them by
 * their words.
 */
#include "net/spot_parser.h"
#include "spot_lines.h"
#include "test_support.h"
#include <gtest/gtest.h>

TEST(SpotParser, LinesFieldByField)
{
    // Spotter "OK1KHL" makes "DX de OK1KHL:" 13 characters long. The kHz are padded out to column
    // 24. Two blanks and the 13-column call reach column 39, and 31 columns of remarks reach
    // column 70. Then come "1234Z" and " JN76", 80 characters in all.
    const QString spot = ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("144300.0"), QStringLiteral("S51ABC"),
                                         QStringLiteral("JN76TA tnx QSO"), QStringLiteral("1234"));
    ASSERT_EQ(spot.size(), 80);
    struct Case {
        const char *Name;
        // A line may carry text before "DX de", such as two bell characters and a node's own call.
        // It may stop at 74 characters, just before the Z, or hold a 14-character call that pushes
        // the remarks and the time one column to the right. Each of these still parses.
        QString Line;
        // Bad is for spot or listing lines with a field that fails: letters in the kHz, "1e400"
        // (beyond the range of a double), hour 24, minute 60 or "12x4". None is for node text that
        // is neither kind, such as a row of dashes.
        TSpotLineKind Kind;
        // Call, time, spotter, remarks and Hz. "1234" becomes "12:34", and kHz are multiplied by
        // 1000: "144300.0" gives 144300000, and "10368123.4" gives 10368123400, more than a 32-bit
        // int holds. The spot is left empty for Bad and None cases, whose fields are never
        // compared.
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
        {"74 characters, the time without its Z", spot.left(74), TSpotLineKind::Spot,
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
        {"last minute of the day",
         ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("144300.0"), QStringLiteral("S51ABC"), QString(),
                         QStringLiteral("2359")),
         TSpotLineKind::Spot, {QStringLiteral("S51ABC"), QStringLiteral("23:59"), QStringLiteral("OK1KHL"), QString(), 144300000}},
        {"hour 24",
         ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("144300.0"), QStringLiteral("S51ABC"), QString(),
                         QStringLiteral("2400")),
         TSpotLineKind::Bad, {}},
        {"minute 60",
         ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("144300.0"), QStringLiteral("S51ABC"), QString(),
                         QStringLiteral("1260")),
         TSpotLineKind::Bad, {}},
        {"listing at hour 24",
         ClusterListingLine(QStringLiteral("144300.00"), QStringLiteral("S51ABC"), QStringLiteral("2400"), QString(),
                            QStringLiteral("OK1KHL")),
         TSpotLineKind::Bad, {}},
        {"listing with a bad frequency",
         ClusterListingLine(QStringLiteral("14x300.00"), QStringLiteral("S51ABC"), QStringLiteral("2359"), QString(),
                            QStringLiteral("OK1KHL")),
         TSpotLineKind::Bad, {}},
        {"a 13-character call fills columns 27 to 39",
         ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("144300.0"), QStringLiteral("S51ABC/P/MM12"),
                         QStringLiteral("JN76TA tnx QSO"), QStringLiteral("1234")),
         TSpotLineKind::Spot,
         {QStringLiteral("S51ABC/P/MM12"), QStringLiteral("12:34"), QStringLiteral("OK1KHL"),
          QStringLiteral("JN76TA tnx QSO"), 144300000}},
        {"a 13-character call one column later",
         ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("144300.0"), QStringLiteral(" S51ABC/P/MM12"),
                         QStringLiteral(" JN76TA"), QStringLiteral("1234")),
         TSpotLineKind::Spot,
         {QStringLiteral("S51ABC/P/MM12"), QStringLiteral("12:34"), QStringLiteral("OK1KHL"), QStringLiteral("JN76TA"),
          144300000}},
        {"other node text", QString(80, QLatin1Char('-')), TSpotLineKind::None, {}},
    };
    // Each line is parsed into a fresh TParsedSpot, so no field can be left over from the case
    // before.
    for (const Case &c : cases) {
        TParsedSpot parsed;
        EXPECT_EQ(ParseSpotLine(c.Line, parsed), c.Kind) << c.Name;
        if (c.Kind == TSpotLineKind::Spot || c.Kind == TSpotLineKind::Listing) {
            // The whole TParsedSpot is compared at once. The fields are streamed by hand so that a
            // failure shows what the parser found.
            EXPECT_EQ(parsed, c.Spot) << c.Name << ": " << parsed.Call.toStdString() << " " << parsed.Time.toStdString()
                                      << " " << parsed.Spotter.toStdString() << " [" << parsed.Remarks.toStdString()
                                      << "] " << parsed.Hz;
        }
    }
}

// Text arrives in pieces with CR LF line ends. TakeLines returns only the lines completed so far
// and keeps the rest for the next call.
TEST(SpotParser, LinesComeWholeFromSplitText)
{
    TSpotLineBuffer buffer;
    // There is no line end yet, so nothing comes out and "DX de S5" is held.
    EXPECT_TRUE(buffer.TakeLines(QStringLiteral("DX de S5")).isEmpty());
    // The held "DX de S5" joins "0A: one" to make one line. "two" ends with a lone CR at the end
    // of the piece and is not given out yet.
    EXPECT_EQ(buffer.TakeLines(QStringLiteral("0A: one\r\ntwo\r")), QStringList{QStringLiteral("DX de S50A: one")});
    // The LF arrives with the next piece and releases "two"; "three" is held until its own line
    // end.
    EXPECT_EQ(buffer.TakeLines(QStringLiteral("\nthree")), QStringList{QStringLiteral("two")});
    EXPECT_EQ(buffer.Pending(), QStringLiteral("three"));

    // Text without line ends does not grow without bound; the next line is read again.
    buffer.TakeLines(QString(100 * 1024, QLatin1Char('x')));
    // A 100 KB piece with no line end must leave at most MaxUnfinished characters pending, not all
    // of it.
    EXPECT_LE(buffer.Pending().size(), TSpotLineBuffer::MaxUnfinished);
    buffer.Clear();
    // Thirty pieces of 1000 characters check the same bound when the overlong line builds up
    // across calls instead of arriving in one.
    for (int i = 0; i < 30; ++i)
        buffer.TakeLines(QString(1000, QLatin1Char('y')));
    EXPECT_LE(buffer.Pending().size(), TSpotLineBuffer::MaxUnfinished);
    // After the overlong text, the line end finishes what is held, and "next" still comes out
    // whole as the last line returned.
    EXPECT_EQ(buffer.TakeLines(QStringLiteral("\r\nnext\r\n")).last(), QStringLiteral("next"));
}

// Lines as real nodes send them, where the columns do not hold: long skimmer spotters, other
// widths, a missing colon, multi-byte comments, listings with one blank after the time.
TEST(SpotParser, RealLinesByTheirWords)
{
    // Eight characters: T, four accented letters, a blank and two umlauts. Six of them take two
    // bytes each in UTF-8.
    const QString utf8Comment = QString::fromUtf8("T\u010D\u0107\u017E\u0161 \u00E4\u00F6");
    // A node that pads the comment by bytes: each two-byte letter leaves the line one column short.
    QString byBytes = ClusterSpotLine(QStringLiteral("S57LM"), QStringLiteral("1296200.0"), QStringLiteral("OE5VRL"),
                                      utf8Comment, QStringLiteral("0712"));
    // The comment starts at index 39 and ends at 46. Removing six characters from index 48 takes
    // away six pad blanks, one per two-byte letter, and leaves one blank after the comment. The
    // 80-character line becomes the 74 characters the case checks.
    byBytes.remove(40 + utf8Comment.size(), 6);
    struct Case {
        const char *Name;
        QString Line;
        // The length is asserted before parsing, so a case named for 73 or 74 characters really
        // has that many.
        int Size;  // 0: any
        // Bad here covers a letter o among the kHz digits, a time with no Z after it, and a
        // spotter with nothing after it. The prompt and the announcement both hold "de" and a time
        // ending in Z, yet they must come out as None.
        TSpotLineKind Kind;
        // The kHz can carry one or two decimals, each scaled by 1000: "3502.8" gives 3502800,
        // "144050.25" gives 144050250 and "3502.85" gives 3502850. A spotter's "-#" suffix stays
        // part of the spotter.
        TParsedSpot Spot;
    } cases[] = {
        {"skimmer spotter shifts the kHz past column 24",
         QStringLiteral("DX de S50ARX-#:     3502.8  OK1ABC         CW    12 dB  25 WPM  CQ      1234Z"), 0,
         TSpotLineKind::Spot,
         {QStringLiteral("OK1ABC"), QStringLiteral("12:34"), QStringLiteral("S50ARX-#"),
          QStringLiteral("CW    12 dB  25 WPM  CQ"), 3502800}},
        {"skimmer spotter without a blank after its colon",
         QStringLiteral("DX de IK4VET-2-#:144050.25  S51ABC       CW 9 dB 22 WPM CQ           2259Z JN54"), 0,
         TSpotLineKind::Spot,
         {QStringLiteral("S51ABC"), QStringLiteral("22:59"), QStringLiteral("IK4VET-2-#"),
          QStringLiteral("CW 9 dB 22 WPM CQ"), 144050250}},
        {"73 characters",
         QStringLiteral("DX de OK1KHL:   144300.1  S51ABC       JN76TA tnx QSO               1234Z"), 73,
         TSpotLineKind::Spot,
         {QStringLiteral("S51ABC"), QStringLiteral("12:34"), QStringLiteral("OK1KHL"), QStringLiteral("JN76TA tnx QSO"),
          144300100}},
        {"no colon after the spotter, one in the comment",
         QStringLiteral("DX de OK1KHL     144300.0  S51ABC       QSX: 144305                 1234Z JN76"), 0,
         TSpotLineKind::Spot,
         {QStringLiteral("S51ABC"), QStringLiteral("12:34"), QStringLiteral("OK1KHL"), QStringLiteral("QSX: 144305"),
          144300000}},
        {"UTF-8 comment padded by characters",
         ClusterSpotLine(QStringLiteral("S57LM"), QStringLiteral("1296200.0"), QStringLiteral("OE5VRL"), utf8Comment,
                         QStringLiteral("0712")),
         80, TSpotLineKind::Spot,
         {QStringLiteral("OE5VRL"), QStringLiteral("07:12"), QStringLiteral("S57LM"), utf8Comment, 1296200000}},
        {"UTF-8 comment padded by bytes", byBytes, 74, TSpotLineKind::Spot,
         {QStringLiteral("OE5VRL"), QStringLiteral("07:12"), QStringLiteral("S57LM"), utf8Comment, 1296200000}},
        {"time right after a full comment: the columns hold",
         ClusterSpotLine(QStringLiteral("OK1KHL"), QStringLiteral("144300.0"), QStringLiteral("S51ABC"),
                         QStringLiteral("JN76TA tnx QSO 599 and 73 fr S5"), QStringLiteral("1234")),
         80, TSpotLineKind::Spot,
         {QStringLiteral("S51ABC"), QStringLiteral("12:34"), QStringLiteral("OK1KHL"),
          QStringLiteral("JN76TA tnx QSO 599 and 73 fr S5"), 144300000}},
        {"listing with one blank after the time",
         QStringLiteral("  144300.0  S51ABC      12-May-2024 1234Z JN76TA 599                  <OK1KHL>"), 0,
         TSpotLineKind::Listing,
         {QStringLiteral("S51ABC"), QStringLiteral("12:34"), QStringLiteral("OK1KHL"), QStringLiteral("JN76TA 599"),
          144300000}},
        {"listing of a skimmer spot, two decimals",
         QStringLiteral("    3502.85 OK1ABC      12-May-2024 0001Z CW 12 dB                  <S50ARX-#>"), 0,
         TSpotLineKind::Listing,
         {QStringLiteral("OK1ABC"), QStringLiteral("00:01"), QStringLiteral("S50ARX-#"), QStringLiteral("CW 12 dB"),
          3502850}},
        {"skimmer line with a bad frequency",
         QStringLiteral("DX de S50ARX-#:     35o2.8  OK1ABC         CW    12 dB  25 WPM  CQ      1234Z"), 0,
         TSpotLineKind::Bad, {}},
        {"shifted line without a time",
         QStringLiteral("DX de S50ARX-#:     3502.8  OK1ABC         CW    12 dB  25 WPM  CQ      1234 JN76"), 0,
         TSpotLineKind::Bad, {}},
        {"spotter alone", QStringLiteral("DX de S50ARX-#:"), 0, TSpotLineKind::Bad, {}},
        {"node prompt", QStringLiteral("S59ABC de S50CLX 12-May-2024 1234Z dxspider >"), 0, TSpotLineKind::None, {}},
        {"announcement", QStringLiteral("To ALL de S50CLX: QRT at 2200Z, 73"), 0, TSpotLineKind::None, {}},
    };
    for (const Case &c : cases) {
        // A size of 0 skips the length check for the lines written out as literals.
        if (c.Size) {
            ASSERT_EQ(c.Line.size(), c.Size) << c.Name;
        }
        TParsedSpot parsed;
        EXPECT_EQ(ParseSpotLine(c.Line, parsed), c.Kind) << c.Name;
        if (c.Kind == TSpotLineKind::Spot || c.Kind == TSpotLineKind::Listing) {
            EXPECT_EQ(parsed, c.Spot) << c.Name << ": " << parsed.Call.toStdString() << " " << parsed.Time.toStdString()
                                      << " " << parsed.Spotter.toStdString() << " [" << parsed.Remarks.toStdString()
                                      << "] " << parsed.Hz;
        }
    }
}
