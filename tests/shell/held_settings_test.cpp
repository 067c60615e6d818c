// INI files the program cannot use as it goes: another program holding a file's lock through the
// exit, and files far larger than any INI. Each is told, naming the file, and no file is changed
// by a refusal.
#include "platform/file_lock.h"
#include "platform/messages.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include "test_support.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QStringList Naming(const TScopedMessageCapture &messages, const QString &text)
{
    QStringList found;
    for (const QString &message : messages.Texts())
        if (message.contains(text))
            found << message;
    return found;
}

using HeldSettingsTest = TProgramTest;

}

// Another program holds the settings' lock through the exit: the exit's writes are kept, tried
// once more at the last and told as lost, and the file keeps its bytes. Let go before the last
// try, everything the exit wrote is in the file.
TEST_F(HeldSettingsTest, SettingsHeldThroughTheExitAreToldAndWrittenOnceLetGo)
{
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go before the end" : "held to the end");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        const QString contest = File(QStringLiteral("May%1.vhf").arg(letGo));
        ASSERT_TRUE(NewContestWith(contest, {.Name = QStringLiteral("May")}));
        const QByteArray before = ReadBytes(MainIni());
        TScopedMessageCapture messages;
        // A lock of another open file description blocks the program as another process's would.
        TFileLock other;
        ASSERT_TRUE(other.Lock(MainIni(), 0, nullptr));
        MainWindow->close();
        if (letGo)
            other.Unlock();
        DestroyForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList told = Naming(messages, QDir::toNativeSeparators(MainIni()));
        if (letGo) {
            EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(IniKey(MainIni(), QStringLiteral("Main"), QStringLiteral("LastOpened")), contest);
            EXPECT_EQ(IniKey(MainIni(), QStringLiteral("_Clock"), QStringLiteral("Visible")), QStringLiteral("0"));
        } else {
            EXPECT_EQ(told, QStringList(QStringLiteral("Settings changed in this run could not be written and are "
                                                       "lost:\nCannot write %1: another program kept it locked for "
                                                       "1.5 s; the file was left as it was")
                                            .arg(QDir::toNativeSeparators(MainIni()))));
            EXPECT_EQ(ReadBytes(MainIni()), before);
            other.Unlock();
            // This process goes on, unlike the program: what was kept is written before the next round.
            EXPECT_TRUE(WriteWaitingIniChanges(FileLockTimeoutMs, nullptr));
        }
        QFile::remove(MainIni());
    }
}

// Files far larger than any INI: the settings at start, a contest file opened, the defaults
// file at File > New. Each refusal names the file and its size, and the file keeps its bytes.
TEST_F(HeldSettingsTest, IniFilesLargerThanAnyAreRefusedAndKept)
{
    const QByteArray huge = "[Main]\r\n" + QByteArray(2 * 1024 * 1024, ';') + "\r\n";
    const QString tooLarge = QStringLiteral("the file is too large (2,097,162 bytes, at most 1 MB).");
    {
        SCOPED_TRACE("settings");
        ASSERT_NO_FATAL_FAILURE(WriteBytes(MainIni(), huge));
        TScopedMessageCapture messages;
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        EXPECT_EQ(Naming(messages, tooLarge),
                  QStringList(QStringLiteral("Cannot read %1: %2 The program starts with its default settings and "
                                             "leaves the file as it is; settings changed in this run are not kept.")
                                  .arg(MainIni(), tooLarge)));
        StopProgram();
        EXPECT_TRUE(ReadBytes(MainIni()) == huge);
        QFile::remove(MainIni());
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const QString contest = File(QStringLiteral("May.vhf"));
    ASSERT_TRUE(NewContestWith(contest, {.Name = QStringLiteral("May")}));
    const QString other = File(QStringLiteral("Big.vhf"));
    ASSERT_TRUE(QFile::copy(File(QStringLiteral("May.dat")), File(QStringLiteral("Big.dat"))));
    {
        SCOPED_TRACE("contest file");
        ASSERT_NO_FATAL_FAILURE(WriteBytes(other, huge));
        TScopedMessageCapture messages;
        EXPECT_FALSE(MainWindow->OpenContest(other));
        EXPECT_EQ(Naming(messages, tooLarge),
                  QStringList(QStringLiteral("Cannot read %1: %2 The contest was not opened.").arg(other, tooLarge)));
        EXPECT_TRUE(ReadBytes(other) == huge);
    }
    {
        SCOPED_TRACE("defaults");
        const QString defaults = File(QStringLiteral("UserInfo.ini"));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(defaults, huge));
        TScopedMessageCapture messages;
        ASSERT_TRUE(NewContestWith(File(QStringLiteral("June.vhf")), {.Name = QStringLiteral("June")}));
        EXPECT_EQ(Naming(messages, tooLarge),
                  QStringList(QStringLiteral("Cannot read %1: %2 No default values were taken from it or written to it.")
                                  .arg(defaults, tooLarge)));
        EXPECT_TRUE(ReadBytes(defaults) == huge);
    }
}

// A settings file of LF lines: the program's writes keep its line ends (a CR on every line would
// take a file near the size limit past it), and the next start reads it.
TEST_F(HeldSettingsTest, SettingsWithLfLineEndsStayReadableAfterTheProgramWritesThem)
{
    const QByteArray settings = "[Main]\n" + QByteArray(";\n").repeated(1000);
    ASSERT_NO_FATAL_FAILURE(WriteBytes(MainIni(), settings));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    StopProgram();
    const QByteArray written = ReadBytes(MainIni());
    EXPECT_GT(written.size(), settings.size()); // the program wrote its settings
    EXPECT_FALSE(written.contains('\r'));
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(Naming(messages, QDir::toNativeSeparators(MainIni())), QStringList());
    EXPECT_EQ(TIniFile(MainIni()).ReadErrorText(), QString());
}
