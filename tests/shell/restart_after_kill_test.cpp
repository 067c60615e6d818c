// A program killed after File > New (or Open, or Save As) starts again on that contest: the
// main INI file names it and the recent list holds it before the program ends. File > Open
// starts in the contest's folder.
#include "core/database_form.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include "test_support.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const char ChildVariable[] = "TROPOLOG_KILLED_PROGRAM_HOME";

// File > New with the contest data dialog filled in and closed.
bool NewContest(const QString &File)
{
    return NewContestWith(File, {.Name = QStringLiteral("Killed"), .Bands = {3}});
}

class ProgramFolder : public TProgramTest {};

}

// The program as the parent test runs it: File > New, then it waits to be killed.
TEST(KilledProgramChild, CreatesAContestAndWaits)
{
    const QString home = qEnvironmentVariable(ChildVariable);
    if (home.isEmpty())
        GTEST_SKIP() << "runs only as the child of ProgramFolder.AKilledProgramReopensTheContestItCreated";
    qputenv("TROPOLOG_HOME", QFile::encodeName(home));
    Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(14, 5), Qt::UTC));
    TScopedMessageCapture messages;
    StartProgram();
    ASSERT_TRUE(NewContest(QDir(home).filePath(QStringLiteral("contests/Killed.vhf"))));
    if (write(STDOUT_FILENO, "CREATED\n", 8) != 8)
        return;
    for (;;)
        QTest::qWait(1000);
}

TEST_F(ProgramFolder, AKilledProgramReopensTheContestItCreated)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("contests")));
    ASSERT_NO_FATAL_FAILURE(
        KillChildAfter(ChildVariable, Dir.path(), QStringLiteral("KilledProgramChild.*"), QByteArrayLiteral("CREATED\n")));

    const QString contest = Dir.filePath(QStringLiteral("contests/Killed.vhf"));
    TScopedMessageCapture messages;
    StartProgram();
    EXPECT_TRUE(MainWindow->ContestOpen);
    ASSERT_TRUE(MainWindow->ContestIni);
    EXPECT_EQ(MainWindow->ContestIni->FileName(), contest);
    EXPECT_EQ(MainWindow->RecentList.Files, QStringList{contest});
    EXPECT_TRUE(MainWindow->RecentItems[0]->isVisible());

    // File > Open starts in that contest's folder.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        shown = MainWindow->OpenDlg->directory().absolutePath();
        MainWindow->OpenDlg->reject();
    });
    MainWindow->MenuItemFileOpenClick();
    EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(Dir.filePath(QStringLiteral("contests"))).canonicalFilePath());
}

// File > Open starts in the folder of the contest just created; without a contest in the
// program folder, as File > New does.
TEST_F(ProgramFolder, FileOpenStartsInTheContestsFolder)
{
    TScopedMessageCapture messages;
    StartProgram();
    QString shown;
    auto look = [&shown] {
        QTimer::singleShot(0, [&shown] {
            shown = MainWindow->OpenDlg->directory().absolutePath();
            MainWindow->OpenDlg->reject();
        });
        MainWindow->MenuItemFileOpenClick();
        return QFileInfo(shown).canonicalFilePath();
    };
    EXPECT_EQ(look(), QFileInfo(Dir.path()).canonicalFilePath());

    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("contests")));
    ASSERT_TRUE(NewContest(Dir.filePath(QStringLiteral("contests/May.vhf"))));
    EXPECT_EQ(look(), QFileInfo(Dir.filePath(QStringLiteral("contests"))).canonicalFilePath());
}
