// The whole program in a test: its forms started and stopped on a temporary program folder, File >
// New with the contest data dialog filled in, and the INI keys the program leaves behind.
#pragma once
#include "core/prefixes.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "test_support.h"
#include "shell/main_window.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

// The country table the program ships, in the program folder (a small one from the test data);
// false when the test data could not be read.
inline bool PutCountryTable(const QString &ProgramFolder)
{
    QStringList lines;
    if (!ReadTextLines(TestDataPath(QStringLiteral("cty_small.dat")), lines, nullptr))
        return false;
    WriteCountryTable(ProgramFolder + QStringLiteral("/Country.dat"), ReadCtyPrefixes(lines));
    return true;
}

// Creates the forms and shows the main window; Activate also waits for it to take the keys
// (the menus work without it).
inline void StartProgram(bool Activate = false)
{
    CreateForms();
    MainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow));
    if (Activate) {
        MainWindow->activateWindow();
        (void)QTest::qWaitForWindowActive(MainWindow);
    }
}

// Closes the main window as at exit and destroys the forms.
inline void StopProgram()
{
    MainWindow->close();
    DestroyForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the contest data dialog of File > New gets before it is closed: the name, the call S59ABC,
// the locator JN76TA, then the fields given here in this order.
struct TNewContest {
    QString Name;
    QList<int> Bands = {3, 4};     // indexes of the band boxes checked
    int Type = -1;                 // index in the contest type list; -1 leaves it
    QString Licence = {};          // year of licence; null leaves it
    std::optional<QString> Category = {};  // band 3's category; none leaves it
};

// File > New on File with the contest data dialog filled in as an operator would and closed.
inline bool NewContestWith(const QString &File, const TNewContest &Data)
{
    QTimer::singleShot(0, [Data] {
        DataForm->ContestName->setText(Data.Name);
        DataForm->Call->SetText(QStringLiteral("S59ABC"));
        DataForm->WWL_sent->SetText(QStringLiteral("JN76TA"));
        if (Data.Type >= 0)
            DataForm->ContestType->setCurrentIndex(Data.Type);
        if (!Data.Licence.isNull())
            DataForm->LetnicaLicence->setText(Data.Licence);
        for (int n : Data.Bands)
            DataForm->Frequency[n]->setChecked(true);
        if (Data.Category)
            DataForm->BandFrames[3]->Category->setText(*Data.Category);
        DataForm->CloseButton->click();
    });
    return MainWindow->NewContest(File);
}

// A key of an INI file, "<none>" where it is missing.
// Runs this test program again as a child that runs only the tests of Filter, with Folder in the
// environment variable Variable, until it writes Word on its output; then kills it (SIGKILL: no
// exit code of the program runs). Callers wrap it in ASSERT_NO_FATAL_FAILURE.
inline void KillChildAfter(const char *Variable, const QString &Folder, const QString &Filter, const QByteArray &Word)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(Variable), Folder);
    child.setProcessEnvironment(environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    while (!output.contains(Word)) {
        ASSERT_TRUE(child.waitForReadyRead(60000)) << output.toStdString();
        output += child.readAllStandardOutput();
    }
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
}

inline QString IniKey(const QString &File, const QString &Section, const QString &Key)
{
    TIniFile ini(File);
    return ini.ReadString(Section, Key, QStringLiteral("<none>"));
}

// A program folder of its own for each test (TROPOLOG_HOME), the clock standing at 4 May 2024
// 14:05 UTC unless the test asks for the real one; the forms still up at the end are stopped.
class TProgramTest : public ::testing::Test {
protected:
    enum class TClockKind { Fixed, Real };
    explicit TProgramTest(TClockKind ClockKind = TClockKind::Fixed) : ClockKind(ClockKind) {}

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        qputenv("TROPOLOG_HOME", QFile::encodeName(Dir.path()));
        LoopbackOnlyNetwork(Dir.path());
        ASSERT_TRUE(PutCountryTable(Dir.path()));
        if (ClockKind == TClockKind::Fixed)
            Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(14, 5), Qt::UTC));
    }
    void TearDown() override
    {
        if (MainWindow)
            StopProgram();
        qunsetenv("TROPOLOG_HOME");
        if (ClockKind == TClockKind::Fixed)
            Clock::SetFixedUtc(QDateTime());
    }

    QString File(const QString &Name) const { return Dir.filePath(Name); }
    // The program's main INI file.
    QString MainIni() const { return File(QStringLiteral("Tropolog.ini")); }

    const TClockKind ClockKind;
    QTemporaryDir Dir;
};

// The same with the program started and its main window active before each test.
class TRunningProgramTest : public TProgramTest {
protected:
    void SetUp() override
    {
        TProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    }
};
