/*
 * Tests the contest statistics: counting valid contacts into distance classes, and filling the
 * per-prefix table. The table is built from rows read back through a database query, with country
 * data built from a small country file.
 */
#include "core/country_form.h"
#include "core/database_form.h"
#include "platform/database.h"
#include "platform/text_file.h"
#include "reports/qso_statistics.h"
#include "test_support.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(QsoStatistics, DistanceClassesCountValidContactsOnly)
{
    const QList<TStatisticsRow> rows = {
        {"A", 10, 0},    // no distance: no class
        {"B", 10, 1},    {"C", 10, 99},  {"D", 10, 100}, {"E", 10, 199}, {"F", 10, 799},
        {"G", 10, 800},  {"H", 10, 5000},
        {"I", 0, 300},   // no points: not counted
        {"J", -1, 300},
    };
    const std::array<int, 9> expected{2, 2, 0, 0, 0, 0, 0, 1, 2};
    EXPECT_EQ(CountQSOsByQRB(rows), expected);
}

TEST(QsoStatistics, PrefixTableByCountryAndArea)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Country.dat"));
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(TestDataPath(QStringLiteral("cty_small.dat")), lines, nullptr));
    WriteCountryTable(file, ReadCtyPrefixes(lines));
    const T_CountryForm countries(file);

    // Read back from a statement, as the window and the report do.
    TDatabase db;
    db.Open(dir.filePath(QStringLiteral("t.dat")), true);
    db.Exec(QStringLiteral("CREATE TABLE T (Call TEXT, QSO_points INTEGER, QSO_distance INTEGER)"));
    db.Exec(QStringLiteral("INSERT INTO T VALUES ('S53CA',100,100),('S51A',50,50),('DL1AB',30,30),"
                           "('ZZ9ZZ',20,20),('S52B',0,0),('DL/S53CA',0,10)"));
    TQuery query(db, QStringLiteral("SELECT Call, QSO_points, QSO_distance FROM T"));
    const QList<TStatisticsRow> rows = ReadStatisticsRows(query);
    ASSERT_EQ(rows.size(), 6);

    TQSOsByPrefixTable table;
    table.Filtered = true;
    // The stale OLD row and the Filtered flag must both be cleared by FillPrefixTable.
    table.Rows.append(TQSOsByPrefixRow{QStringLiteral("OLD"), {}, 1, 1, 1});
    // 200 is the total of points. DL with 30 gives 15 %, S5 with 100 + 50 gives 75 %, and ZZ9ZZ
    // goes under Exot with 20, which is 10 %. The digit after the prefix picks the Digits slot:
    // S53CA fills 3 and S51A fills 1.
    FillPrefixTable(table, rows, countries, 200);
    EXPECT_FALSE(table.Filtered);
    ASSERT_EQ(table.Rows.size(), 3);
    EXPECT_EQ(table.Rows[0].Prefix, QStringLiteral("DL"));
    EXPECT_EQ(table.Rows[0].Digits[1], 1);
    EXPECT_EQ(table.Rows[0].PercentPoints, 15);
    EXPECT_EQ(table.Rows[1].Prefix, QStringLiteral("Exot"));
    EXPECT_EQ(table.Rows[1].Digits[9], 1);
    EXPECT_EQ(table.Rows[1].PercentPoints, 10);
    EXPECT_EQ(table.Rows[2].Prefix, QStringLiteral("S5"));
    EXPECT_EQ(table.Rows[2].Digits[3], 1);
    EXPECT_EQ(table.Rows[2].Digits[1], 1);
    EXPECT_EQ(table.Rows[2].Sum, 2);
    EXPECT_EQ(table.Rows[2].Points, 150);
    EXPECT_EQ(table.Rows[2].PercentPoints, 75);

    // A total of 0 gives 0 % in every row.
    FillPrefixTable(table, rows, countries, 0);
    for (const TQSOsByPrefixRow &row : table.Rows)
        EXPECT_EQ(row.PercentPoints, 0) << row.Prefix.toStdString();
}
