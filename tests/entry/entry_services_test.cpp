// The entry window's services: the 500 ms clock tick, the numbered table backups, the score
// label and band-score notice, and the dispatch of station-network frames.
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "core/fake_entry_view.h"
#include "entry/entry_services.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "test_support.h"
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using C = TEntryControl;

// ---------------------------------------------------------------- clock tick

class TFakeClockHost : public IClockTickHost {
public:
    // Each accessor is answered from a public field, so a test can change Options or Plain between
    // ticks and expect the next tick to follow the new value.
    TClockOptions ClockOptions() const override { return Options; }
    bool PlainEntry() const override { return Plain; }
    void ShowDateTime(const QString &date, const QString &time) override
    {
        Date = date;
        Time = time;
    }
    void RefreshTables() override { ++Refreshes; }
    // Counts the call before it may throw, so a failing attempt still shows in NumberUpdates; with
    // FailNumber set it throws an EDatabaseError, as a locked table would.
    void UpdateNextNumber() override
    {
        ++NumberUpdates;
        if (FailNumber)
            throw EDatabaseError(QStringLiteral("database is locked"), 5);
    }
    // A fixed number, which the clock window shows with a leading '#', as "#12".
    QString NextNumberText() const override { return QStringLiteral("12"); }
    void ShowClock(const QString &number, const QString &time) override
    {
        ClockNumber = number;
        ClockTime = time;
        ++ClockShows;
    }

    TClockOptions Options;
    bool Plain = true;
    bool FailNumber = false;
    QString Date, Time, ClockNumber, ClockTime;
    int Refreshes = 0;
    int NumberUpdates = 0;
    int ClockShows = 0;
};

// Drives a TEntryClock against the fake host with clocks the test owns, calling the tick handler
// directly instead of waiting for the 500 ms timer.
class EntryClockTest : public ::testing::Test {
protected:
    // Each tick reads the clocks before they advance, so the first tick sees the start times and n
    // ticks move both clocks by n × 500 ms.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            Clock.ClockTimerTimer();
            Utc = Utc.addMSecs(500);
            Local = Local.addMSecs(500);
        }
    }

    TFakeClockHost Host;
    // Two seconds before 14:00 UTC, with local time two hours ahead: ticks one to four show 13:59
    // and the fifth, at 14:00:00, shows 14:00. The contest times in the tests below are given in
    // local time.
    QDateTime Utc{QDate(2024, 5, 4), QTime(13, 59, 58), Qt::UTC};
    QDateTime Local{QDate(2024, 5, 4), QTime(15, 59, 58), Qt::LocalTime};
    // Declared after Host, Utc and Local so those exist when the clock is built; the lambdas
    // capture this and return the fixture's current values on every call.
    TEntryClock Clock{&Host, [this] { return Utc; }, [this] { return Local; }};
};

}

TEST_F(EntryClockTest, TicksKeepDateTimeAndNumberCurrentInPlainEntry)
{
    // The interval is set when the clock is built; the tests call the handler themselves.
    EXPECT_EQ(Clock.ClockTimer->interval(), 500);
    Ticks(1);
    EXPECT_EQ(Host.Date, QStringLiteral("04.05.2024"));
    // The entry line shows the UTC time, not the local 15:59, with the date as dd.MM.yyyy.
    EXPECT_EQ(Host.Time, QStringLiteral("13:59"));
    EXPECT_EQ(Host.NumberUpdates, 1);
    EXPECT_EQ(Host.ClockNumber, QStringLiteral("#12"));
    // The clock window shows the UTC time with seconds, beside the number.
    EXPECT_EQ(Host.ClockTime, QStringLiteral("13:59:58"));
    Ticks(4);
    EXPECT_EQ(Host.Time, QStringLiteral("14:00"));

    // Browsing or editing a stored contact: the entry line stays as it is, the clock window not.
    Host.Plain = false;
    // Cleared so the check below proves the browsing ticks wrote no date.
    Host.Date.clear();
    Ticks(10);
    EXPECT_TRUE(Host.Date.isEmpty());
    // Still 5 from the plain ticks: the next number is not updated while browsing.
    EXPECT_EQ(Host.NumberUpdates, 5);
    // RefreshTicks counts only the five plain ticks.
    EXPECT_EQ(Clock.RefreshTicks, 5);
    // The clock window is shown on every tick: 5 plain ones plus 10 browsing ones.
    EXPECT_EQ(Host.ClockShows, 15);

    // A locked table fails the number quietly; the next tick tries again.
    Host.Plain = true;
    Host.FailNumber = true;
    TScopedMessageCapture messages;
    Ticks(2);
    // Both failing ticks tried again, 5 + 2 = 7, and neither put up a message.
    EXPECT_EQ(Host.NumberUpdates, 7);
    EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(EntryClockTest, TablesRefreshEveryRefreshIntervalOfPlainEntryTicks)
{
    struct TCase {
        int interval;
        int ticks;
        int refreshes;
    };
    // The first refresh comes at tick interval + 1 and then every interval ticks: for 20 at ticks
    // 21 and 41, so 60 ticks give two; for 1 at ticks 2 to 5, giving four. Zero or a negative
    // interval never refreshes.
    const TCase cases[] = {{20, 20, 0}, {20, 21, 1}, {20, 41, 2}, {20, 60, 2}, {1, 5, 4}, {0, 100, 0}, {-3, 100, 0}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " x " << c.ticks);
        // A fresh host and clock per case, so no counts carry over between cases.
        TFakeClockHost host;
        host.Options.RefreshInterval = c.interval;
        TEntryClock clock(&host, [this] { return Utc; }, [this] { return Local; });
        for (int i = 0; i < c.ticks; ++i)
            clock.ClockTimerTimer();
        EXPECT_EQ(host.Refreshes, c.refreshes);
    }
    // Ticks while browsing do not count toward the refresh.
    Host.Options.RefreshInterval = 4;
    Host.Plain = false;
    Ticks(10);
    Host.Plain = true;
    Ticks(4);
    EXPECT_EQ(Host.Refreshes, 0);
    Ticks(1);
    EXPECT_EQ(Host.Refreshes, 1);
    // A shorter interval set while the counter is past it still refreshes at the next tick.
    Ticks(3);
    // Three ticks have passed since the refresh at the fifth plain tick, which is more than the
    // new interval of 2, so the next tick brings the second refresh.
    Host.Options.RefreshInterval = 2;
    Ticks(1);
    EXPECT_EQ(Host.Refreshes, 2);
}

TEST_F(EntryClockTest, AutomaticPublishingRunsEveryIntervalWithinTheContestAndOneDayAfter)
{
    // The start is 16:00 local and the local clock begins at 15:59:58, so the first four ticks
    // fall before it and leave PublishTicks at 0.
    Host.Options.Autopublish = true;
    Host.Options.PublishInterval = 10;
    Host.Options.ContestStart = QDateTime(QDate(2024, 5, 4), QTime(16, 0), Qt::LocalTime);
    Host.Options.ContestEnd = QDateTime(QDate(2024, 5, 5), QTime(16, 0), Qt::LocalTime);
    // Before the start: ticks do not count.
    Ticks(4);
    EXPECT_EQ(Clock.PublishTicks, 0);
    // From 16:00:00 on the ticks count. An interval of 10 takes 1200 ticks of 500 ms, that is ten
    // minutes, and the start comes on the tick after them, then again after every further 1200.
    Ticks(1200);
    EXPECT_EQ(Clock.PublishResults.Starts(), 0);
    Ticks(1);
    EXPECT_EQ(Clock.PublishResults.Starts(), 1);
    Ticks(1200);
    EXPECT_EQ(Clock.PublishResults.Starts(), 2);

    // Up to one day after the end, inclusive.
    Local = QDateTime(QDate(2024, 5, 6), QTime(16, 0), Qt::LocalTime);
    Clock.PublishTicks = 1200;
    Clock.ClockTimerTimer();
    EXPECT_EQ(Clock.PublishResults.Starts(), 3);
    Local = Local.addSecs(1);
    Clock.PublishTicks = 1200;
    Clock.ClockTimerTimer();
    EXPECT_EQ(Clock.PublishResults.Starts(), 3);
    // One second past the window the tick neither starts a publication nor advances the counter.
    EXPECT_EQ(Clock.PublishTicks, 1200);
}

TEST_F(EntryClockTest, APublicationStillRunningIsNotStartedAgain)
{
    Host.Options.Autopublish = true;
    Host.Options.PublishInterval = 1;
    Host.Options.ContestStart = Local.addDays(-1);
    Host.Options.ContestEnd = Local.addDays(1);
    std::function<void()> done;
    int works = 0;
    // Work keeps the finished callback instead of calling it, so the publication stays running
    // until the test calls done.
    Clock.PublishResults.Work = [&](const QStringList &, std::function<void()> finished) {
        ++works;
        done = std::move(finished);
    };
    // An interval of 1 is 120 ticks, so the first start comes on tick 121.
    Ticks(121);
    EXPECT_EQ(works, 1);
    EXPECT_TRUE(Clock.PublishResults.IsRunning());
    // 300 more ticks would make it due twice, but nothing starts while the first run is going.
    Ticks(300);
    EXPECT_EQ(works, 1);
    // It starts at the first tick after the last one finished.
    done();
    Ticks(1);
    EXPECT_EQ(works, 2);
}

TEST_F(EntryClockTest, FTPUploadRunsEveryIntervalWhenEnabled)
{
    // With the upload disabled the ticks do not count, so FTPUploadTicks stays 0 even though an
    // interval is set.
    Host.Options.FTPBackupUploadInterval = 30;
    Ticks(200);
    EXPECT_EQ(Clock.FTPUpload.Starts(), 0);
    EXPECT_EQ(Clock.FTPUploadTicks, 0);
    Host.Options.EnableFTPBackup = true;
    // Once enabled, an interval of 30 takes 60 ticks, thirty seconds: the first upload starts on
    // tick 61 and the next one 60 ticks later.
    Ticks(61);
    EXPECT_EQ(Clock.FTPUpload.Starts(), 1);
    Ticks(60);
    EXPECT_EQ(Clock.FTPUpload.Starts(), 2);
}

TEST(OperationTest, NeverStartsWhileRunningAndOutlivesItsObject)
{
    // Held outside the block so the finished callback can still be called after the operation is
    // destroyed.
    std::function<void()> done;
    {
        TOperation operation(QStringLiteral("FTPUpload"));
        EXPECT_TRUE(operation.Start());  // nothing to do yet
        EXPECT_FALSE(operation.IsRunning());
        QStringList arguments;
        operation.Work = [&](const QStringList &args, std::function<void()> finished) {
            arguments = args;
            done = std::move(finished);
        };
        // The first Start with Work set calls it with the arguments, and the operation stays
        // running until finished is called.
        EXPECT_TRUE(operation.Start({QStringLiteral("a")}));
        // Refused while running: Work is not called again, so arguments still hold "a".
        EXPECT_FALSE(operation.Start({QStringLiteral("b")}));
        EXPECT_EQ(arguments, QStringList{QStringLiteral("a")});
        // Two counted starts, the one without Work and the one that ran; the refused start is not
        // counted.
        EXPECT_EQ(operation.Starts(), 2);
        // Calling finished ends the run, so the next Start is taken.
        done();
        EXPECT_TRUE(operation.Start());
    }
    done();  // the transfer ends after the window is gone
}

// ---------------------------------------------------------------- table backup

namespace {

class TableBackupTest : public ::testing::Test {
protected:
    // Builds a contest folder holding the log table test.dat with one contact, S51A, and the
    // contest file test.vhf, plus an empty backup folder. Copies are named after the table, as
    // test_N.dat with a matching test_N.vhf.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("contest")));
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("backup")));
        ContestFolder = Dir.filePath(QStringLiteral("contest"));
        BackupFolder = Dir.filePath(QStringLiteral("backup"));
        TableFile = ContestFolder + QStringLiteral("/test.dat");
        CreateLogTable(TableFile);
        Db = OpenLogTable(TableFile);
        AddRow(QStringLiteral("S51A"), *Db);
        TIniFile contest(ContestFolder + QStringLiteral("/test.vhf"));
        contest.WriteString(QStringLiteral("Program"), QStringLiteral("Version"), QStringLiteral("Tropolog V1.0"));
    }

    static void AddRow(const QString &call, TDatabase &db)
    {
        // Sent_QSO_number is one above the table's highest, so rows added one at a time get 1, 2,
        // … and Calls lists them in the order they were added.
        db.Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call) VALUES"
                               " ('2024-05-04', '14:00', '144 MHz', (SELECT IFNULL(MAX(Sent_QSO_number),0)+1 FROM %1), '%2')")
                    .arg(ContestTableName, call));
    }

    static QStringList Calls(const QString &file)
    {
        TDatabase db;
        db.Open(file, false);
        TQuery query(db, QStringLiteral("SELECT Call FROM %1 ORDER BY Sent_QSO_number").arg(ContestTableName));
        QStringList calls;
        while (query.Next())
            calls << query.Text(0);
        return calls;
    }

    // Count more contacts, in one transaction.
    void AddRows(int Count)
    {
        // One transaction for the whole batch, so thousands of inserts commit once. The numbers
        // start at 1 whatever rows are already there.
        TTransaction transaction(*Db);
        TQuery insert(*Db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, Received_Exchange)"
                                          " VALUES ('2024-05-04', '15:00', '432 MHz', :N, :Call, 'JN76TA')")
                               .arg(ContestTableName));
        for (int i = 0; i < Count; ++i) {
            insert.BindInt(QStringLiteral("N"), i + 1);
            insert.BindText(QStringLiteral("Call"), QStringLiteral("S5%1X").arg(i));
            insert.Exec();
        }
        transaction.Commit();
    }

    // Every row of the contest table in the file, each as one text.
    static QStringList Rows(const QString &file)
    {
        TDatabase db;
        db.Open(file, false);
        TQuery query(db, QStringLiteral("SELECT rowid, Date, Time, Band, Sent_QSO_number, Call, Received_Exchange"
                                        " FROM %1 ORDER BY rowid")
                             .arg(ContestTableName));
        QStringList rows;
        while (query.Next())
            rows << RowText(query, 7);
        return rows;
    }

    // The timer's duty to its end; false when it started nothing.
    bool RunTimer()
    {
        // The spy exists before the timer call, so a finished signal from the backup is not
        // missed.
        QSignalSpy finished(&Backup, &TTableBackup::BackupFinished);
        Backup.TimerBackupTableTimer();
        // Nothing running right after the call means nothing was started.
        if (!Backup.IsRunning())
            return false;
        // Runs the event loop until the signal arrives, for up to 30 s, and gives false on
        // timeout.
        return QTest::qWaitFor([&] { return finished.count() > 0; }, 30000);
    }

    QTemporaryDir Dir;
    QString ContestFolder, BackupFolder, TableFile;
    std::unique_ptr<TDatabase> Db;
    // Declared last, so it is destroyed first, before Db, which its ContestTable callbacks return.
    TTableBackup Backup;
};

// The longest time between the ticks of a 10 ms timer: how long the event loop stood still.
class THeartbeat {
public:
    THeartbeat()
    {
        FClock.start();
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            // restart returns the gap since the previous tick, or since construction, and starts
            // timing the next one.
            FLongest = std::max(FLongest, FClock.restart());
            ++Ticks;
        });
        FTimer.start(10);
    }
    // Includes the gap still open, so a stall after the last tick counts too.
    qint64 Longest() const { return std::max(FLongest, FClock.elapsed()); }
    int Ticks = 0;

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLongest = 0;
};

}

TEST_F(TableBackupTest, NumbersSkipExistingCopiesAndOnlyGrow)
{
    // Empty files take the numbers 0 and 1, so the first backup has to move on to 2.
    for (const char *name : {"test_0.dat", "test_1.dat"}) {
        QFile file(BackupFolder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList states;
    // Called once per backup with the path of the copied contest file. Writing into that file
    // shows that the state lands in the copy beside the contest file's own settings.
    Backup.SaveContestState = [&](const QString &file) {
        states << QFileInfo(file).fileName();
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("Program"), QStringLiteral("ActiveBand"), QStringLiteral("144 MHz"));
    };
    EXPECT_EQ(Backup.Backup(*Db, BackupFolder), BackupFolder + QStringLiteral("/test_2.dat"));
    EXPECT_EQ(Backup.BackupNumber, 2);
    EXPECT_EQ(Calls(BackupFolder + QStringLiteral("/test_2.dat")), QStringList{QStringLiteral("S51A")});
    TIniFile copy(BackupFolder + QStringLiteral("/test_2.vhf"));
    // The copy keeps the contest file's Version and also holds the state the callback wrote.
    EXPECT_EQ(copy.ReadString(QStringLiteral("Program"), QStringLiteral("Version"), QString()), QStringLiteral("Tropolog V1.0"));
    EXPECT_EQ(copy.ReadString(QStringLiteral("Program"), QStringLiteral("ActiveBand"), QString()), QStringLiteral("144 MHz"));

    AddRow(QStringLiteral("S52B"), *Db);
    // A trailing separator on the folder gives the same file names, and the number grows to 3.
    EXPECT_EQ(Backup.Backup(*Db, BackupFolder + QLatin1Char('/')), BackupFolder + QStringLiteral("/test_3.dat"));
    EXPECT_EQ(Calls(BackupFolder + QStringLiteral("/test_3.dat")), (QStringList{QStringLiteral("S51A"), QStringLiteral("S52B")}));
    EXPECT_TRUE(QFileInfo::exists(BackupFolder + QStringLiteral("/test_3.vhf")));
    EXPECT_EQ(states, (QStringList{QStringLiteral("test_2.vhf"), QStringLiteral("test_3.vhf")}));
    // Old backups stay.
    EXPECT_EQ(Calls(BackupFolder + QStringLiteral("/test_2.dat")), QStringList{QStringLiteral("S51A")});
}

TEST_F(TableBackupTest, ACopyWhileAnotherStationWritesHoldsOnlyCommittedContacts)
{
    TDatabase other;
    other.Open(TableFile, false);
    // Another connection holds an open write transaction with a row not yet committed.
    TTransaction writing(other);
    AddRow(QStringLiteral("UNCOMMITTED"), other);
    // No copies exist yet, so this one is number 0.
    ASSERT_FALSE(Backup.Backup(*Db, BackupFolder).isEmpty());
    EXPECT_EQ(Calls(BackupFolder + QStringLiteral("/test_0.dat")), QStringList{QStringLiteral("S51A")});
}

TEST_F(TableBackupTest, SkipsTheContestsOwnFolderByAnyNameAndMissingFiles)
{
    // A link to the contest folder, to check that the folder is recognised through it as well.
    ASSERT_TRUE(QFile::link(ContestFolder, Dir.filePath(QStringLiteral("link"))));
    struct TCase {
        const char *name;
        QString folder;
    };
    const TCase cases[] = {
        {"the contest folder", ContestFolder},
        {"with a trailing separator", ContestFolder + QLatin1Char('/')},
        {"through ..", BackupFolder + QStringLiteral("/../contest")},
        {"through a link", Dir.filePath(QStringLiteral("link"))},
        {"a folder that does not exist", Dir.filePath(QStringLiteral("missing"))},
        {"the designed default", QStringLiteral("C:\\")},
        {"none", QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each of these folders is refused with an empty result.
        EXPECT_TRUE(Backup.Backup(*Db, c.folder).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(ContestFolder + QStringLiteral("/test_0.dat")));
    // Refused backups take no number.
    EXPECT_EQ(Backup.BackupNumber, 0);

    // The table file gone from disk.
    ASSERT_TRUE(QFile::rename(TableFile, TableFile + QStringLiteral(".moved")));
    // Db is still open, yet the backup returns empty once the file is no longer at its path.
    EXPECT_TRUE(Backup.Backup(*Db, BackupFolder).isEmpty());
}

TEST_F(TableBackupTest, TheTimerBacksUpTheOpenContestAndShowsAFailure)
{
    // A 10 s setting gives a 30 s interval while 90 s is kept as given; switching backups off
    // stops the timer but still sets the interval.
    Backup.ApplyOptions(true, 10);
    EXPECT_EQ(Backup.TimerBackupTable->interval(), 30000);
    EXPECT_TRUE(Backup.TimerBackupTable->isActive());
    Backup.ApplyOptions(false, 90);
    EXPECT_EQ(Backup.TimerBackupTable->interval(), 90000);
    EXPECT_FALSE(Backup.TimerBackupTable->isActive());

    // The timer asks these callbacks for the table and the folder each time it runs.
    Backup.ContestTable = [this] { return Db.get(); };
    Backup.BackupDirectory = [this] { return BackupFolder; };
    ASSERT_TRUE(RunTimer());
    EXPECT_TRUE(QFileInfo::exists(BackupFolder + QStringLiteral("/test_0.dat")));

    // A contest file that cannot be copied (a folder in the way of the copy's name).
    ASSERT_TRUE(QDir(BackupFolder).mkdir(QStringLiteral("test_1.vhf")));
    TScopedMessageCapture messages;
    ASSERT_TRUE(RunTimer());
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].contains(QStringLiteral("test_1.vhf")));

    // A table copy that cannot be written names the copy and the reason, not the table.
    ASSERT_TRUE(QDir(BackupFolder).mkdir(QStringLiteral("test_2.dat.tmp")));
    ASSERT_TRUE(QDir(BackupFolder).mkdir(QStringLiteral("test_2.dat.tmp-journal")));
    ASSERT_TRUE(RunTimer());
    ASSERT_EQ(messages.Texts().size(), 2);
    EXPECT_TRUE(messages.Texts()[1].startsWith(QStringLiteral("The backup %1 could not be written: ")
                                                    .arg(QDir::toNativeSeparators(BackupFolder + QStringLiteral("/test_2.dat")))))
        << messages.Texts()[1].toStdString();
    EXPECT_FALSE(messages.Texts()[1].contains(QStringLiteral("contest table"))) << messages.Texts()[1].toStdString();

    // Without an open table the timer starts nothing and shows nothing.
    Backup.ContestTable = [] { return nullptr; };
    EXPECT_FALSE(RunTimer());
    EXPECT_EQ(messages.Texts().size(), 2);
}

// The timer's backup runs beside the GUI thread: another station holds the table's lock when it
// starts, and the event loop goes on (a 10 ms heartbeat) until that station lets go and the copy of
// 20,000 contacts is done. A second start meanwhile starts nothing.
TEST_F(TableBackupTest, TheTimersBackupOfALargeTableLeavesTheGuiThreadFree)
{
    // AddRows numbers the new contacts 1 to 20000, beside the S51A row.
    AddRows(20000);
    Backup.ContestTable = [this] { return Db.get(); };
    Backup.BackupDirectory = [this] { return BackupFolder; };
    TDatabase other;
    other.Open(TableFile, false);
    // BEGIN EXCLUSIVE on a second connection keeps the backup from reading until the ROLLBACK
    // below.
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));

    QSignalSpy finished(&Backup, &TTableBackup::BackupFinished);
    THeartbeat heartbeat;
    Backup.TimerBackupTableTimer();
    EXPECT_TRUE(Backup.IsRunning());
    // Five heartbeats while the backup waits show that the event loop is running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heartbeat.Ticks >= 5; }, 20000));
    // A second timer run while the first is still busy; the single finished signal below shows
    // that it started nothing.
    Backup.TimerBackupTableTimer();
    other.Exec(QStringLiteral("ROLLBACK"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 30000));
    // A copy on the GUI thread stalls it for well over a second; the bound leaves room for a
    // machine busy with other work.
    EXPECT_LT(heartbeat.Longest(), 500);

    ASSERT_EQ(finished.count(), 1);
    // On success the signal carries the copy's path and an empty error text.
    EXPECT_EQ(finished[0][0].toString(), BackupFolder + QStringLiteral("/test_0.dat"));
    EXPECT_EQ(finished[0][1].toString(), QString());
    EXPECT_FALSE(Backup.IsRunning());
    // Only the finished pair is left, with no other files beside it.
    EXPECT_EQ(QDir(BackupFolder).entryList(QDir::Files), (QStringList{QStringLiteral("test_0.dat"), QStringLiteral("test_0.vhf")}));
    EXPECT_EQ(Rows(BackupFolder + QStringLiteral("/test_0.dat")), Rows(TableFile));
}

// The contest closes while its backup waits for another station's lock: the thread is stopped
// and joined, nothing of the unfinished copy stays, the last good backup does, and no result
// comes afterwards.
TEST_F(TableBackupTest, ACancelledBackupLeavesTheLastGoodOneAndNoResult)
{
    Backup.ContestTable = [this] { return Db.get(); };
    Backup.BackupDirectory = [this] { return BackupFolder; };
    // A first good backup, test_0, to compare against after the cancel.
    ASSERT_TRUE(RunTimer());
    const QStringList good = Rows(BackupFolder + QStringLiteral("/test_0.dat"));
    AddRows(2000);
    TDatabase other;
    other.Open(TableFile, false);
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));

    QSignalSpy finished(&Backup, &TTableBackup::BackupFinished);
    TScopedMessageCapture messages;
    Backup.TimerBackupTableTimer();
    ASSERT_TRUE(Backup.IsRunning());
    Backup.Cancel();
    // IsRunning is already false as soon as Cancel returns.
    EXPECT_FALSE(Backup.IsRunning());
    other.Exec(QStringLiteral("ROLLBACK"));
    // A late signal queued to the GUI thread would be delivered here.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(messages.Texts().isEmpty());
    EXPECT_EQ(QDir(BackupFolder).entryList(QDir::Files), (QStringList{QStringLiteral("test_0.dat"), QStringLiteral("test_0.vhf")}));
    EXPECT_EQ(Rows(BackupFolder + QStringLiteral("/test_0.dat")), good);

    // The next one takes the number the cancelled one had.
    ASSERT_TRUE(RunTimer());
    // The new copy takes number 1 and matches the table, including the 2000 added rows.
    EXPECT_EQ(Rows(BackupFolder + QStringLiteral("/test_1.dat")), Rows(TableFile));
}

// ---------------------------------------------------------------- score line and notices

namespace {

class ScoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        FileName = Dir.filePath(QStringLiteral("Contest.dat"));
        CreateLogTable(FileName);
        Db = OpenLogTable(FileName);
        // A contest log of kind ckReg1Test over the fresh table, with its own locator set to
        // JN76TA.
        Log = CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
        Log->OwnWWL = QStringLiteral("JN76TA");
        Log->AttachControls(&View);
        // Every log change reaches the score info, which updates Label through ShowScore.
        Log->OnChange = [this](TCustomLog *sender) { Score.OnLogChange(sender); };
        View.Set(C::Date, QStringLiteral("04.05.2024"));
        View.Set(C::Time, QStringLiteral("14:05"));
        View.Set(C::Band, QStringLiteral("144 MHz"));
        View.Set(C::Mode, QStringLiteral("SSB"));
        Log->ClearEntry();
        Score.ShowScore = [this](const QString &text) { Label = text; };
        // Records the first argument and finishes at once, so the operation never stays running
        // and every send is seen.
        Score.SendBandScore.Work = [this](const QStringList &arguments, std::function<void()> done) {
            Sent << arguments.value(0);
            done();
        };
    }

    void Enter(const QString &call, const QString &wwl)
    {
        View.Set(C::Call, call);
        View.Set(C::Received_WWL, wwl);
        // A received number is filled in as well; SaveEntry has to succeed for the test to go on.
        View.Set(C::Received_QSO_number, QStringLiteral("001"));
        ASSERT_TRUE(Log->SaveEntry());
    }

    QTemporaryDir Dir;
    QString FileName;
    std::unique_ptr<TDatabase> Db;
    TFakeEntryView View;
    std::unique_ptr<TCustomLog> Log;
    TScoreInfo Score;
    QString Label;
    QStringList Sent;
};

}

TEST_F(ScoreTest, TheScoreLineFollowsEveryChangeAndOtherStationsAtTheNextRefresh)
{
    // Without a log there is nothing to show, and the call returns false.
    EXPECT_FALSE(Score.RefreshScoreInfo(nullptr));
    ASSERT_TRUE(Score.RefreshScoreInfo(Log.get()));
    EXPECT_EQ(Label, QStringLiteral("0 QSO's"));
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));
    EXPECT_EQ(Label, Log->ScoreLine());
    EXPECT_TRUE(Label.startsWith(QStringLiteral("QSO's: 1 ")));
    // An unclaimed contact no longer counts, so the label goes back to the empty form.
    Log->UnclaimQSO(QStringLiteral("144 MHz"), 1);
    EXPECT_EQ(Label, QStringLiteral("0 QSO's"));
    Log->ClaimQSO(QStringLiteral("144 MHz"), 1);
    EXPECT_TRUE(Label.startsWith(QStringLiteral("QSO's: 1 ")));

    // Another station stores a contact: seen at the next refresh.
    TDatabase other;
    other.Open(FileName, false);
    // Inserted on a separate connection, so the log gets no change notice and the label stays as
    // it was until RefreshScoreInfo reads the table again.
    other.Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, QSO_points, QSO_distance)"
                              " VALUES ('2024-05-04', '14:10', '144 MHz', 2, 'S52B', 300, 300)")
                   .arg(ContestTableName));
    EXPECT_TRUE(Label.startsWith(QStringLiteral("QSO's: 1 ")));
    ASSERT_TRUE(Score.RefreshScoreInfo(Log.get()));
    EXPECT_TRUE(Label.startsWith(QStringLiteral("QSO's: 2 ")));

    // The multiplier window, while open, is given the table's path.
    QString table;
    Score.SetMultiplierTable = [&](const QString &path) { table = path; };
    Score.RefreshScoreInfo(Log.get());
    // Compared as canonical paths, since the two may be spelled differently.
    EXPECT_EQ(QFileInfo(table).canonicalFilePath(), QFileInfo(FileName).canonicalFilePath());
}

TEST_F(ScoreTest, TheBandScoreGoesToOtherStationsOnlyWhileTheChatWindowIsOpen)
{
    // Closed at first, so the first contact sends nothing.
    bool chat = false;
    Score.ChatWindowOpen = [&] { return chat; };
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));
    EXPECT_TRUE(Sent.isEmpty());
    chat = true;
    Enter(QStringLiteral("S52B"), QStringLiteral("JO60AA"));
    ASSERT_EQ(Sent.size(), 1);
    const TODX odx = Log->BandODX(QStringLiteral("144 MHz"));
    // The frame tags 144 MHz as band 3. The sums and the ODX are taken from the log itself, so the
    // test fixes the layout and the count of two contacts.
    EXPECT_EQ(Sent[0], QStringLiteral("<band>3</band><qsosumqrb>%1</qsosumqrb><qsopoints>%2</qsopoints><qsos>2</qsos>"
                                      "<validqsos>2</validqsos><odxcall>%3</odxcall><odxwwl>%4</odxwwl><odxqrb>%5</odxqrb>")
                           .arg(Log->BandSumQRB(QStringLiteral("144 MHz")))
                           .arg(Log->BandSumPoints(QStringLiteral("144 MHz")))
                           .arg(odx.Call, odx.WWL)
                           .arg(odx.QRB));
    // The ODX is the second contact, S52B.
    EXPECT_EQ(odx.Call, QStringLiteral("S52B"));
}

// ---------------------------------------------------------------- station network

namespace {

class TFakeNetworkTarget : public INetworkMessageTarget {
public:
    // Band 3 is the own band that SCR frames are matched against.
    int CurrentBandIndex() const override { return Band; }
    void RefreshScoreInfo() override { Calls << QStringLiteral("score"); }
    void ShowFrequency(const QString &payload) override { Calls << QStringLiteral("frq:") + payload; }
    // The source number is recorded with the text; every frame here gives 1.
    void ReceiveClusterData(int source, const QString &text) override
    {
        Calls << QStringLiteral("dxc%1:").arg(source) + text;
    }
    void ExecuteRemoteCommand(int source, const QString &command) override
    {
        Calls << QStringLiteral("cmd%1:").arg(source) + command;
    }

    int Band = 3;
    QStringList Calls;
};

}

TEST(NetworkMessageTest, FramesAreToldApartByTheTagAfterTLG)
{
    struct TCase {
        const char *name;
        const char *frame;
        QStringList calls;
    };
    // Only a frame that opens with <TLG> and has a tag right after it is acted on. SCR counts only
    // for the own band, FRQ passes its inner payload, and DXC and DXCCMD pass source 1 with their
    // inner text taken as is, even when it holds other tags. CALLINLOG, unknown tags and plain
    // chat text give no call.
    const TCase cases[] = {
        {"score of the own band", "<TLG><SCR><band>3</band><qsos>5</qsos></SCR></TLG>", {"score"}},
        {"score of another band", "<TLG><SCR><band>4</band></SCR></TLG>", {}},
        {"score without a band", "<TLG><SCR><qsos>5</qsos></SCR></TLG>", {}},
        {"frequency", "<TLG><FRQ><band>3</band><id>PC1</id><frequency>144300000</frequency></FRQ></TLG>",
         {"frq:<band>3</band><id>PC1</id><frequency>144300000</frequency>"}},
        {"cluster line", "<TLG><DXC>DX de S51A: 144300.0 OK1ABC</DXC></TLG>", {"dxc1:DX de S51A: 144300.0 OK1ABC"}},
        {"cluster line holding a score tag",
         "<TLG><DXC>DX de S51A: 144300.0 OK1ABC <SCR><band>3</band> test</DXC></TLG>",
         {"dxc1:DX de S51A: 144300.0 OK1ABC <SCR><band>3</band> test"}},
        {"cluster line holding a command tag", "<TLG><DXC>see <DXCCMD>SH/DX</DXCCMD></DXC></TLG>",
         {"dxc1:see <DXCCMD>SH/DX</DXCCMD>"}},
        {"cluster command", "<TLG><DXCCMD>SH/DX 144</DXCCMD></TLG>", {"cmd1:SH/DX 144"}},
        {"call in log", "<TLG><CALLINLOG>S51A</CALLINLOG></TLG>", {}},
        {"unknown tag", "<TLG><XYZ>1</XYZ></TLG>", {}},
        {"plain text", "<12:00>S51A: hello <SCR>", {}},
        {"text before the tag", "<TLG>x<SCR><band>3</band></SCR></TLG>", {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TFakeNetworkTarget target;
        OnNetworkMessage(QString::fromLatin1(c.frame), target);
        EXPECT_EQ(target.Calls, c.calls);
    }
}
