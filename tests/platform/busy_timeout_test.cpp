// The wait for another connection's lock: reads made while typing wait only a moment and then
// report the lock as busy; the full wait comes back afterwards, also after nesting; a deadline
// bounds the waits of several statements together.
#include "platform/database.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A database with one table; other connections open the same file to hold its lock.
class BusyTimeout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Db.Open(LockFile(), true);
        Db.Exec(QStringLiteral("CREATE TABLE Log (Call TEXT)"));
    }
    QString LockFile() const { return Dir.filePath(QStringLiteral("lock.dat")); }
    // A read while another connection holds the lock: it must report the lock as busy.
    // Returns the milliseconds it took.
    qint64 BusyRead()
    {
        QElapsedTimer timer;
        timer.start();
        try {
            TQuery read(Db, QStringLiteral("SELECT COUNT(*) FROM Log"));
            read.Next();
            ADD_FAILURE() << "a read under another connection's exclusive lock went through";
        } catch (const EDatabaseError &error) {
            EXPECT_TRUE(error.IsBusy()) << error.Message().toStdString();
        }
        return timer.elapsed();
    }

    QTemporaryDir Dir;
    TDatabase Db;
};

TEST_F(BusyTimeout, AShortWaitLastsWhileItsGuardLivesAndReportsALockAsBusy)
{
    EXPECT_EQ(Db.BusyTimeout(), TDatabase::BusyTimeoutMs);
    {
        TBusyTimeout outer(&Db, TDatabase::TypingBusyTimeoutMs);
        EXPECT_EQ(Db.BusyTimeout(), TDatabase::TypingBusyTimeoutMs);
        {
            TBusyTimeout inner(&Db, 50);
            EXPECT_EQ(Db.BusyTimeout(), 50);
        }
        EXPECT_EQ(Db.BusyTimeout(), TDatabase::TypingBusyTimeoutMs);

        TDatabase other;
        other.Open(LockFile(), false);
        other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        BusyRead();
        other.Exec(QStringLiteral("COMMIT"));
    }
    EXPECT_EQ(Db.BusyTimeout(), TDatabase::BusyTimeoutMs);
    TBusyTimeout none(nullptr, 1);  // no database: nothing to do
}

// A save reads and writes several times; while another connection holds the lock the first
// statement waits until the deadline and the rest give up at once, so the save waits once.
TEST_F(BusyTimeout, ADeadlineEndsEveryWaitSoSeveralStatementsWaitOnceInAll)
{
    TDatabase other;
    other.Open(LockFile(), false);
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        TBusyDeadline save(&Db, QDeadlineTimer(TDatabase::BusyTimeoutMs));
        QElapsedTimer timer;
        timer.start();
        EXPECT_GE(BusyRead(), TDatabase::BusyTimeoutMs - 50);
        {
            // A later deadline inside does not lengthen the wait.
            TBusyDeadline later(&Db, QDeadlineTimer(10 * TDatabase::BusyTimeoutMs));
            BusyRead();
        }
        BusyRead();
        // Three statements without the deadline would wait three times as long.
        EXPECT_LT(timer.elapsed(), TDatabase::BusyTimeoutMs + 500);
    }
    EXPECT_TRUE(Db.BusyDeadline().isForever());
    {
        TQuery pragma(Db, QStringLiteral("PRAGMA busy_timeout"));
        ASSERT_TRUE(pragma.Next());
        EXPECT_EQ(pragma.Int(0), TDatabase::BusyTimeoutMs);
    }
    {
        // An earlier deadline inside a later one ends the wait sooner.
        TBusyDeadline later(&Db, QDeadlineTimer(10 * TDatabase::BusyTimeoutMs));
        TBusyDeadline sooner(&Db, QDeadlineTimer(300));
        const qint64 waited = BusyRead();
        EXPECT_GE(waited, 250);
        EXPECT_LT(waited, TDatabase::BusyTimeoutMs);
    }
    // Without a deadline every statement waits its own busy timeout again.
    TBusyTimeout shortWait(&Db, 300);
    EXPECT_GE(BusyRead(), 250);
    EXPECT_GE(BusyRead(), 250);
    other.Exec(QStringLiteral("COMMIT"));
    TQuery read(Db, QStringLiteral("SELECT COUNT(*) FROM Log"));
    EXPECT_TRUE(read.Next());
    TBusyDeadline none(nullptr, QDeadlineTimer(1));  // no database: nothing to do
}
