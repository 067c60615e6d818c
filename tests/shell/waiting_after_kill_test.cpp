// Contacts Entered while another station held the contest table, and then the program killed:
// the restarted program stores each of them exactly once when it opens the contest again.
#include "core/custom_log.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "core/contest_table.h"
#include "program_fixture.h"
#include "program_keys.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace {

const char ChildVariable[] = "TROPOLOG_WAITING_PROGRAM_HOME";
const QStringList Calls = {QStringLiteral("S51AA"), QStringLiteral("S52BB"), QStringLiteral("S53CC")};

class WaitingAfterKill : public TProgramTest {};

}

// The program as the parent test runs it: File > New, three contacts Entered while another
// connection holds the table, then it waits to be killed.
TEST(WaitingProgramChild, EntersThreeContactsUnderALockAndWaits)
{
    const QString home = qEnvironmentVariable(ChildVariable);
    if (home.isEmpty())
        GTEST_SKIP() << "runs only as the child of WaitingAfterKill.EachWaitingContactIsStoredOnceAfterTheRestart";
    qputenv("TROPOLOG_HOME", QFile::encodeName(home));
    Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(14, 5), Qt::UTC));
    TScopedMessageCapture messages;
    StartProgram(true);
    const QString contest = QDir(home).filePath(QStringLiteral("contests/Waiting.vhf"));
    ASSERT_TRUE(NewContestWith(contest, {.Name = QStringLiteral("Waiting"), .Bands = {3}}));
    std::unique_ptr<TDatabase> other = OpenLogTable(LogForm->Log->Database()->Path());
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    for (int n = 0; n < Calls.size(); ++n) {
        ASSERT_NO_FATAL_FAILURE(EnterContact(Calls[n], QString::number(n + 1), QStringLiteral("JN65AB")));
        ASSERT_EQ(LogForm->WaitingContacts(), n + 1);
    }
    if (write(STDOUT_FILENO, "WAITING\n", 8) != 8)
        return;
    for (;;)
        QTest::qWait(1000);
}

TEST_F(WaitingAfterKill, EachWaitingContactIsStoredOnceAfterTheRestart)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("contests")));
    ASSERT_NO_FATAL_FAILURE(
        KillChildAfter(ChildVariable, Dir.path(), QStringLiteral("WaitingProgramChild.*"), QByteArrayLiteral("WAITING\n")));

    const QString table = Dir.filePath(QStringLiteral("contests/Waiting.dat"));
    {
        std::unique_ptr<TDatabase> db = OpenLogTable(table);
        TQuery count(*db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
        ASSERT_TRUE(count.Next());
        ASSERT_EQ(count.Int(0), 0) << "the killed program stored a contact under the lock";
    }

    TScopedMessageCapture messages;
    StartProgram();
    ASSERT_TRUE(MainWindow->ContestOpen);
    ASSERT_TRUE(QTest::qWaitFor([] { return LogForm->WaitingContacts() == 0; }, 20000));
    std::unique_ptr<TDatabase> db = OpenLogTable(table);
    TQuery rows(*db, QStringLiteral("SELECT Call, Sent_QSO_number, Received_QSO_number FROM %1 ORDER BY Sent_QSO_number")
                         .arg(ContestTableName));
    QStringList stored;
    while (rows.Next())
        stored << QStringLiteral("%1 %2 %3").arg(rows.Text(0)).arg(rows.Int(1)).arg(rows.Text(2));
    EXPECT_EQ(stored, (QStringList{QStringLiteral("S51AA 1 1"), QStringLiteral("S52BB 2 2"), QStringLiteral("S53CC 3 3")}));
    // Nothing waits any more: the file is gone, and the line goes on after the three.
    EXPECT_FALSE(QFileInfo::exists(LogForm->WaitingFile()));
    EXPECT_EQ(LogForm->Sent_QSO_number->text(), QStringLiteral("4"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
