// The contest table's file, schema and the database form's shared statements.
#include "core/contest_table.h"
#include "core/database_form.h"
#include "core/qso_record.h"
#include "platform/database.h"
#include "test_support.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder, and Path resolves file names inside it.
class ContestTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString Path(const char *name = "Contest.dat") const { return Dir.filePath(QString::fromLatin1(name)); }

    // Writes a minimal row with every value bound by name, never spliced into the statement.
    // QSO_points is always 1. Inserting the same values twice collides on the table's unique key.
    static void Insert(TDatabase &db, const QString &date, const QString &time, const QString &band, int number,
                       const QString &call)
    {
        TQuery insert(db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, QSO_points)"
                                         " VALUES (:Date, :Time, :Band, :N, :Call, 1)")
                              .arg(ContestTableName));
        insert.BindText(QStringLiteral("Date"), date);
        insert.BindText(QStringLiteral("Time"), time);
        insert.BindText(QStringLiteral("Band"), band);
        insert.BindInt(QStringLiteral("N"), number);
        insert.BindText(QStringLiteral("Call"), call);
        insert.Exec();
    }

    // Reads the query to its end and collects the Call column in the order the query returns rows.
    // A query with no rows gives an empty list.
    static QStringList Calls(TQuery &query)
    {
        QStringList calls;
        while (query.Next())
            calls << query.Text(QStringLiteral("Call"));
        return calls;
    }

    QTemporaryDir Dir;
};

}

TEST_F(ContestTable, CreatesColumnsInOrderAndTheIndexesOnce)
{
    CreateLogTable(Path());
    {
        auto db = OpenLogTable(Path());
        TQuery columns(*db, QStringLiteral("PRAGMA table_info(%1)").arg(ContestTableName));
        QStringList names;
        while (columns.Next())
            names << columns.Text(QStringLiteral("name"));
        EXPECT_EQ(names, ContestTableColumns());
        // The column names and their order must match ContestTableColumns exactly, and there are
        // 25 of them.
        EXPECT_EQ(names.size(), 25);

        // SQLite names its own automatic indexes with the "sqlite_" prefix. Excluding them leaves
        // only the indexes the table creation makes.
        TQuery indexes(*db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=:T"
                                           " AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        indexes.BindText(QStringLiteral("T"), ContestTableName);
        QStringList indexNames;
        while (indexes.Next())
            indexNames << indexes.Text(0);
        EXPECT_EQ(indexNames, (QStringList{"ByBand", "ByBandDistance", "ByBandMode", "ByBaseCall", "ByCall", "ByWWL"}));

        Insert(*db, QStringLiteral("2024-05-04"), QStringLiteral("14:00"), QStringLiteral("144 MHz"), 1,
               QStringLiteral("S51A"));
        // The primary key is unique.
        EXPECT_THROW(Insert(*db, QStringLiteral("2024-05-04"), QStringLiteral("14:00"), QStringLiteral("144 MHz"), 1,
                            QStringLiteral("S51A")),
                     EDatabaseError);
    }
    // Creating it again keeps the first table and its rows.
    CreateLogTable(Path());
    // CreateLogTable on an existing file leaves the row in place, and the file still passes the
    // integrity check.
    auto db = OpenLogTable(Path());
    TQuery count(*db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
    ASSERT_TRUE(count.Next());
    EXPECT_EQ(count.Int(0), 1);
    EXPECT_TRUE(db->IntegrityCheck());
}

TEST_F(ContestTable, OpenFailsForMissingForeignAndTablelessFiles)
{
    // A missing file is an error, and opening must not create it as a side effect.
    EXPECT_THROW(OpenLogTable(Path("missing.dat")), EDatabaseError);
    EXPECT_FALSE(QFile::exists(Path("missing.dat")));

    // 4096 bytes of text are not a database file, so the error must be classed as corrupt.
    QFile text(Path("text.dat"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    try {
        OpenLogTable(Path("text.dat"));
        ADD_FAILURE() << "a text file opened as a contest table";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.IsCorrupt()) << error.what();
    }

    {
        // A valid database with some other table is closed at the end of this scope before the
        // open below. Its error must be neither corrupt nor busy, so callers can tell a missing
        // table from a damaged or locked file.
        TDatabase other;
        other.Open(Path("other.dat"), true);
        other.Exec(QStringLiteral("CREATE TABLE Something (A)"));
    }
    try {
        OpenLogTable(Path("other.dat"));
        ADD_FAILURE() << "a database without the contest table opened";
    } catch (const EDatabaseError &error) {
        EXPECT_FALSE(error.IsCorrupt()) << error.what();
        EXPECT_FALSE(error.IsBusy()) << error.what();
    }
}

TEST_F(ContestTable, DatabaseFormSharesTheLogAndStatisticsStatements)
{
    // Before any table is open, the form has no database and refuses to make queries.
    T_DBF dbf;
    EXPECT_FALSE(dbf.IsContestTableOpen());
    EXPECT_EQ(dbf.ContestDatabase(), nullptr);
    EXPECT_THROW(dbf.NewQuery(QStringLiteral("SELECT 1")), EDatabaseError);

    CreateLogTable(Path());
    dbf.OpenContestTable(Path());
    ASSERT_TRUE(dbf.IsContestTableOpen());
    // The folder and the bare file name are reported separately.
    EXPECT_EQ(dbf.ContestFolder(), Dir.path());
    EXPECT_EQ(dbf.ContestTableFile(), QStringLiteral("Contest.dat"));

    TDatabase &db = *dbf.ContestDatabase();
    // Rows are inserted out of time order and across bands. One band text contains an apostrophe,
    // to test quoting.
    Insert(db, QStringLiteral("2024-05-04"), QStringLiteral("14:10"), QStringLiteral("144 MHz"), 2, QStringLiteral("S51B"));
    Insert(db, QStringLiteral("2024-05-04"), QStringLiteral("14:00"), QStringLiteral("144 MHz"), 1, QStringLiteral("S51A"));
    Insert(db, QStringLiteral("2024-05-04"), QStringLiteral("14:05"), QStringLiteral("432 MHz"), 1, QStringLiteral("S51C"));
    Insert(db, QStringLiteral("2024-05-04"), QStringLiteral("14:07"), QStringLiteral("O'Band"), 1, QStringLiteral("S51Q"));

    dbf.PrepareLogQuery();
    TQuery &log = *dbf.QueryLog();
    // "All" lists every band in time order: 14:00, 14:05, 14:07, then 14:10. A band name filters
    // to that band's rows only.
    log.BindText(QStringLiteral("BandFilter"), QStringLiteral("All"));
    EXPECT_EQ(Calls(log), (QStringList{"S51A", "S51C", "S51Q", "S51B"}));
    log.BindText(QStringLiteral("BandFilter"), QStringLiteral("144 MHz"));
    EXPECT_EQ(Calls(log), (QStringList{"S51A", "S51B"}));

    dbf.OpenStatisticsQuery(QStringLiteral("144 MHz"));
    EXPECT_EQ(Calls(*dbf.StatistikaQuery()), (QStringList{"S51A", "S51B"}));
    // A band text is a value, never part of the statement.
    dbf.OpenStatisticsQuery(QStringLiteral("O'Band"));
    EXPECT_EQ(Calls(*dbf.StatistikaQuery()), QStringList{"S51Q"});
    // The all-bands statistics query keeps the same time order. The first row, read as a record,
    // gives the date in day.month.year form from the stored "2024-05-04". Calls then continues
    // from the second row.
    dbf.OpenStatisticsQueryAll();
    TQuery &all = *dbf.StatistikaQuery();
    ASSERT_TRUE(all.Next());
    const TQSORecord first = QSORecordFromRow(all);
    EXPECT_EQ(first.Call, QStringLiteral("S51A"));
    EXPECT_EQ(first.Date, QStringLiteral("04.05.2024"));
    EXPECT_EQ(Calls(all), (QStringList{"S51C", "S51Q", "S51B"}));

    // Reopening closes the statements of the contest before.
    CreateLogTable(Path("Second.dat"));
    // Opening a second table drops the first table's statements. A failed open afterwards leaves
    // no table open, and closing is still allowed.
    dbf.OpenContestTable(Path("Second.dat"));
    EXPECT_EQ(dbf.QueryLog(), nullptr);
    EXPECT_EQ(dbf.StatistikaQuery(), nullptr);
    EXPECT_EQ(dbf.ContestTableFile(), QStringLiteral("Second.dat"));
    EXPECT_THROW(dbf.OpenContestTable(Path("missing.dat")), EDatabaseError);
    EXPECT_FALSE(dbf.IsContestTableOpen());
    dbf.CloseContestTable();
}

TEST(DatabaseForm, PrefixTableFilteredHidesPrefixesWithoutContacts)
{
    T_DBF dbf;
    TQSOsByPrefixTable &table = dbf.QSOsByPrefixTable;
    // The columns are fixed: the prefix, one column per digit 0 to 9, then the sum, points and
    // percent.
    EXPECT_EQ(TQSOsByPrefixTable::FieldNames(),
              (QStringList{"Prefix", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "sum", "Points", "PercentPoints"}));
    EXPECT_TRUE(table.Rows.isEmpty());
    EXPECT_FALSE(table.Filtered);

    TQSOsByPrefixRow s5;
    s5.Prefix = QStringLiteral("S5");
    s5.Digits[1] = 3;
    s5.Digits[9] = 1;
    s5.Sum = 4;
    s5.Points = 1200;
    s5.PercentPoints = 60;
    TQSOsByPrefixRow oe;
    oe.Prefix = QStringLiteral("OE");  // listed, but no valid contact
    TQSOsByPrefixRow ha;
    ha.Prefix = QStringLiteral("HA");
    ha.Digits[5] = 2;
    ha.Sum = 2;
    ha.Points = 800;
    ha.PercentPoints = 40;
    table.Rows = {s5, oe, ha};

    // Unfiltered, every row shows in the order given. Filtered, a prefix with no contacts (OE) is
    // hidden, and FilterRecord names it as one to drop.
    EXPECT_EQ(table.VisibleRows(), (QList<TQSOsByPrefixRow>{s5, oe, ha}));
    table.Filtered = true;
    EXPECT_EQ(table.VisibleRows(), (QList<TQSOsByPrefixRow>{s5, ha}));
    EXPECT_FALSE(TQSOsByPrefixTable::FilterRecord(oe));
    table.Filtered = false;
    EXPECT_EQ(table.VisibleRows().size(), 3);
    table.Clear();
    EXPECT_TRUE(table.VisibleRows().isEmpty());
}

TEST(QSORecord, MakeQSORecordFillsTheFieldsInOrder)
{
    // Arguments are positional in record field order. The sent number is an int, while the
    // received number stays text, so "003" keeps its zeros.
    const TQSORecord record = MakeQSORecord("04.05.2024", "14:05", "144 MHz", "144.300,00", "S51A", "59", 12, "SSB",
                                            "57", "003", "JN86AA", "X", "rem", "S51OP");
    EXPECT_EQ(record.Date, QStringLiteral("04.05.2024"));
    EXPECT_EQ(record.Time, QStringLiteral("14:05"));
    EXPECT_EQ(record.Band, QStringLiteral("144 MHz"));
    EXPECT_EQ(record.Freq, QStringLiteral("144.300,00"));
    EXPECT_EQ(record.Call, QStringLiteral("S51A"));
    EXPECT_EQ(record.Sent_RST, QStringLiteral("59"));
    EXPECT_EQ(record.Sent_QSO_number, 12);
    EXPECT_EQ(record.Mode, QStringLiteral("SSB"));
    EXPECT_EQ(record.Received_RST, QStringLiteral("57"));
    EXPECT_EQ(record.Received_QSO_number, QStringLiteral("003"));
    EXPECT_EQ(record.Received_WWL, QStringLiteral("JN86AA"));
    EXPECT_EQ(record.Received_Exchange, QStringLiteral("X"));
    EXPECT_EQ(record.Remarks, QStringLiteral("rem"));
    EXPECT_EQ(record.Operator, QStringLiteral("S51OP"));
}

// Every station's inserts, updates and deletes come out of the change log once each, in the order
// of their last change, at most as many as asked; the stamp tells another station's commit from
// this connection's own write. A file without a change log answers by its stamp alone.
TEST_F(ContestTable, ChangeLogReaderNamesEveryStationsWrites)
{
    // Two connections share one file. The reader watches through "own", and "other" plays another
    // station.
    CreateLogTable(Path());
    auto own = OpenLogTable(Path());
    auto other = OpenLogTable(Path());
    TChangeLogReader reader(*own);
    ASSERT_TRUE(reader.HasLog());
    const qint64 start = reader.LastChange();
    const TTableStamp before = reader.Stamp();

    Insert(*other, QStringLiteral("2024-05-04"), QStringLiteral("14:00"), QStringLiteral("144 MHz"), 1, QStringLiteral("S51A"));
    const qint64 first = other->LastInsertRowId();
    Insert(*other, QStringLiteral("2024-05-04"), QStringLiteral("14:01"), QStringLiteral("144 MHz"), 2, QStringLiteral("S51B"));
    const qint64 second = other->LastInsertRowId();
    Insert(*other, QStringLiteral("2024-05-04"), QStringLiteral("14:02"), QStringLiteral("144 MHz"), 3, QStringLiteral("S51C"));
    const qint64 third = other->LastInsertRowId();
    other->Exec(QStringLiteral("UPDATE %1 SET Remarks='x' WHERE rowid=%2").arg(ContestTableName).arg(first));
    other->Exec(QStringLiteral("DELETE FROM %1 WHERE rowid=%2").arg(ContestTableName).arg(second));

    const TTableStamp theirs = reader.Stamp();
    EXPECT_NE(theirs.DataVersion, before.DataVersion);
    EXPECT_EQ(theirs.TotalChanges, before.TotalChanges);
    qint64 last = start;
    // Rows come back in order of their last change. Third was inserted, then first was updated,
    // then second was deleted. Each row appears once, although first was both inserted and
    // updated.
    EXPECT_EQ(reader.ChangedSince(start, last), std::vector<qint64>({third, first, second}));
    EXPECT_EQ(last, reader.LastChange());
    qint64 limited = start;
    // With a limit of 2, only the two oldest changes come back. The position advances just past
    // them, staying below the full last change, so a later call can resume.
    EXPECT_EQ(reader.ChangedSince(start, limited, 2), std::vector<qint64>({third, first}));
    EXPECT_LT(limited, last);
    qint64 none = last;
    // Asking from the latest position gives nothing and leaves the position unchanged.
    EXPECT_TRUE(reader.ChangedSince(last, none).empty());
    EXPECT_EQ(none, last);

    Insert(*own, QStringLiteral("2024-05-04"), QStringLiteral("14:03"), QStringLiteral("144 MHz"), 4, QStringLiteral("S51D"));
    const TTableStamp mine = reader.Stamp();
    EXPECT_EQ(mine.DataVersion, theirs.DataVersion);
    EXPECT_NE(mine.TotalChanges, theirs.TotalChanges);
    EXPECT_EQ(ReadTableStamp(*own), mine);

    // An older file: no change log until it is added.
    own->Exec(QStringLiteral("DROP TABLE %1").arg(ChangeLogName));
    TChangeLogReader old(*own);
    EXPECT_FALSE(old.HasLog());
    qint64 oldLast = -1;
    EXPECT_TRUE(old.ChangedSince(0, oldLast).empty());
    EXPECT_EQ(oldLast, -1);
    EXPECT_EQ(old.LastChange(), 0);
    AddChangeLog(*own);
    EXPECT_TRUE(TChangeLogReader(*own).HasLog());
}

// A file whose change log an older version made (no tags, no logging of replaced rows) gets the
// whole log when opened; from then on a reader follows row by row, and a row that INSERT OR
// REPLACE or UPDATE OR REPLACE takes away is named like any other change.
TEST_F(ContestTable, AnOlderChangeLogIsUpgradedAndNamesReplacedRows)
{
    // Turns the file into the older layout: drops the five current triggers and the tags table,
    // then installs three triggers that only record a row id with the next change number.
    CreateLogTable(Path());
    auto own = OpenLogTable(Path());
    for (const char *trigger : {"Inserted", "Updated", "Deleted", "InsertReplaces", "UpdateReplaces"})
        own->Exec(QStringLiteral("DROP TRIGGER %1%2").arg(ContestTableName, QLatin1String(trigger)));
    own->Exec(QStringLiteral("DROP TABLE %1").arg(ChangeTagsName));
    const QString oldTriggers =
        "CREATE TRIGGER %1Inserted AFTER INSERT ON %1 BEGIN"
        " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT new.rowid, IFNULL(MAX(Change), 0) + 1 FROM %2; END;"
        "CREATE TRIGGER %1Updated AFTER UPDATE ON %1 BEGIN"
        " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT old.rowid, IFNULL(MAX(Change), 0) + 1 FROM %2;"
        " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT new.rowid, IFNULL(MAX(Change), 0) + 1 FROM %2; END;"
        "CREATE TRIGGER %1Deleted AFTER DELETE ON %1 BEGIN"
        " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT old.rowid, IFNULL(MAX(Change), 0) + 1 FROM %2; END";
    own->Exec(QString(oldTriggers).replace(QLatin1String("%2"), ChangeLogName).replace(QLatin1String("%1"), ContestTableName));
    for (int n = 1; n <= 3; ++n)
        Insert(*own, QStringLiteral("2024-05-04"), QStringLiteral("14:0%1").arg(n), QStringLiteral("144 MHz"), n,
               QStringLiteral("S51A"));
    // The older layout still has a change log table, but HasChangeLog does not count it as a
    // change log.
    ASSERT_FALSE(HasChangeLog(*own));

    AddChangeLog(*own);
    ASSERT_TRUE(HasChangeLog(*own));
    TChangeLogReader reader(*own);
    // The first look after upgrading reports everything changed. After Take accepts that, the next
    // look is unchanged.
    TTableChanges changes = reader.Look();
    EXPECT_TRUE(changes.All);
    reader.Take(changes);
    EXPECT_TRUE(reader.Look().Unchanged);

    auto other = OpenLogTable(Path());
    // The table started empty, so the three loop rows got row ids 1 to 3, and the second contact
    // is row 2.
    const qint64 second = 2;
    Insert(*other, QStringLiteral("2024-05-04"), QStringLiteral("14:09"), QStringLiteral("144 MHz"), 9, QStringLiteral("S51B"));
    const qint64 added = other->LastInsertRowId();
    changes = reader.Look();
    EXPECT_FALSE(changes.All);
    EXPECT_EQ(changes.Rows, std::vector<qint64>({added}));
    reader.Take(changes);

    // The second contact's key written again, then the added one moved onto the third's key.
    other->Exec(QStringLiteral("INSERT OR REPLACE INTO %1 (Date, Time, Band, Sent_QSO_number, Call)"
                               " VALUES ('2024-05-04', '14:02', '144 MHz', 2, 'S51A')")
                    .arg(ContestTableName));
    const qint64 replacing = other->LastInsertRowId();
    other->Exec(QStringLiteral("UPDATE OR REPLACE %1 SET Time='14:03', Sent_QSO_number=3, Call='S51A' WHERE rowid=%2")
                    .arg(ContestTableName)
                    .arg(added));
    changes = reader.Look();
    EXPECT_FALSE(changes.All);
    // In order of change: row 2 removed, the replacing row inserted, row 3 removed, and the added
    // row updated.
    EXPECT_EQ(changes.Rows, std::vector<qint64>({second, replacing, 3, added}));
    reader.Take(changes);

    // Kept as it is by a later open.
    const QString schema = QStringLiteral("SELECT group_concat(sql) FROM sqlite_master WHERE type='trigger'");
    // Running AddChangeLog again on an upgraded file must leave the trigger definitions byte for
    // byte and report no new changes.
    TQuery before(*own, schema);
    ASSERT_TRUE(before.Next());
    const QString triggers = before.Text(0);
    AddChangeLog(*own);
    TQuery after(*own, schema);
    ASSERT_TRUE(after.Next());
    EXPECT_EQ(after.Text(0), triggers);
    EXPECT_TRUE(reader.Look().Unchanged);
}
