// Names the program opens at its start that are pipes instead of files: the settings, the
// contest the settings name as the last one opened, its table, the beacon list. Each is refused
// with a word naming it and the program starts; nothing waits on a pipe (the guard lets a waiting
// open go after its deadline, and the test then fails instead of hanging), and every pipe is
// still there afterwards.
#include "fakes/fifo_guard.h"
#include "entry/log_form.h"
#include "platform/messages.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include "test_support.h"
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using PipesAtStartTest = TProgramTest;

bool IsPipe(const QString &name)
{
    struct stat info;
    return ::stat(QFile::encodeName(name).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// The messages and the notices of the status line (where they wait while a contest is open)
// that name the text.
QStringList Naming(const TScopedMessageCapture &messages, const QString &text)
{
    QStringList told = messages.Texts();
    if (LogForm)
        for (const QString &notice : LogForm->PastNotices())
            told << notice.section(QStringLiteral("  "), 1);
    QStringList found;
    for (const QString &message : told)
        if (message.contains(text))
            found << message;
    return found;
}

}

TEST_F(PipesAtStartTest, PipesInPlaceOfFilesAreRefusedAndTheProgramStarts)
{
    // The contest the settings name, with a table, made by the program itself.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const QString contest = File(QStringLiteral("May.vhf"));
    ASSERT_TRUE(NewContestWith(contest, {.Name = QStringLiteral("May")}));
    StopProgram();
    const QByteArray settings = ReadBytes(MainIni());
    ASSERT_EQ(IniKey(MainIni(), QStringLiteral("Main"), QStringLiteral("LastOpened")), contest);
    const QByteArray contestBytes = ReadBytes(contest);
    const QString table = File(QStringLiteral("May.dat"));
    const QByteArray tableBytes = ReadBytes(table);
    const QString pipe = QStringLiteral("it is a pipe, not a file.");
    struct Case {
        QString name;
        QString told; // the whole message that names the pipe
    } cases[] = {
        {MainIni(), QStringLiteral("Cannot open %1: %2 The program starts with its default settings and leaves the file "
                                   "as it is; settings changed in this run are not kept.")
                        .arg(MainIni(), pipe)},
        {contest, QStringLiteral("Cannot open %1: %2 The contest was not opened.").arg(contest, pipe)},
        {table, QStringLiteral("Cannot open %1: %2").arg(table, pipe)},
        {File(QStringLiteral("BeaconList.csv")), QStringLiteral("Cannot open %1: %2").arg(File(QStringLiteral("BeaconList.csv")), pipe)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        WriteBytes(MainIni(), settings);
        WriteBytes(contest, contestBytes);
        WriteBytes(table, tableBytes);
        TFifoGuard guard(std::chrono::seconds(60));
        ASSERT_TRUE(guard.Make(c.name));
        TScopedMessageCapture messages;
        guard.Start();
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        EXPECT_EQ(Naming(messages, c.name), QStringList(c.told));
        EXPECT_TRUE(MainWindow->isVisible());
        StopProgram();
        guard.Stop();
        EXPECT_FALSE(guard.Fired()) << "the start waited on the pipe";
        EXPECT_TRUE(IsPipe(c.name));
        QFile::remove(c.name);
    }
}
