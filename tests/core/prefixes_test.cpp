#include "core/country_form.h"
#include "core/prefixes.h"
#include "platform/messages.h"
#include "platform/database.h"
#include "platform/text_file.h"
#include "test_support.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ParsePrefix, PrefixAreaAndRemainder)
{
    const struct {
        const char *call, *prefix, *area, *remainder;
    } cases[] = {
        {"AB1CD", "AB1", "1", "CD"},
        {"9A3AB", "9A3", "3", "AB"},
        {"ABCD", "AB0", "0", "D"},               // no digit: area 0
        {"DL/AB1CD", "DL0", "0", "AB1CD"},       // a prefix in front without a digit
        {"S5/AB1CD", "S5", "5", "/AB1CD"},       // a prefix in front with its digit
        {"AB1X/CD1ABC", "AB1", "1", "X/"},       // the remainder comes from before the slash
        {"A/BC", "A0", "0", "BC"},
        {"AB1CD/9", "AB9", "9", "CD/9"},         // a new call area behind
        {"A1BC/5", "A5", "5", "BC/5"},
        {"AB1CD/P", "AB1", "1", "CD/P"},         // a one-letter designator
        {"AB1CD/MM", "AB1", "1", "CD/MM"},       // MM and QRP keep the prefix in front
        {"AB1CD/QRP", "AB1", "1", "CD/QRP"},
        {"AB1CD/DL", "DL0", "0", "CD/DL"},       // operating in another country
        {"AB1CD/DL2", "DL2", "2", "CD/DL2"},
        {"ABCDE/FGHIJKL", "AB0", "0", "DE/FGH"}, // the slash beyond the 4 characters of the prefix
        {"ABCDEFGH/IJKLMNOPQRS", "AB0", "0", "DEFGH/"},
        {"AB", "AB", "0", ""},                   // two characters stay as they are
        {"A", "A", "0", ""},
        {"", "", "0", ""},
    };
    for (const auto &c : cases) {
        const TParsedPrefix parsed = ParsePrefix(QLatin1String(c.call));
        EXPECT_EQ(parsed.Prefix, QLatin1String(c.prefix)) << c.call;
        EXPECT_EQ(parsed.Area, QLatin1String(c.area)) << c.call;
        EXPECT_EQ(parsed.Remainder, QLatin1String(c.remainder)) << c.call;
    }
}

TEST(ParsePrefix, SuffixAndPrefixWithoutAreaDigit)
{
    const struct {
        const char *call, *suffix, *prefix;
    } cases[] = {
        {"AB1CD", "CD", "AB"},     {"9A3AB", "AB", "9A"},     {"S53AA", "AA", "S5"},
        {"AB3X/P", "X/P", "AB"},   {"DL/S53CA", "CA", "DL"},  {"ABCD", "", "AB"},
        {"9ABC", "", "9A"},        {"S50A", "A", "S5"},       {"S5", "", "S"},
        {"A1BC/5", "", "A"},       {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Suffix(QLatin1String(c.call)), QLatin1String(c.suffix)) << c.call;
        EXPECT_EQ(Prefix(QLatin1String(c.call)), QLatin1String(c.prefix)) << c.call;
    }
}

TEST(CountryTable, PrefixesOfTheCountryFile)
{
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(TestDataPath(QStringLiteral("cty_small.dat")), lines, nullptr));
    const QList<TCountryPrefix> rows = ReadCtyPrefixes(lines);

    QStringList texts;
    for (const TCountryPrefix &row : rows)
        texts << row.Prefix + QLatin1Char('=') + row.BasePrefix;
    // Whole calls skipped, modifiers removed, the "*" of a WAE entity dropped; an entity with only
    // whole calls gives nothing.
    const QStringList expected = {
        "S5=S5",   "DA=DL",  "DB=DL",  "DC=DL",  "DD=DL",  "DE=DL",  "DF=DL",  "DG=DL",  "DH=DL",  "DI=DL",
        "DJ=DL",   "DK=DL",  "DL=DL",  "DM=DL",  "DN=DL",  "DO=DL",  "DP=DL",  "DQ=DL",  "DR=DL",  "Y2=DL",
        "Y3=DL",   "Y4=DL",  "Y5=DL",  "Y6=DL",  "Y7=DL",  "Y8=DL",  "Y9=DL",  "AA=K",   "K=K",    "N=K",
        "W=K",     "AD1=K",  "NL7=K",  "AH6=KH6", "KH6=KH6", "KH7=KH6", "WH6=KH6", "TA1=TA1"};
    EXPECT_EQ(texts, expected);
}

TEST(CountryTable, BasePrefixOfTheLongestMatchingPrefix)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Country.dat"));
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(TestDataPath(QStringLiteral("cty_small.dat")), lines, nullptr));
    WriteCountryTable(file, ReadCtyPrefixes(lines));

    TCountryTable table;
    ASSERT_TRUE(table.Open(file));
    EXPECT_EQ(table.Count(), 38);
    const struct {
        const char *call, *base;
    } cases[] = {
        {"S53CA", "S5"},
        {"DL/S53CA", "DL"},   // the prefix in front names the country
        {"S53CA/DL2", "DL"},
        {"KH6AB", "KH6"},     // KH6 is longer than K
        {"K1XYZ", "K"},
        {"AD1AB", "K"},
        {"TA1AB", "TA1"},
        {"3D2CR", ""},        // whole calls are not prefixes
        {"ZZ9ZZ", ""},        // no leading part is a prefix
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(table.BasePrefixOf(QLatin1String(c.call)), QLatin1String(c.base)) << c.call;

    // Only approved rows take part.
    {
        TDatabase database;
        database.Open(file, false);
        database.Exec(QStringLiteral("UPDATE Country SET IARU_Approved=0 WHERE Prefix='KH6'"));
    }
    ASSERT_TRUE(table.Open(file));
    EXPECT_EQ(table.BasePrefixOf(QStringLiteral("KH6AB")), QStringLiteral("K"));
}

TEST(CountryTable, MissingOrDamagedFile)
{
    QTemporaryDir dir;
    TCountryTable table;
    EXPECT_FALSE(table.Open(dir.filePath(QStringLiteral("Country.dat"))));
    EXPECT_EQ(table.BasePrefixOf(QStringLiteral("S53CA")), QString());

    const QString damaged = dir.filePath(QStringLiteral("Damaged.dat"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_THROW(table.Open(damaged), EDatabaseError);
    EXPECT_EQ(table.Count(), 0);
}

// The country form holds the table for the run: a missing file is no error, a damaged one is
// told once and leaves the table empty, a good one answers.
TEST(CountryForm, OpensItsTableOnCreation)
{
    QTemporaryDir dir;
    TScopedMessageCapture messages;
    {
        T_CountryForm missing(dir.filePath(QStringLiteral("Country.dat")));
        EXPECT_EQ(missing.TableCountry.Count(), 0);
        EXPECT_TRUE(messages.Texts().isEmpty());
    }
    const QString damaged = dir.filePath(QStringLiteral("Damaged.dat"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    {
        T_CountryForm form(damaged);
        EXPECT_EQ(form.TableCountry.Count(), 0);
        EXPECT_EQ(messages.Texts().size(), 1);
    }
    const QString good = dir.filePath(QStringLiteral("Good.dat"));
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(TestDataPath(QStringLiteral("cty_small.dat")), lines, nullptr));
    WriteCountryTable(good, ReadCtyPrefixes(lines));
    T_CountryForm form(good);
    EXPECT_EQ(form.BasePrefixOf(QStringLiteral("DL/S53CA")), QStringLiteral("DL"));
    EXPECT_EQ(form.ParsePrefix(QStringLiteral("S53CA")).Prefix, QStringLiteral("S53"));
}

// Without a file named, the program folder's Country.dat is used, else the one shipped beside
// the executable; with neither the form tells where it looked.
TEST(CountryForm, FallsBackToTheTableShippedBesideTheExecutable)
{
    QTemporaryDir home, exe;
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(TestDataPath(QStringLiteral("cty_small.dat")), lines, nullptr));
    const QList<TCountryPrefix> rows = ReadCtyPrefixes(lines);
    QList<TCountryPrefix> onlyS5;
    for (const TCountryPrefix &row : rows)
        if (row.BasePrefix == QStringLiteral("S5"))
            onlyS5 << row;
    qputenv("TROPOLOG_HOME", QFile::encodeName(home.path()));
    struct Case {
        const char *name;
        bool inHome, besideExe;
        QString expectedDL;  // the base prefix of DL1ABC: the home table knows only S5
        bool missing;
    };
    const Case cases[] = {
        {"neither", false, false, QString(), true},
        {"beside the executable", false, true, QStringLiteral("DL"), false},
        {"both: the program folder's wins", true, true, QString(), false},
        {"program folder only", true, false, QString(), false},
    };
    for (const Case &c : cases) {
        QFile::remove(home.filePath(QStringLiteral("Country.dat")));
        QFile::remove(exe.filePath(QStringLiteral("Country.dat")));
        if (c.inHome)
            WriteCountryTable(home.filePath(QStringLiteral("Country.dat")), onlyS5);
        if (c.besideExe)
            WriteCountryTable(exe.filePath(QStringLiteral("Country.dat")), rows);
        const T_CountryForm form = T_CountryForm::Shipped(exe.path());
        EXPECT_EQ(form.BasePrefixOf(QStringLiteral("DL1ABC")), c.expectedDL) << c.name;
        EXPECT_EQ(form.BasePrefixOf(QStringLiteral("S53CA")), c.missing ? QString() : QStringLiteral("S5")) << c.name;
        EXPECT_EQ(form.MissingMessage().isEmpty(), !c.missing) << c.name;
        if (c.missing) {
            EXPECT_EQ(form.MissingMessage(),
                      QStringLiteral("The country table Country.dat was found neither in %1 nor in %2. Calls cannot be "
                                     "told by country: the statistics and the contest report count every call as "
                                     "\"Exot\". Put Country.dat into one of these folders and start the program again.")
                          .arg(QDir::toNativeSeparators(home.path()), QDir::toNativeSeparators(exe.path())));
        }
    }
    // A file named by the caller is never looked for elsewhere and says nothing.
    EXPECT_TRUE(T_CountryForm(home.filePath(QStringLiteral("None.dat"))).MissingMessage().isEmpty());
    qunsetenv("TROPOLOG_HOME");
}

// A country file is read under a cap that no cty.dat comes near: a larger one is refused naming
// its size, before it is held, and gives no rows.
TEST(CountryTable, CountryFileLargerThanTheCapIsRefused)
{
    QList<TCountryPrefix> rows;
    QString error;
    ASSERT_TRUE(ReadCountryFile(TestDataPath(QStringLiteral("cty_small.dat")), rows, error)) << error.toStdString();
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(TestDataPath(QStringLiteral("cty_small.dat")), lines, nullptr));
    EXPECT_EQ(rows, ReadCtyPrefixes(lines));

    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("cty.dat"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(MaxCountryFileBytes + 1));  // sparse: no disk is filled
    }
    EXPECT_FALSE(ReadCountryFile(large, rows, error));
    EXPECT_EQ(error, QStringLiteral("Cannot read %1: the file is too large (4,194,305 bytes, at most 4 MB).").arg(large));
    EXPECT_TRUE(rows.isEmpty());
}
