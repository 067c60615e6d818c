// The wait for another connection's lock: reads made while typing wait only a moment and then
// report the lock as busy; the full wait comes back afterwards, also after nesting.
#include "platform/database.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BusyTimeout, AShortWaitLastsWhileItsGuardLivesAndReportsALockAsBusy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDatabase db;
    db.Open(dir.filePath(QStringLiteral("lock.dat")), true);
    db.Exec(QStringLiteral("CREATE TABLE Log (Call TEXT)"));
    EXPECT_EQ(db.BusyTimeout(), TDatabase::BusyTimeoutMs);
    {
        TBusyTimeout outer(&db, TDatabase::TypingBusyTimeoutMs);
        EXPECT_EQ(db.BusyTimeout(), TDatabase::TypingBusyTimeoutMs);
        {
            TBusyTimeout inner(&db, 50);
            EXPECT_EQ(db.BusyTimeout(), 50);
        }
        EXPECT_EQ(db.BusyTimeout(), TDatabase::TypingBusyTimeoutMs);

        TDatabase other;
        other.Open(dir.filePath(QStringLiteral("lock.dat")), false);
        other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        try {
            TQuery read(db, QStringLiteral("SELECT COUNT(*) FROM Log"));
            read.Next();
            ADD_FAILURE() << "a read under another connection's exclusive lock went through";
        } catch (const EDatabaseError &error) {
            EXPECT_TRUE(error.IsBusy()) << error.Message().toStdString();
        }
        other.Exec(QStringLiteral("COMMIT"));
    }
    EXPECT_EQ(db.BusyTimeout(), TDatabase::BusyTimeoutMs);
    TBusyTimeout none(nullptr, 1);  // no database: nothing to do
}
