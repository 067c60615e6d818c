// The shapes of a contact's values, each at its edges.
#include "core/contact_checks.h"
#include "platform/clock.h"
#include <gtest/gtest.h>

namespace {

// One check case: the text to test and whether the check must accept it.
struct TCase {
    const char *text;
    bool valid;
};

// Each case is converted from UTF-8, so non-ASCII cases such as "S51ÄBC" reach the check as real
// non-Latin letters. Every case runs even after one fails. The failure message quotes the text, so
// a failing case is named.
void ExpectAll(bool (*check)(const QString &), std::initializer_list<TCase> cases)
{
    for (const TCase &c : cases)
        EXPECT_EQ(check(QString::fromUtf8(c.text)), c.valid) << '"' << c.text << '"';
}

}

TEST(ContactChecks, Calls)
{
    ExpectAll(IsCallText, {{"S51ABC", true},
                           {"S51ABC/P", true},
                           {"9A1XYZ", true},
                           {"S51ABCDEFGH/PP", true},   // 14 characters
                           {"S51ABCDEFGHI/PP", false}, // 15
                           {"", false},
                           {"s51abc", false},           // stored in capitals only
                           {"S5 1XY", false},
                           {"S5-1XY", false},
                           {"12345", false},            // no letter
                           {"S5?ABC", true},            // a character not copied
                           {"ERROR", true},             // what Force QSO stores for no call
                           {"???", false},
                           {"S51ÄBC", false}});
    // Pins the limit that the 14- and 15-character cases above straddle. If the limit changes,
    // those two cases must move with it.
    EXPECT_EQ(MaxCallLength, 14);
    // The stricter check: "?" is still allowed, but "ERROR", which IsCallText takes, and "TM" are
    // refused.
    ExpectAll(IsCallSignText, {{"S51ABC", true}, {"S5?ABC", true}, {"ERROR", false}, {"TM", false},
                               {"12345", false}, {"S51ABCDEFGHI/PP", false}});
}

TEST(ContactChecks, Reports)
{
    // The cases pin a two- or three-character report. The first digit is 1 to 5 ("60" and "05"
    // fail). The second digit is 1 to 9 ("50" fails). An optional third character is a digit 1 to
    // 9 ("590" fails) or one of the letters a, A, s, R ("59x" fails).
    ExpectAll(IsReportText, {{"59", true},   {"11", true},   {"599", true},  {"59a", true},  {"59A", true},
                             {"57s", true},  {"55R", true},  {"", false},    {"5", false},   {"5999", false},
                             {"5x", false},  {"59x", false}, {"001", false}, {"60", false},  {"50", false},
                             {"590", false}, {"Μ9", false},  {"5 9", false}, {"05", false}});
    // The stored form lowers a trailing letter: "59A" becomes "59a". An all-digit report comes
    // back unchanged.
    EXPECT_EQ(ReportAsStored(QStringLiteral("59A")), QStringLiteral("59a"));
    EXPECT_EQ(ReportAsStored(QStringLiteral("599")), QStringLiteral("599"));
}

TEST(ContactChecks, Locators)
{
    // An empty locator and the 2-, 3- and 4-character beginnings of one are accepted, and '?' may
    // stand in any place. Field letters run A to R ("SN" and "JS" fail). Subsquare letters run A
    // to X ("YO" and "PY" fail). Lower case and a seventh character are refused.
    ExpectAll(IsLocatorText, {{"", true},         {"JN", true},       {"JN7", true},      {"JN76", true},
                              {"JN76PO", true},   {"JN76??", true},   {"??????", true},   {"AR09AX", true},
                              {"RR99XX", true},   {"JN76PO1", false}, {"SN76PO", false},  {"JS76PO", false},
                              {"JNA6PO", false},  {"JN7A", false},    {"JN76YO", false},  {"JN76PY", false},
                              {"jn76po", false},  {"JN 76", false},   {"XX99ZZ", false}});
}

TEST(ContactChecks, ModesFrequenciesRemarksAndExchanges)
{
    // Modes may be empty or up to six upper-case characters, including '/' and digits. Seven
    // characters, lower case, ';' and a space are refused.
    ExpectAll(IsModeText, {{"", true}, {"SSB", true}, {"C/S", true}, {"FT8", true}, {"C4FM/X", true},
                           {"DIGITA", true}, {"DIGITAL", false}, {"ssb", false}, {"S;B", false}, {"S B", false}});
    // Frequencies need exactly two decimals after a comma. Thousands are grouped in threes with
    // dots, and the leading group has one to three digits. There is no sign, and an empty text is
    // allowed.
    ExpectAll(IsFreqText, {{"", true}, {"0,00", true}, {"144.300,00", true}, {"3.550,50", true},
                           {"120.000.000,00", true}, {"144.300", false}, {"144,3", false}, {"144.30,00", false},
                           {".300,00", false}, {"1444.300,00", false}, {"144.300,0a", false}, {"-144.300,00", false}});
    // The boundary comes from the constant, so the cases follow it if it changes. Quotes, commas
    // and ';' are allowed in remarks, but a line break is not.
    const QString forty(MaxRemarksLength, QLatin1Char('r'));
    EXPECT_TRUE(IsRemarksText(forty));
    EXPECT_TRUE(IsRemarksText(QStringLiteral("a; b, \"c\"")));
    EXPECT_FALSE(IsRemarksText(forty + QLatin1Char('r')));
    EXPECT_FALSE(IsRemarksText(QStringLiteral("two\nlines")));
    // Exchanges allow a space but refuse ';' and a tab.
    const QString ten(MaxExchangeLength, QLatin1Char('E'));
    EXPECT_TRUE(IsExchangeText(ten));
    EXPECT_TRUE(IsExchangeText(QStringLiteral("12 A")));
    EXPECT_FALSE(IsExchangeText(ten + QLatin1Char('E')));
    EXPECT_FALSE(IsExchangeText(QStringLiteral("A;B")));
    EXPECT_FALSE(IsExchangeText(QStringLiteral("A\tB")));
}

TEST(ContactChecks, OperatorsAndSentNumbers)
{
    // An empty operator is accepted. Embedded control characters, NUL as well as BEL, are refused.
    const QString fourteen(MaxOperatorLength, QLatin1Char('O'));
    EXPECT_TRUE(IsOperatorText(QString()));
    EXPECT_TRUE(IsOperatorText(fourteen));
    EXPECT_FALSE(IsOperatorText(fourteen + QLatin1Char('O')));
    EXPECT_FALSE(IsOperatorText(QStringLiteral("S51") + QChar(0) + QStringLiteral("OP")));
    EXPECT_FALSE(IsOperatorText(QStringLiteral("S51OP\a")));
    // Sent numbers are accepted from 1 up to MaxNumber inclusive. Zero, negative numbers and
    // MaxNumber + 1 are refused.
    EXPECT_FALSE(IsSentNumber(0));
    EXPECT_TRUE(IsSentNumber(1));
    EXPECT_TRUE(IsSentNumber(MaxNumber));
    EXPECT_FALSE(IsSentNumber(MaxNumber + 1));
    EXPECT_FALSE(IsSentNumber(-1));
}

TEST(ContactChecks, DatesFrom1990ToTheYearAfterTheClocks)
{
    // A fixed clock makes the upper bound deterministic. With a clock in 2026, the last year is
    // 2027, so 2027-12-31 passes and 2028-01-01 fails. The lower bound is 1990-01-01, and a null
    // QDate is refused.
    Clock::SetFixedUtc(QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(LastContactYear(), 2027);
    EXPECT_FALSE(IsContactDate(QDate(1989, 12, 31)));
    EXPECT_TRUE(IsContactDate(QDate(1990, 1, 1)));
    EXPECT_TRUE(IsContactDate(QDate(2027, 12, 31)));
    EXPECT_FALSE(IsContactDate(QDate(2028, 1, 1)));
    EXPECT_FALSE(IsContactDate(QDate(1, 1, 1)));
    EXPECT_FALSE(IsContactDate(QDate()));
    // Setting a null QDateTime undoes the fixed time before the test ends.
    Clock::SetFixedUtc(QDateTime());
}
