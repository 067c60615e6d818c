#include "platform/database.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

// Each test gets its own directory and a newly created contest.dat with a Log table whose Call is
// UNIQUE, so inserting a call twice raises a constraint error.
class Database : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Db.Open(FilePath(), true);
        Db.Exec(QStringLiteral("CREATE TABLE Log (Id INTEGER PRIMARY KEY, Call TEXT UNIQUE, Band TEXT,"
                               " Points INTEGER, Serial INTEGER, Km REAL, Day TEXT, Time TEXT, Flag TEXT)"));
    }

    QString FilePath(const QString &name = QStringLiteral("contest.dat")) const { return Dir.filePath(name); }

    // Inserts one row with only Call set; the other columns stay NULL.
    void AddCall(TDatabase &db, const QString &call)
    {
        TQuery insert(db, QStringLiteral("INSERT INTO Log (Call) VALUES (:Call)"));
        insert.BindText(QStringLiteral("Call"), call);
        insert.Exec();
    }

    // Expects one row and returns its first column as int; with no row the EXPECT fails and the
    // read that follows throws, as the read-after-the-last-row case below shows.
    static int Count(TDatabase &db, const QString &sql = QStringLiteral("SELECT COUNT(*) FROM Log"))
    {
        TQuery query(db, sql);
        EXPECT_TRUE(query.Next());
        return query.Int(0);
    }

    // Rows as another station sees them: committed data only.
    int CountFromOutside()
    {
        // A new connection opened without create on every call, so it sees only what is committed
        // at that moment.
        TDatabase other;
        other.Open(FilePath(), false);
        return Count(other);
    }

    QTemporaryDir Dir;
    TDatabase Db;
};

QString PragmaText(TDatabase &db, const QString &pragma)
{
    TQuery query(db, QStringLiteral("PRAGMA ") + pragma);
    EXPECT_TRUE(query.Next()) << pragma.toStdString();
    return query.Text(0);
}

}

TEST_F(Database, OpenSetsPragmasAndOnlyCreatesWhenAsked)
{
    EXPECT_EQ(Db.Path(), FilePath());
    EXPECT_TRUE(QFile::exists(FilePath()));
    // Open leaves the file with a rollback journal, FULL sync and a 1500 ms busy timeout.
    EXPECT_EQ(PragmaText(Db, QStringLiteral("journal_mode")), QStringLiteral("delete"));
    EXPECT_EQ(PragmaText(Db, QStringLiteral("synchronous")), QStringLiteral("2"));  // FULL
    EXPECT_EQ(PragmaText(Db, QStringLiteral("busy_timeout")), QStringLiteral("1500"));

    // A file left in WAL mode by some other tool is switched back to a rollback journal.
    {
        TDatabase wal;
        wal.Open(FilePath(QStringLiteral("wal.dat")), true);
        // Exec runs both statements of the script; the connection closes at the brace with the
        // file still in WAL mode.
        wal.Exec(QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE T (A)"));
        EXPECT_EQ(PragmaText(wal, QStringLiteral("journal_mode")), QStringLiteral("wal"));
    }
    TDatabase reopened;
    // Opening an existing file without create works, and Open switches its journal mode back.
    reopened.Open(FilePath(QStringLiteral("wal.dat")), false);
    EXPECT_EQ(PragmaText(reopened, QStringLiteral("journal_mode")), QStringLiteral("delete"));

    TDatabase missing;
    // Without create a missing file throws and is not made; the connection then has no handle and
    // refuses Exec.
    EXPECT_THROW(missing.Open(FilePath(QStringLiteral("missing.dat")), false), EDatabaseError);
    EXPECT_FALSE(QFile::exists(FilePath(QStringLiteral("missing.dat"))));
    EXPECT_EQ(missing.Handle(), nullptr);
    EXPECT_THROW(missing.Exec(QStringLiteral("SELECT 1")), EDatabaseError);
    // Open on a connection that is already open throws rather than moving to another file.
    EXPECT_THROW(Db.Open(FilePath(QStringLiteral("second.dat")), true), EDatabaseError);
}

TEST_F(Database, NamedBindsRoundTripByColumnName)
{
    // Accented letters, a dash and an emoji check that text round-trips through UTF-8 unchanged.
    const QString call = QStringLiteral("OK1ŽÁ/p – Ústí 📻");
    TQuery insert(Db, QStringLiteral("INSERT INTO Log (Call, Band, Points, Serial, Km, Day, Time, Flag)"
                                     " VALUES (:Call, :Band, :Points, :Serial, :Km, :Day, :Time, :Flag)"));
    insert.BindText(QStringLiteral(":Call"), call);
    insert.BindText(QStringLiteral("Band"), QStringLiteral("144"));  // the colon is optional
    // The lowest int and a value beyond 32 bits check that BindInt and BindInt64 keep their full
    // range.
    insert.BindInt(QStringLiteral(":Points"), -2147483647 - 1);
    insert.BindInt64(QStringLiteral(":Serial"), 5'000'000'000'123LL);
    insert.BindDouble(QStringLiteral(":Km"), 1234.5625);
    insert.BindDate(QStringLiteral(":Day"), QDate(2025, 2, 9));
    insert.BindTime(QStringLiteral(":Time"), QTime(7, 5, 42));  // seconds are not stored
    insert.BindNull(QStringLiteral(":Flag"));
    insert.Exec();
    // Changes counts the rows of the last statement, and LastInsertRowId gives the Id used for the
    // lookup.
    EXPECT_EQ(Db.Changes(), 1);
    const qint64 id = Db.LastInsertRowId();

    TQuery select(Db, QStringLiteral("SELECT Id, Call, Band, Points, Serial, Km, Day, Time, Flag FROM Log WHERE Id=:Id"));
    select.BindInt64(QStringLiteral(":Id"), id);
    ASSERT_TRUE(select.Next());
    EXPECT_EQ(select.Text(QStringLiteral("call")), call);  // names are case-insensitive
    EXPECT_EQ(select.Text(QStringLiteral("BAND")), QStringLiteral("144"));
    EXPECT_EQ(select.Int(QStringLiteral("Points")), -2147483647 - 1);
    EXPECT_EQ(select.Int64(QStringLiteral("Serial")), 5'000'000'000'123LL);
    EXPECT_DOUBLE_EQ(select.Double(QStringLiteral("Km")), 1234.5625);
    // Dates and times are stored as text, ISO date and hours:minutes without seconds, and read
    // back both as values and as that text.
    EXPECT_EQ(select.Date(QStringLiteral("Day")), QDate(2025, 2, 9));
    EXPECT_EQ(select.Text(QStringLiteral("Day")), QStringLiteral("2025-02-09"));
    EXPECT_EQ(select.Time(QStringLiteral("Time")), QTime(7, 5));
    EXPECT_EQ(select.Text(QStringLiteral("Time")), QStringLiteral("07:05"));
    EXPECT_FALSE(select.IsNull(QStringLiteral("Call")));
    // NULL reads as empty, zero and invalid.
    EXPECT_TRUE(select.IsNull(QStringLiteral("Flag")));
    EXPECT_TRUE(select.Text(QStringLiteral("Flag")).isEmpty());
    EXPECT_EQ(select.Int(QStringLiteral("Flag")), 0);
    EXPECT_FALSE(select.Date(QStringLiteral("Flag")).isValid());
    EXPECT_FALSE(select.Time(QStringLiteral("Flag")).isValid());
    // By index, in select order.
    EXPECT_EQ(select.Int64(0), id);
    EXPECT_EQ(select.Text(1), call);
    // The Id matches one row, so the second Next ends the run.
    EXPECT_FALSE(select.Next());

    // Invalid dates and times bind as NULL, like empty texts.
    insert.BindText(QStringLiteral(":Call"), QStringLiteral("S51A"));
    // The binds from the first run stay in place; only Call, Day and Time change, Call to a new
    // value so the UNIQUE constraint is not hit.
    insert.BindDate(QStringLiteral(":Day"), QDate());
    insert.BindTime(QStringLiteral(":Time"), QTime());
    insert.Exec();
    EXPECT_EQ(Count(Db, QStringLiteral("SELECT COUNT(*) FROM Log WHERE Day IS NULL AND Time IS NULL")), 1);
}

TEST_F(Database, EmptyTextIsStoredAsNull)
{
    TQuery insert(Db, QStringLiteral("INSERT INTO Log (Call, Flag) VALUES (:Call, :Flag)"));
    // A letter, a null QString, an empty literal and a single space: the two empty values become
    // NULL, while the space is stored as text, so COUNT(Flag) is 2.
    const std::pair<const char *, QString> rows[] = {
        {"OK1A", QStringLiteral("D")}, {"OK1B", QString()}, {"OK1C", QStringLiteral("")}, {"OK1D", QStringLiteral(" ")}};
    for (const auto &[call, flag] : rows) {
        insert.BindText(QStringLiteral("Call"), QString::fromLatin1(call));
        insert.BindText(QStringLiteral("Flag"), flag);
        insert.Exec();
    }
    EXPECT_EQ(Count(Db, QStringLiteral("SELECT COUNT(Flag) FROM Log")), 2);  // "D" and " "
    EXPECT_EQ(Count(Db, QStringLiteral("SELECT COUNT(*) FROM Log WHERE Flag IS NULL")), 2);
    // Since no stored text is empty, IFNULL(Flag,'')='' matches exactly the two NULL rows.
    EXPECT_EQ(Count(Db, QStringLiteral("SELECT COUNT(*) FROM Log WHERE IFNULL(Flag,'')=''")), 2);
    // A search for the empty text is written with IFNULL too, and finds the NULLs.
    TQuery find(Db, QStringLiteral("SELECT COUNT(*) FROM Log WHERE IFNULL(Flag,'')=IFNULL(:Flag,'')"));
    // An empty bind is NULL as well, so both sides need IFNULL: Flag=NULL would match no row.
    find.BindText(QStringLiteral("Flag"), QString());
    ASSERT_TRUE(find.Next());
    EXPECT_EQ(find.Int(0), 2);
}

TEST_F(Database, QueryRunsAgainWithKeptOrNewBinds)
{
    TQuery insert(Db, QStringLiteral("INSERT INTO Log (Call, Band) VALUES (:Call, :Band)"));
    insert.BindText(QStringLiteral("Band"), QStringLiteral("432"));
    for (const char *call : {"OK1A", "OK1B", "OK1C"}) {  // rebinding after Exec needs no Reset
        insert.BindText(QStringLiteral("Call"), QString::fromLatin1(call));
        insert.Exec();
    }
    // ClearBindings drops Band too, so the fourth row gets Band NULL and the 432 select finds only
    // the first three rows.
    insert.ClearBindings();
    insert.BindText(QStringLiteral("Call"), QStringLiteral("OK1D"));
    insert.Exec();

    TQuery select(Db, QStringLiteral("SELECT Call FROM Log WHERE IFNULL(Band,'')=IFNULL(:Band,'') ORDER BY Call"));
    select.BindText(QStringLiteral("Band"), QStringLiteral("432"));
    QStringList calls;
    while (select.Next())
        calls << select.Text(QStringLiteral("Call"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("OK1A"), QStringLiteral("OK1B"), QStringLiteral("OK1C")}));

    // Reset in the middle of the rows starts over with the same binds.
    ASSERT_TRUE(select.Next());
    ASSERT_TRUE(select.Next());
    select.Reset();
    ASSERT_TRUE(select.Next());
    EXPECT_EQ(select.Text(0), QStringLiteral("OK1A"));
    // A new bind in the middle of the rows starts a new run.
    select.BindText(QStringLiteral("Band"), QString());
    // The empty Band binds NULL, which with IFNULL on both sides matches only the row without a
    // band.
    ASSERT_TRUE(select.Next());
    EXPECT_EQ(select.Text(0), QStringLiteral("OK1D"));
    EXPECT_FALSE(select.Next());

    // A plain Band=:Band update; Changes reports the three rows it touched.
    TQuery update(Db, QStringLiteral("UPDATE Log SET Points=10 WHERE Band=:Band"));
    update.BindText(QStringLiteral("Band"), QStringLiteral("432"));
    update.Exec();
    EXPECT_EQ(Db.Changes(), 3);
}

TEST_F(Database, MistakesRaiseDatabaseError)
{
    AddCall(Db, QStringLiteral("OK1A"));
    const QString select = QStringLiteral("SELECT Call FROM Log WHERE Band=:Band");
    // Each case runs in a lambda and must throw EDatabaseError with the listed SQLite code, never
    // marked busy or corrupt, and with a message. Parameter names are case-sensitive, ":band"
    // fails as out of range, while column names are not; positional parameters, several statements
    // in one query and parameters in Exec are refused as misuse.
    const struct {
        const char *what;
        std::function<void()> run;
        int code;
    } cases[] = {
        {"unknown parameter", [&] { TQuery(Db, select).BindText(QStringLiteral(":Bnad"), QStringLiteral("2")); }, SQLITE_RANGE},
        {"parameter name case", [&] { TQuery(Db, select).BindText(QStringLiteral(":band"), QStringLiteral("2")); }, SQLITE_RANGE},
        {"unknown column", [&] { TQuery q(Db, QStringLiteral("SELECT Call FROM Log")); q.Next(); q.Text(QStringLiteral("Cal")); }, SQLITE_RANGE},
        {"column index out of range", [&] { TQuery q(Db, QStringLiteral("SELECT Call FROM Log")); q.Next(); q.Text(1); }, SQLITE_RANGE},
        {"read before Next", [&] { TQuery(Db, QStringLiteral("SELECT Call FROM Log")).Text(QStringLiteral("Call")); }, SQLITE_MISUSE},
        {"read after the last row", [&] { TQuery q(Db, QStringLiteral("SELECT Call FROM Log")); q.Next(); q.Next(); q.Text(0); }, SQLITE_MISUSE},
        {"positional parameter", [&] { TQuery(Db, QStringLiteral("SELECT * FROM Log WHERE Band=?")); }, SQLITE_MISUSE},
        {"two statements in a query", [&] { TQuery(Db, QStringLiteral("DELETE FROM Log; DELETE FROM Log")); }, SQLITE_MISUSE},
        {"parameter in Exec", [&] { Db.Exec(QStringLiteral("DELETE FROM Log WHERE Band=:Band")); }, SQLITE_MISUSE},
        {"syntax error", [&] { TQuery(Db, QStringLiteral("SELEC Call FROM Log")); }, SQLITE_ERROR},
        {"unknown table in Exec", [&] { Db.Exec(QStringLiteral("CREATE TABLE A (X); DROP TABLE Nothing")); }, SQLITE_ERROR},
        {"constraint", [&] { AddCall(Db, QStringLiteral("OK1A")); }, SQLITE_CONSTRAINT},
    };
    for (const auto &c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EDatabaseError &error) {
            EXPECT_EQ(error.Code(), c.code) << c.what << ": " << error.what();
            EXPECT_FALSE(error.IsBusy() || error.IsCorrupt()) << c.what;
            EXPECT_FALSE(error.Message().isEmpty()) << c.what;
        }
    }
    // Messages name the statement, so the user's report says which one failed.
    try {
        // The message quotes the statement with its newline and indentation squeezed to single
        // spaces, from the multi-line text into one line.
        TQuery(Db, QStringLiteral("SELECT Nowhere\n   FROM Log"));
        ADD_FAILURE();
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("no such column: Nowhere"))) << error.what();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("SELECT Nowhere FROM Log"))) << error.what();
    }
    // Statements of an Exec script before the failing one stay done; the failing one does not.
    EXPECT_EQ(Count(Db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='A'")), 1);
}

TEST_F(Database, FailedStatementChangesNothingAndCanRunAgain)
{
    AddCall(Db, QStringLiteral("OK1C"));
    // Copies three rows; the third collides with OK1C, so none of them stays.
    TQuery copy(Db, QStringLiteral("INSERT INTO Log (Call) SELECT :Prefix || column1 FROM (VALUES ('A'), ('B'), ('C'))"));
    copy.BindText(QStringLiteral("Prefix"), QStringLiteral("OK1"));
    // INSERT ... SELECT is undone as a whole when its third row collides: the count stays 1.
    try {
        copy.Exec();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.Code(), SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(Count(Db), 1);
    // The same query runs again after the failure with a new prefix and adds all three rows: 1 + 3
    // = 4.
    copy.BindText(QStringLiteral("Prefix"), QStringLiteral("S5"));
    copy.Exec();
    EXPECT_EQ(Count(Db), 4);
}

TEST_F(Database, TransactionRollsBackUnlessCommitted)
{
    {
        // A TTransaction left without Commit rolls back when it goes out of scope, undoing both
        // the insert and the update.
        TTransaction transaction(Db);
        EXPECT_TRUE(Db.InTransaction());
        AddCall(Db, QStringLiteral("OK1A"));
        Db.Exec(QStringLiteral("UPDATE Log SET Band='144'"));
    }
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_EQ(Count(Db), 0);

    {
        TTransaction transaction(Db);
        AddCall(Db, QStringLiteral("OK1A"));
        AddCall(Db, QStringLiteral("OK1B"));
        EXPECT_EQ(CountFromOutside(), 0);  // not visible before the commit
        transaction.Commit();
        EXPECT_FALSE(Db.InTransaction());
    }
    EXPECT_EQ(CountFromOutside(), 2);

    // A failed statement inside leaves the transaction usable and the earlier work in place.
    {
        TTransaction transaction(Db);
        AddCall(Db, QStringLiteral("OK1C"));
        // The duplicate throws, yet the transaction stays open and its earlier insert commits: 2 +
        // 1 = 3 rows seen from outside.
        EXPECT_THROW(AddCall(Db, QStringLiteral("OK1A")), EDatabaseError);
        transaction.Commit();
    }
    EXPECT_EQ(CountFromOutside(), 3);
}

TEST_F(Database, NestedTransactionsUseSavepoints)
{
    // All four commit combinations: the inner row stays only when both commit, and rolling back
    // the outer one undoes an inner commit as well.
    const struct {
        bool innerCommits, outerCommits;
        QStringList expected;
    } cases[] = {
        {true, true, {QStringLiteral("OUTER"), QStringLiteral("INNER")}},
        {false, true, {QStringLiteral("OUTER")}},
        {true, false, {}},
        {false, false, {}},
    };
    for (const auto &c : cases) {
        // Each case starts from an empty table on the same connection.
        Db.Exec(QStringLiteral("DELETE FROM Log"));
        {
            TTransaction outer(Db);
            AddCall(Db, QStringLiteral("OUTER"));
            {
                TTransaction inner(Db);
                AddCall(Db, QStringLiteral("INNER"));
                if (c.innerCommits)
                    inner.Commit();
            }
            EXPECT_TRUE(Db.InTransaction());  // the inner one never ends the outer one
            if (c.outerCommits)
                outer.Commit();
        }
        EXPECT_FALSE(Db.InTransaction());
        QStringList calls;
        TQuery select(Db, QStringLiteral("SELECT Call FROM Log ORDER BY Id"));
        while (select.Next())
            calls << select.Text(0);
        EXPECT_EQ(calls, c.expected) << "inner " << c.innerCommits << ", outer " << c.outerCommits;
    }
}

TEST_F(Database, WriteLockOfAnotherStationGivesBusyError)
{
    AddCall(Db, QStringLiteral("OK1A"));
    TDatabase other;
    other.Open(FilePath(), false);
    // A transaction that has written holds the write lock; it lives in a unique_ptr so it can be
    // ended partway through the test.
    auto transaction = std::make_unique<TTransaction>(Db);
    AddCall(Db, QStringLiteral("OK1B"));

    // Reading goes on while the other station writes; it sees committed rows only.
    EXPECT_EQ(Count(other), 1);

    // A plain insert and the start of a transaction on the other connection must each fail as busy
    // within the time bound, and leave that connection outside any transaction.
    const struct {
        const char *what;
        std::function<void()> run;
    } writes[] = {
        {"insert", [&] { AddCall(other, QStringLiteral("OK1C")); }},
        {"transaction", [&] { TTransaction t(other); }},
    };
    for (const auto &write : writes) {
        QElapsedTimer timer;
        timer.start();
        try {
            write.run();
            ADD_FAILURE() << write.what << ": no error";
        } catch (const EDatabaseError &error) {
            EXPECT_TRUE(error.IsBusy()) << write.what << ": " << error.what();
            EXPECT_FALSE(error.IsCorrupt()) << write.what;
        }
        EXPECT_LT(timer.elapsed(), 15000) << write.what;  // gives up, does not hang
        EXPECT_FALSE(other.InTransaction()) << write.what;
    }

    // Once the lock is released, the other connection's write goes through, and Db sees all 3
    // rows.
    transaction->Commit();
    transaction.reset();
    AddCall(other, QStringLiteral("OK1C"));
    EXPECT_EQ(Count(Db), 3);
}

TEST_F(Database, LockedFileIsBusyNeverCorrupt)
{
    AddCall(Db, QStringLiteral("OK1A"));
    const QString backup = FilePath(QStringLiteral("backup.dat"));
    Db.BackupTo(backup);
    const auto readAll = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The bytes of the first backup, compared again after the failed one.
    const QByteArray earlierBackup = readAll(backup);
    ASSERT_FALSE(earlierBackup.isEmpty());

    TDatabase other;
    other.Open(FilePath(), false);
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));  // as while another station commits

    // A repair must never start on a file that is merely locked.
    QElapsedTimer timer;
    timer.start();
    try {
        // Under the lock the check must throw a busy error instead of returning false.
        Db.IntegrityCheck();
        ADD_FAILURE() << "integrity check of a locked file gave an answer";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.IsBusy()) << error.what();
    }
    try {
        // The backup under the lock throws busy too; together with the checks below, the copy is
        // written through a .tmp file beside the target that is removed on failure, leaving the
        // earlier backup byte for byte.
        Db.BackupTo(backup);
        ADD_FAILURE() << "backup of a locked file";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.IsBusy()) << error.what();
    }
    EXPECT_LT(timer.elapsed(), 20000);
    // The failed backup leaves the earlier one as it was.
    EXPECT_EQ(readAll(backup), earlierBackup);
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral(".tmp")));

    // With the lock gone, the same check passes.
    other.Exec(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(Db.IntegrityCheck());
}

// The copy in steps on a connection of its own, in another thread, while this connection commits
// one contact after another: each write starts the copy again, and it still finishes, holding the
// table as it was at one of the commits. Cancelled midway, it leaves the earlier copy as it was.
TEST_F(Database, ASteppedCopyBesideSteadyWritesFinishesConsistentAndCancelKeepsTheLastCopy)
{
    {
        // 3000 rows of about 45 characters each span many pages, so the stepped copy runs long
        // enough to overlap the writes below.
        TTransaction transaction(Db);
        for (int i = 0; i < 3000; ++i)
            AddCall(Db, QStringLiteral("S5%1").arg(i) + QString(40, QLatin1Char('X')));
        transaction.Commit();
    }
    // Opens a file, requires it to pass the integrity check and returns its calls in Id order.
    const auto calls = [](const QString &path) {
        TDatabase db;
        db.Open(path, false);
        EXPECT_TRUE(db.IntegrityCheck()) << path.toStdString();
        TQuery query(db, QStringLiteral("SELECT Call FROM Log ORDER BY Id"));
        QStringList list;
        while (query.Next())
            list << query.Text(0);
        return list;
    };
    const QString copy = FilePath(QStringLiteral("copy.dat"));
    std::atomic<bool> done{false};
    std::string failure;
    // BackupFile is static and opens a connection of its own, so it runs in a worker thread; any
    // exception text ends up in failure, which must stay empty.
    std::thread worker([&] {
        try {
            TDatabase::BackupFile(FilePath(), copy, nullptr, 1, 1);
        } catch (const std::exception &error) {
            failure = error.what();
        }
        done = true;
    });
    QElapsedTimer writing;
    writing.start();
    int written = 0;
    // Commits go on until the copy reports done or 30 s pass; the copy finishing while writes
    // continue is what the test checks.
    while (!done && writing.elapsed() < 30000) {
        AddCall(Db, QStringLiteral("W%1").arg(++written));
        // A millisecond between commits, as a busy network of stations at most: a writer that
        // never lets go would keep every reader out.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool finishedWhileWriting = done;
    worker.join();
    EXPECT_TRUE(finishedWhileWriting) << written << " writes";
    ASSERT_EQ(failure, std::string());
    const QStringList table = calls(FilePath());
    const QStringList copied = calls(copy);
    ASSERT_GE(copied.size(), 3000);
    // The copy must equal the first N calls of the final table: the 3000 seeded rows plus the
    // writes committed before the state it captured.
    EXPECT_EQ(copied, table.mid(0, copied.size()));

    // Cancelled once the copy has begun (slowly, a page every 50 ms).
    const QByteArray before = [&] {
        QFile file(copy);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // before holds the earlier copy's bytes; the worker reads cancel while it copies.
    std::atomic<bool> cancel{false};
    failure.clear();
    std::thread cancelled([&] {
        try {
            TDatabase::BackupFile(FilePath(), copy, &cancel, 1, 50);
        } catch (const EDatabaseError &error) {
            failure = error.what();
        }
    });
    const QString temp = copy + QStringLiteral(".tmp");
    QElapsedTimer waiting;
    waiting.start();
    // The .tmp file appearing shows the copy has begun; only then is cancel set.
    while (!QFile::exists(temp) && waiting.elapsed() < 30000)
        QThread::yieldCurrentThread();
    cancel = true;
    cancelled.join();
    // Cancelling ends in an EDatabaseError, the temp file is removed and the earlier copy is
    // unchanged.
    EXPECT_NE(failure, std::string());
    EXPECT_FALSE(QFile::exists(temp));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(Database, IntegrityCheckAndCorruptFiles)
{
    // Enough rows for several pages, so a page in the middle holds only row data.
    Db.Exec(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<400)"
                           " INSERT INTO Log (Call, Flag) SELECT 'C' || I, printf('%.300c', 'x') FROM N"));
    // After the 400 rows, each with a 300-character Flag, the check passes and details reads "ok".
    QString details;
    EXPECT_TRUE(Db.IntegrityCheck(&details));
    EXPECT_EQ(details, QStringLiteral("ok"));
    // Page size and count give the byte offset of a middle page: e.g. with 4096-byte pages and 30
    // pages, page 15 starts at 15 * 4096 = 61440.
    const int pageSize = PragmaText(Db, QStringLiteral("page_size")).toInt();
    const int pageCount = PragmaText(Db, QStringLiteral("page_count")).toInt();
    ASSERT_GT(pageCount, 10);

    // Overwrite a whole page in the middle of a copy.
    const QString damaged = FilePath(QStringLiteral("damaged.dat"));
    ASSERT_TRUE(QFile::copy(FilePath(), damaged));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(pageCount / 2) * pageSize));
        // The whole page is overwritten with one repeated byte, so its structure is gone.
        ASSERT_EQ(file.write(QByteArray(pageSize, '\xA5')), pageSize);
    }
    TDatabase broken;
    broken.Open(damaged, false);
    // The check returns false with its findings in details, and reading the rows throws a corrupt
    // error, not a busy one.
    EXPECT_FALSE(broken.IntegrityCheck(&details));
    EXPECT_FALSE(details.isEmpty());
    EXPECT_NE(details, QStringLiteral("ok"));
    try {
        TQuery scan(broken, QStringLiteral("SELECT SUM(LENGTH(Flag)) FROM Log"));
        scan.Next();
        ADD_FAILURE() << "a damaged page was read without an error";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.IsCorrupt()) << error.what();
        EXPECT_FALSE(error.IsBusy());
    }

    // A file that is not a database at all fails to open, and stays as it was.
    const QString text = FilePath(QStringLiteral("notes.dat"));
    // A text file with no database header: Open throws a corrupt error naming the path, leaves no
    // handle and changes none of the file's bytes.
    const QByteArray notes = QByteArray("QSO notes, not a database\r\n").repeated(100);
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notes);
    }
    TDatabase wrong;
    try {
        wrong.Open(text, false);
        ADD_FAILURE() << "a text file opened as a database";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.IsCorrupt()) << error.what();
        EXPECT_TRUE(error.Message().contains(text)) << error.what();
    }
    EXPECT_EQ(wrong.Handle(), nullptr);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notes);
}

TEST_F(Database, BackupCopiesCommittedRows)
{
    // An index plus 500 rows with Band I % 7: of I = 1 to 500 the values 3, 10, ..., 500 give 72
    // rows with Band 3, stored as text by the column's affinity.
    Db.Exec(QStringLiteral("CREATE INDEX LogBand ON Log (Band);"
                           "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<500)"
                           " INSERT INTO Log (Call, Band) SELECT 'C' || I, I % 7 FROM N"));
    // Another station is in the middle of a write: its rows are not in the copy.
    TDatabase other;
    other.Open(FilePath(), false);
    // The other connection's open transaction holds an uncommitted row; the backup still succeeds
    // and leaves that row out.
    TTransaction writing(other);
    AddCall(other, QStringLiteral("UNCOMMITTED"));

    // Into a new file, and over an existing file that is not a database.
    const QString fresh = FilePath(QStringLiteral("backup/new.dat"));
    const QString existing = FilePath(QStringLiteral("old.dat"));
    // The backup subfolder is created first; old.dat holds 10000 bytes of non-database data that
    // the backup replaces.
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("backup"))));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(10000, 'z'));
    }
    // Each target must come out as a full, sound copy with its rows, index and no .tmp file left
    // behind.
    for (const QString &path : {fresh, existing}) {
        Db.BackupTo(path);
        TDatabase copy;
        copy.Open(path, false);
        EXPECT_TRUE(copy.IntegrityCheck()) << path.toStdString();
        EXPECT_EQ(Count(copy), 500) << path.toStdString();
        EXPECT_EQ(Count(copy, QStringLiteral("SELECT COUNT(*) FROM Log WHERE Band='3'")), 72);
        EXPECT_EQ(Count(copy, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='LogBand'")), 1);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    }

    // Backing a file up onto itself would destroy it.
    EXPECT_THROW(Db.BackupTo(FilePath()), EDatabaseError);
    // Backing up onto its own file throws, and the table still holds its 500 rows.
    EXPECT_EQ(Count(Db), 500);
}
