// A full disk while the program writes its files: each file keeps what it held, no temporary
// file stays beside it, and the message names the file that was not written.
#include "fakes/file_size_limit.h"
#include "frame/globals.h"
#include "platform/messages.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include "shell/translations.h"
#include "test_support.h"
#include <QAction>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The messages that name the file.
QStringList Naming(const TScopedMessageCapture &messages, const QString &path)
{
    QStringList found;
    for (const QString &text : messages.Texts())
        if (text.contains(QDir::toNativeSeparators(path)))
            found << text;
    return found;
}

class FullDiskTest : public TProgramTest {
protected:
    void SetUp() override
    {
        TProgramTest::SetUp();
        Previous = QDir::currentPath();
        QDir::setCurrent(Dir.path());  // the translator reads translations.xml from the working folder
        ASSERT_TRUE(QFile::copy(QStringLiteral(TROPOLOG_TEST_DATA "/translations_s5.xml"),
                                File(QStringLiteral("translations.xml"))));
    }
    void TearDown() override
    {
        TProgramTest::TearDown();
        QDir::setCurrent(Previous);
    }

    QString Previous;
};

}

// An ADIF export over an earlier one and Language > Save.
TEST_F(FullDiskTest, AnExportAndTheTranslationsKeepTheirOldFiles)
{
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(NewContestWith(File(QStringLiteral("May.vhf")), {.Name = QStringLiteral("May")}));
    const QString adif = File(QStringLiteral("May.adi"));
    const QString translations = File(QStringLiteral("translations.xml"));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(adif, "old export\r\n"));
    const QByteArray oldTranslations = ReadBytes(translations);
    messages.Clear();
    {
        TFileSizeLimit limit(64);
        MainWindow->Commands.ExportToADIF(adif);
        ASSERT_TRUE(MainWindow->Translations->SaveItem->isEnabled());
        MainWindow->Translations->SaveItem->trigger();
    }
    EXPECT_EQ(ReadBytes(adif), QByteArray("old export\r\n"));
    EXPECT_EQ(ReadBytes(translations), oldTranslations);
    EXPECT_EQ(Naming(messages, adif).size(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Naming(messages, translations).size(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
    for (const QString &name : AllFilesIn(Dir.path()))
        EXPECT_FALSE(name.endsWith(QLatin1String(".tmp"))) << name.toStdString();
}

// At exit the contest file and the settings file both have news to save (another program wrote
// them meanwhile); each is saved whole or not at all, and each is told once.
TEST_F(FullDiskTest, AtExitTheContestFileAndTheSettingsKeepTheirOldBytes)
{
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const QString contest = File(QStringLiteral("May.vhf"));
    ASSERT_TRUE(NewContestWith(contest, {.Name = QStringLiteral("May")}));
    const QByteArray oldContest = "[General]\r\nTName=May\r\n";
    const QByteArray oldSettings = "[Main]\r\nLastOpened=" + QFile::encodeName(contest) + "\r\n";
    ASSERT_NO_FATAL_FAILURE(WriteBytes(contest, oldContest));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(MainIni(), oldSettings));
    messages.Clear();
    {
        // Room for the contest file's first new keys but not for all of them.
        TFileSizeLimit limit(oldContest.size() + 48);
        StopProgram();
    }
    EXPECT_EQ(ReadBytes(contest), oldContest);
    EXPECT_EQ(ReadBytes(MainIni()), oldSettings);
    EXPECT_EQ(Naming(messages, contest).size(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Naming(messages, MainIni()).size(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
    for (const QString &name : AllFilesIn(Dir.path()))
        EXPECT_FALSE(name.endsWith(QLatin1String(".tmp"))) << name.toStdString();
}

// A disk with room for a few more bytes: the exit's first writes would fit, its last ones not
// (the log grid's layout, removed from the file meanwhile, is written again). The settings are
// saved whole or not at all, and the operator is told.
TEST_F(FullDiskTest, AtExitTheSettingsAreSavedWholeOrNotAtAll)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    StopProgram();
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QByteArray settings = ReadBytes(MainIni());
    const qsizetype grid = settings.indexOf("[LogGrid]\r\n");
    ASSERT_GE(grid, 0);
    const qsizetype next = settings.indexOf("\r\n[", grid);
    settings.remove(grid, next < 0 ? settings.size() - grid : next + 2 - grid);
    ASSERT_NO_FATAL_FAILURE(WriteBytes(MainIni(), settings));
    messages.Clear();
    {
        TFileSizeLimit limit(settings.size() + 8);
        StopProgram();
    }
    EXPECT_EQ(ReadBytes(MainIni()), settings);
    EXPECT_EQ(Naming(messages, MainIni()).size(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
