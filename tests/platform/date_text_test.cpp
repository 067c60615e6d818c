/*
 * Checks the conversions between QDate or QTime and two text forms: day.month.year with
 * hour:minute for display, and year-month-day with hour:minute for the database. Malformed display
 * text throws EConvertError, while malformed database text gives an invalid date.
 */
#include "platform/date_text.h"
#include "platform/errors.h"
#include <gtest/gtest.h>

TEST(DateText, DayMonthYearRoundTrip)
{
    EXPECT_EQ(DateToDMY(QDate(2025, 7, 5)), QStringLiteral("05.07.2025"));
    EXPECT_EQ(ParseDMY(QStringLiteral("05.07.2025")), QDate(2025, 7, 5));
    // Fixed positions: the separators are not looked at.
    EXPECT_EQ(ParseDMY(QStringLiteral("29/02/2024")), QDate(2024, 2, 29));
    EXPECT_EQ(ParseHM(QStringLiteral("23:59")), QTime(23, 59, 0));
    EXPECT_EQ(TimeToHM(QTime(7, 5)), QStringLiteral("07:05"));
}

TEST(DateText, BadTextsRaiseConversionError)
{
    // Each text fails for its own reason: it is empty, the day and month lack leading zeros, day
    // 32, 29 February in a non-leap year, letters, a negative month, or a two- or three-digit
    // year.
    for (const char *text : {"", "5.7.2025", "32.01.2025", "29.02.2023", "aa.bb.cccc", "01.-1.2025", "05.07.25", "05.07.202"})
        EXPECT_THROW(ParseDMY(QString::fromLatin1(text)), EConvertError) << text;
    for (const char *text : {"", "24:00", "12:60", "1:30", "ab:cd"})
        EXPECT_THROW(ParseHM(QString::fromLatin1(text)), EConvertError) << text;
}

TEST(DateText, DatabaseFormsSortAsText)
{
    EXPECT_EQ(DateToSql(QDate(2024, 1, 9)), QStringLiteral("2024-01-09"));
    EXPECT_EQ(TimeToSql(QTime(9, 5)), QStringLiteral("09:05"));
    EXPECT_EQ(SqlToDate(QStringLiteral("2024-01-09")), QDate(2024, 1, 9));
    EXPECT_EQ(SqlToTime(QStringLiteral("09:05")), QTime(9, 5));
    EXPECT_FALSE(SqlToDate(QStringLiteral("junk")).isValid());
}
