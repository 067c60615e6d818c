// Every cache that follows the contest table (band figures, multiplier window, log grid,
// partial-call search) shows what a fresh reader of the file shows, whatever was done to the file
// behind its back: a backup restored or copied over it, rows replaced by INSERT OR REPLACE or
// UPDATE OR REPLACE, the change log's triggers dropped by another writer; and it reads only the
// changed rows while nothing of that kind happened.
#include "core/band_figure_tally.h"
#include "core/contest_table.h"
#include "core/partial_search.h"
#include "entry/log_grid_model.h"
#include "platform/database.h"
#include "reports/multiplier_tally.h"
#include "test_support.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <functional>
#include <memory>

namespace {

const std::initializer_list<QString> Bands = {QStringLiteral("144 MHz"), QStringLiteral("432 MHz")};
// The index is the bool Number % 3 == 0. Multiples of 3, including 0, get "432 MHz", and every
// other number gets "144 MHz". So Band(6) is 432 MHz and Band(7) is 144 MHz.
const QString &Band(int Number) { return Bands.begin()[Number % 3 == 0]; }

// A contact with figures that differ by its number: band, mode, exchange, points and call.
void Insert(TDatabase &Db, int Number, const char *Verb = "INSERT")
{
    // Verb lets the same row be written with INSERT OR REPLACE. Call is bound to both Call and
    // BaseCall.
    TQuery insert(Db, QStringLiteral("%1 INTO %2 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                     " Received_Exchange, Received_WWL, QSO_points, QSO_distance, New_WWL)"
                                     " VALUES ('2024-05-04', :Time, :Band, :N, :Call, :Call, :Mode, :X, 'JN76TO',"
                                     " :P, :D, :W)")
                          .arg(QLatin1String(Verb), ContestTableName));
    // The minutes are padded to two digits: 5 gives "10:05" and 73 gives "11:13".
    insert.BindText(QStringLiteral("Time"), QStringLiteral("1%1:%2").arg(Number / 60).arg(Number % 60, 2, 10, QLatin1Char('0')));
    insert.BindText(QStringLiteral("Band"), Band(Number));
    insert.BindInt(QStringLiteral("N"), Number);
    insert.BindText(QStringLiteral("Call"), QStringLiteral("S5%1A").arg(Number));
    insert.BindText(QStringLiteral("Mode"), Number % 2 ? QStringLiteral("CW") : QStringLiteral("SSB"));
    // The exchange runs from 10 to 99. For example, 95 gives "15".
    insert.BindText(QStringLiteral("X"), QString::number(Number % 90 + 10));
    // Multiples of 7 score 0 points; every other contact scores 100 plus its number.
    insert.BindInt(QStringLiteral("P"), Number % 7 ? 100 + Number : 0);
    insert.BindInt(QStringLiteral("D"), 100 + Number);
    // Only multiples of 5 are marked as a new locator.
    insert.BindText(QStringLiteral("W"), Number % 5 ? QString() : QStringLiteral("N"));
    insert.Exec();
}

void InsertRange(TDatabase &Db, int From, int To)
{
    // The whole range is committed in one transaction, so another connection sees all the rows at
    // once or none of them.
    TTransaction transaction(Db);
    for (int n = From; n <= To; ++n)
        Insert(Db, n);
    transaction.Commit();
}

// The four caches on one connection, as the program holds them.
struct TCaches {
    // Figures reads through this connection, and the grid and search hold its address, so the
    // database must outlive the caches.
    TDatabase &Db;
    QString Path;
    TBandFigureTally Figures;
    TMultiplierTally Multipliers;
    TLogGridModel Grid;
    TPartialSearchEngine Search;

    TCaches(TDatabase &db, const QString &path) : Db(db), Path(path), Figures(db)
    {
        Grid.SetDatabase(&db);
        Grid.Open(TLogGridFilter());
        Search.SetLogDatabase(&db);
        // The caches take their first full look on construction, so later Follow calls see only
        // the changes after it.
        Follow();
    }
    // The grid is detached from the database while the caches object is being destroyed.
    ~TCaches() { Grid.SetDatabase(nullptr); }

    void Follow()
    {
        Figures.Follow();
        Multipliers.Follow(Path);
        Grid.Refresh();
        Search.FollowLog();
    }

    // What each cache shows, one text per cache.
    QStringList Shown()
    {
        QStringList figures;
        // Without a change log the contest object asks SQL instead.
        const bool answers = Figures.Follow();
        for (const QString &band : answers ? Bands : std::initializer_list<QString>{}) {
            const TBandCounts &c = Figures.Band(band);
            figures << QStringLiteral("%1: %2 %3 %4 %5 %6").arg(band).arg(c.QSOCount).arg(c.ValidCount).arg(c.SumQRB)
                           .arg(c.SumPoints).arg(c.NewWWLCount);
            for (const TModeExchangeCount &g : Figures.ModeExchangeCounts(band))
                figures << QStringLiteral("%1/%2=%3").arg(g.Mode, g.Exchange).arg(g.Count);
        }
        if (!answers)
            figures << QStringLiteral("no answer");
        Multipliers.Follow(Path);
        const TMultiplierSets sets = Multipliers.Sets(QString());
        QStringList multipliers;
        // All 100 places of the CW and SSB sets are joined, so a difference in any place shows.
        for (size_t n = 0; n < 100; ++n)
            multipliers << QStringLiteral("%1%2").arg(sets.CW[n]).arg(sets.SSB[n]);
        Grid.Refresh();
        QStringList grid;
        for (int row = 0; row < Grid.rowCount(); ++row)
            grid << Grid.Text(row, TLogGridModel::cCall) + QLatin1Char('/') + Grid.Text(row, TLogGridModel::cQSO_points);
        // The search's own snapshot answers while another station holds the table.
        Search.FollowLog();
        // A second connection holds an exclusive lock while the search runs. The search must
        // answer from its snapshot, and FromSnapshot records that it did.
        TDatabase holder;
        holder.Open(Path, false);
        holder.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        // The duplicate state and worked bands of calls that the cases write, replace and delete.
        QStringList search;
        // The numbers cover calls that the cases write, replace, delete or never touch, and 2000
        // and 2001 added after the cases.
        for (int n : {3, 5, 6, 7, 8, 10, 11, 12, 13, 20, 40, 41, 42, 45, 50, 61, 62, 70, 73, 1100, 2000, 2001}) {
            // Band(0) is "432 MHz", so every search asks about that band.
            Search.Search(QStringLiteral("S5%1A").arg(n), Band(0), 0, QString());
            search << QStringLiteral("%1:%2:%3:%4:%5")
                          .arg(n)
                          .arg(Search.FromSnapshot())
                          .arg(Search.IsDupe())
                          .arg(Search.DupeSentQSONumber())
                          .arg(Search.InLogBandMask());
        }
        // Rolling back releases the lock so later writers are not blocked.
        holder.Exec(QStringLiteral("ROLLBACK"));
        return {QStringLiteral("figures ") + figures.join(QLatin1Char(' ')),
                QStringLiteral("multipliers ") + multipliers.join(QString()), QStringLiteral("grid ") + grid.join(QLatin1Char(' ')),
                QStringLiteral("search ") + search.join(QLatin1Char(' '))};
    }
};

class TableFollowers : public ::testing::Test {
public:  // the cases' steps reach the file and both stations
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Path = Dir.filePath(QStringLiteral("Contest.dat"));
        // Own stands for the program and Other for another writer on the same file.
        CreateLogTable(Path);
        Own = OpenLogTable(Path);
        Other = OpenLogTable(Path);
    }

    // What readers opened afresh on the file show.
    QStringList Fresh()
    {
        // New connection, new caches: they can only show what is in the file now.
        auto db = OpenLogTable(Path);
        return TCaches(*db, Path).Shown();
    }

    // The file's contents copied into the open file, as the sqlite3 shell's .restore does.
    void RestoreByBackup(const QString &From)
    {
        TDatabase source;
        source.Open(From, false);
        // The copy goes through Other's connection, so Own and its caches see the change only
        // through the file.
        sqlite3_backup *backup = sqlite3_backup_init(Other->Handle(), "main", source.Handle(), "main");
        ASSERT_NE(backup, nullptr);
        // A page count of -1 copies every page in one step, which ends with SQLITE_DONE.
        EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
        EXPECT_EQ(sqlite3_backup_finish(backup), SQLITE_OK);
    }

    // The file's bytes written over the contest file in place, as a copy command does.
    void CopyOver(const QString &From)
    {
        QFile source(From);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        QFile target(Path);
        ASSERT_TRUE(target.open(QIODevice::ReadWrite));
        ASSERT_EQ(target.write(bytes), bytes.size());
        // Resize cuts off the tail when the contest file was longer than the backup.
        ASSERT_TRUE(target.resize(bytes.size()));
    }

    QTemporaryDir Dir;
    QString Path;
    std::unique_ptr<TDatabase> Own;
    std::unique_ptr<TDatabase> Other;
};

}  // namespace

TEST_F(TableFollowers, EveryCacheShowsWhatAFreshReaderShows)
{
    struct TCase {
        const char *name;
        // Runs after 40 contacts, with the caches following; Follow makes them look.
        std::function<void(TableFollowers &, const std::function<void()> &Follow)> steps;
    };
    const TCase cases[] = {
        {"a backup restored, then fewer writes than it removed",
         [](TableFollowers &t, const std::function<void()> &follow) {
             // The backup holds 40 rows. Twenty more are written and followed, then the restore
             // removes them and only three new rows follow.
             const QString backup = t.Dir.filePath(QStringLiteral("backup.dat"));
             t.Own->BackupTo(backup);
             InsertRange(*t.Own, 41, 60);
             follow();
             t.RestoreByBackup(backup);
             Insert(*t.Own, 61);
             Insert(*t.Other, 62);
             Insert(*t.Own, 63);
         }},
        {"a backup restored, then more writes than it removed",
         [](TableFollowers &t, const std::function<void()> &follow) {
             // Insert 41 and the delete of 7 are followed. The restore then undoes both, and five
             // new rows follow, more than the two changes undone.
             const QString backup = t.Dir.filePath(QStringLiteral("backup.dat"));
             t.Own->BackupTo(backup);
             Insert(*t.Own, 41);
             t.Other->Exec(QStringLiteral("DELETE FROM %1 WHERE Sent_QSO_number=7").arg(ContestTableName));
             follow();
             t.RestoreByBackup(backup);
             InsertRange(*t.Other, 70, 72);
             follow();
             InsertRange(*t.Own, 73, 74);
         }},
        {"a backup copied over the file",
         [](TableFollowers &t, const std::function<void()> &follow) {
             // Row 3's points go to 0 and rows 41 to 45 are added. The raw copy then undoes this
             // outside SQLite before more writes follow from both connections.
             const QString backup = t.Dir.filePath(QStringLiteral("backup.dat"));
             t.Own->BackupTo(backup);
             InsertRange(*t.Own, 41, 45);
             t.Own->Exec(QStringLiteral("UPDATE %1 SET QSO_points=0 WHERE Sent_QSO_number=3").arg(ContestTableName));
             follow();
             t.CopyOver(backup);
             InsertRange(*t.Other, 50, 60);
             Insert(*t.Own, 61);
         }},
        {"rows replaced by another writer",
         [](TableFollowers &t, const std::function<void()> &follow) {
             // The same key with other values; then a key moved onto another row's.
             t.Other->Exec(QStringLiteral("UPDATE %1 SET Sent_QSO_number=Sent_QSO_number WHERE 0").arg(ContestTableName));
             follow();
             // Row 10 is written again with the same key columns but mode FM and 0 points, so the
             // conflicting row is replaced.
             TQuery replace(*t.Other, QStringLiteral("INSERT OR REPLACE INTO %1 (Date, Time, Band, Sent_QSO_number, Call,"
                                                     " Mode, QSO_points) SELECT Date, Time, Band, Sent_QSO_number, Call,"
                                                     " 'FM', 0 FROM %1 WHERE Sent_QSO_number=10")
                                      .arg(ContestTableName));
             replace.Exec();
             // Row 11 is replaced the same way, with SSB and 1 point.
             t.Other->Exec(QStringLiteral("REPLACE INTO %1 (Date, Time, Band, Sent_QSO_number, Call, Mode, QSO_points)"
                                          " SELECT Date, Time, Band, Sent_QSO_number, Call, 'SSB', 1 FROM %1"
                                          " WHERE Sent_QSO_number=11")
                               .arg(ContestTableName));
             // Row 12 takes row 13's key columns. Under OR REPLACE, any row it then conflicts with
             // on a unique constraint is deleted.
             t.Other->Exec(QStringLiteral("UPDATE OR REPLACE %1 SET Date=(SELECT Date FROM %1 WHERE Sent_QSO_number=13),"
                                          " Time=(SELECT Time FROM %1 WHERE Sent_QSO_number=13),"
                                          " Band=(SELECT Band FROM %1 WHERE Sent_QSO_number=13),"
                                          " Sent_QSO_number=13, Call=(SELECT Call FROM %1 WHERE Sent_QSO_number=13)"
                                          " WHERE Sent_QSO_number=12")
                               .arg(ContestTableName));
             // Row 20 already exists from the first 40, so this write replaces it.
             Insert(*t.Own, 20, "INSERT OR REPLACE");
         }},
        {"the change log's triggers dropped by another writer",
         [](TableFollowers &t, const std::function<void()> &) {
             // With both triggers gone, the insert of 41 and the delete of 5 leave no trace in the
             // change log.
             for (const char *trigger : {"Inserted", "Deleted"})
                 t.Other->Exec(QStringLiteral("DROP TRIGGER %1%2").arg(ContestTableName, QLatin1String(trigger)));
             Insert(*t.Other, 41);
             t.Other->Exec(QStringLiteral("DELETE FROM %1 WHERE Sent_QSO_number=5").arg(ContestTableName));
             Insert(*t.Own, 42);
         }},
        {"the triggers dropped and made again",
         [](TableFollowers &t, const std::function<void()> &) {
             // Only the delete trigger goes, so deleting rows 5 and 6 is not logged before
             // AddChangeLog sets the log up again.
             t.Other->Exec(QStringLiteral("DROP TRIGGER %1Deleted").arg(ContestTableName));
             t.Other->Exec(QStringLiteral("DELETE FROM %1 WHERE Sent_QSO_number IN (5, 6)").arg(ContestTableName));
             AddChangeLog(*t.Other);
             Insert(*t.Own, 41);
         }},
        {"a row edited to another mode and the newest row edited and deleted",
         [](TableFollowers &t, const std::function<void()> &follow) {
             // Rows 8 and 9 move to FM; the newest row, 40, is then edited, followed, and deleted.
             t.Other->Exec(QStringLiteral("UPDATE %1 SET Mode='FM' WHERE Sent_QSO_number IN (8, 9)").arg(ContestTableName));
             follow();
             t.Own->Exec(QStringLiteral("UPDATE %1 SET Mode='CW', QSO_points=0, Band='432 MHz' WHERE Sent_QSO_number=40")
                             .arg(ContestTableName));
             follow();
             t.Own->Exec(QStringLiteral("DELETE FROM %1 WHERE Sent_QSO_number=40").arg(ContestTableName));
         }},
        {"more than 1,000 rows changed at once",
         [](TableFollowers &t, const std::function<void()> &) {
             // Rows 100 to 1250 make 1151 new rows in one transaction, followed by an update of
             // rows 1 to 19.
             InsertRange(*t.Other, 100, 1250);
             t.Own->Exec(QStringLiteral("UPDATE %1 SET Received_Exchange='77' WHERE Sent_QSO_number<20").arg(ContestTableName));
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a new file with new connections, so one case's leftovers cannot
        // affect the next.
        TearDown();
        ASSERT_TRUE(QFile::remove(Path));
        SetUp();
        InsertRange(*Own, 1, 40);
        TCaches caches(*Own, Path);
        c.steps(*this, [&caches] { caches.Follow(); });
        const QStringList fresh = Fresh();
        // Entry "3:1:" means call S53A was answered from the snapshot while the exclusive lock was
        // held.
        EXPECT_TRUE(fresh.last().contains(QLatin1String("3:1:"))) << "answered by the snapshot";
        const QStringList shown = caches.Shown();
        // Compared one cache at a time, so a failure names the cache that differs.
        for (int n = 0; n < fresh.size(); ++n)
            EXPECT_EQ(shown[n], fresh[n]);
        // Once healed, they follow row by row again.
        const qint64 figureRows = caches.Figures.RowsRead();
        const qint64 multiplierRows = caches.Multipliers.RowsRead();
        const int searchReads = caches.Search.FullReads();
        Insert(*Own, 2000);
        Insert(*Other, 2001);
        EXPECT_EQ(caches.Shown(), Fresh());
        // With a working change log, each cache that counts rows reads just the two new ones, and
        // the search does no full read.
        if (HasChangeLog(*Own)) {
            EXPECT_EQ(caches.Figures.RowsRead(), figureRows + 2);
            EXPECT_EQ(caches.Multipliers.RowsRead(), multiplierRows + 2);
            EXPECT_EQ(caches.Search.FullReads(), searchReads);
        }
    }
}
