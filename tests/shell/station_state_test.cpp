// Stations that share a contest file each keep their own band, mode and operator: through a
// restart after another station closed the contest elsewhere, a killed program and File > Open
// of another contest and back.
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/small_dialogs.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "core/database_form.h"
#include "program_fixture.h"
#include "program_keys.h"
#include "shell/contest_files.h"
#include "shell/main_window.h"
#include "test_support.h"
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const char ChildVariable[] = "TROPOLOG_STATION_CHILD_HOME";

// The operator as the operator sets it: the operator dialog, closed with OK.
void SetOperator(const QString &Operator)
{
    OperatorForm->show();
    OperatorForm->Operator->SetText(Operator);
    OperatorForm->accept();
}

void SelectBand(const QString &Band)
{
    LogForm->Band->setCurrentIndex(LogForm->Band->findText(Band));
    ASSERT_EQ(LogForm->Band->currentText(), Band);
}

struct TStationView {
    QString Band;
    QString Mode;
    QString Operator;
    bool operator==(const TStationView &) const = default;
};

void PrintTo(const TStationView &View, std::ostream *Out)
{
    *Out << (View.Band + QLatin1Char('|') + View.Mode + QLatin1Char('|') + View.Operator).toStdString();
}

TStationView Shown()
{
    return {LogForm->Band->currentText(), LogForm->Mode->currentText(), MainWindow->ActiveOperator()};
}

void SelectMode(const QString &Mode)
{
    LogForm->Mode->setCurrentIndex(LogForm->Mode->findText(Mode));
    ASSERT_EQ(LogForm->Mode->currentText(), Mode);
}

// The operator and mode the table holds for a call.
QString StoredOperatorAndMode(const QString &Call)
{
    TQuery q(*DBF->ContestDatabase(),
             QStringLiteral("SELECT Operator, Mode FROM %1 WHERE Call=:Call").arg(ContestTableName));
    q.BindText(QStringLiteral("Call"), Call);
    return q.Next() ? q.Text(0) + QLatin1Char('|') + q.Text(1) : QStringLiteral("<none>");
}

// Each station runs from a program folder of its own.
class StationStateTest : public TProgramTest {
protected:
    void SetUp() override
    {
        TProgramTest::SetUp();
        ASSERT_TRUE(Other.isValid());
        ASSERT_TRUE(PutCountryTable(Other.path()));
        LoopbackOnlyNetwork(Other.path());
    }
    void AsOtherStation() { qputenv("TROPOLOG_HOME", QFile::encodeName(Other.path())); }
    void AsThisStation() { qputenv("TROPOLOG_HOME", QFile::encodeName(Dir.path())); }
    // A third station, one that never kept a state of any contest, in the folder Home.
    static void AsNewStation(const QTemporaryDir &Home)
    {
        ASSERT_TRUE(Home.isValid());
        ASSERT_TRUE(PutCountryTable(Home.path()));
        LoopbackOnlyNetwork(Home.path());
        qputenv("TROPOLOG_HOME", QFile::encodeName(Home.path()));
    }

    QTemporaryDir Other;
};

}

TEST_F(StationStateTest, ARestartKeepsThisStationsOwnStateAfterAnotherStationClosedElsewhere)
{
    TScopedMessageCapture messages;
    const QString vhf = File(QStringLiteral("Shared.vhf"));
    StartProgram();
    ASSERT_TRUE(NewContestWith(vhf, {.Name = QStringLiteral("Shared")}));
    SelectBand(QStringLiteral("144 MHz"));
    LogForm->Mode->setCurrentIndex(LogForm->Mode->findText(QStringLiteral("CW")));
    SetOperator(QStringLiteral("S51AA"));
    StopProgram();

    // The other station opens the same contest and quits on another band, mode and operator.
    AsOtherStation();
    StartProgram();
    ASSERT_TRUE(MainWindow->OpenContest(vhf));
    SelectBand(QStringLiteral("432 MHz"));
    LogForm->Mode->setCurrentIndex(LogForm->Mode->findText(QStringLiteral("SSB")));
    SetOperator(QStringLiteral("S52BB"));
    StopProgram();
    ASSERT_EQ(IniKey(vhf, QStringLiteral("Program"), QStringLiteral("ActiveOperator")), QStringLiteral("S52BB"));

    // A station that never kept a state of the contest starts from the contest file's.
    QTemporaryDir newcomer;
    ASSERT_NO_FATAL_FAILURE(AsNewStation(newcomer));
    StartProgram();
    ASSERT_TRUE(MainWindow->OpenContest(vhf));
    EXPECT_EQ(Shown(), (TStationView{QStringLiteral("432 MHz"), QStringLiteral("SSB"), QStringLiteral("S52BB")}));
    StopProgram();

    AsThisStation();
    StartProgram();
    ASSERT_TRUE(MainWindow->ContestOpen);
    EXPECT_EQ(Shown(), (TStationView{QStringLiteral("144 MHz"), QStringLiteral("CW"), QStringLiteral("S51AA")}));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// The contest file holds the state of the station that wrote it last; a station opening the
// contest for the first time logs with its own last operator and mode, not that station's.
TEST_F(StationStateTest, AStationOpeningAContestForTheFirstTimeLogsWithItsOwnOperatorAndMode)
{
    TScopedMessageCapture messages;
    const QString shared = File(QStringLiteral("Shared.vhf"));
    // The other station last worked S52BB on CW, in a contest of its own.
    AsOtherStation();
    StartProgram();
    ASSERT_TRUE(NewContestWith(QDir(Other.path()).filePath(QStringLiteral("Own.vhf")), {.Name = QStringLiteral("Own")}));
    SelectMode(QStringLiteral("CW"));
    SetOperator(QStringLiteral("S52BB"));
    StopProgram();

    // This station works S53CC on SSB, then starts a contest no station has written a state to.
    AsThisStation();
    StartProgram(true);
    ASSERT_TRUE(NewContestWith(File(QStringLiteral("May.vhf")), {.Name = QStringLiteral("May")}));
    SelectMode(QStringLiteral("SSB"));
    SetOperator(QStringLiteral("S53CC"));
    const QString june = File(QStringLiteral("June.vhf"));
    ASSERT_TRUE(NewContestWith(june, {.Name = QStringLiteral("June")}));
    ASSERT_EQ(IniKey(june, QStringLiteral("Program"), QStringLiteral("ActiveOperator")), QStringLiteral("<none>"));
    EXPECT_EQ(Shown(), (TStationView{QStringLiteral("144 MHz"), QStringLiteral("SSB"), QStringLiteral("S53CC")}));
    EnterContact(QStringLiteral("S57AB"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    EXPECT_EQ(StoredOperatorAndMode(QStringLiteral("S57AB")), QStringLiteral("S53CC|SSB"));

    // Saved as the shared contest, which then holds this station's state.
    ASSERT_TRUE(MainWindow->SaveContestAs(shared));
    EXPECT_EQ(Shown(), (TStationView{QStringLiteral("144 MHz"), QStringLiteral("SSB"), QStringLiteral("S53CC")}));
    StopProgram();
    ASSERT_EQ(IniKey(shared, QStringLiteral("Program"), QStringLiteral("ActiveOperator")), QStringLiteral("S53CC"));

    AsOtherStation();
    StartProgram(true);
    ASSERT_TRUE(MainWindow->OpenContest(shared));
    EXPECT_EQ(Shown(), (TStationView{QStringLiteral("144 MHz"), QStringLiteral("CW"), QStringLiteral("S52BB")}));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EXPECT_EQ(StoredOperatorAndMode(QStringLiteral("S51XYZ")), QStringLiteral("S52BB|CW"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StationStateTest, OpeningAnotherContestAndComingBackKeepsEachContestsOperator)
{
    TScopedMessageCapture messages;
    const QString may = File(QStringLiteral("May.vhf"));
    const QString june = File(QStringLiteral("June.vhf"));
    StartProgram();
    ASSERT_TRUE(NewContestWith(june, {.Name = QStringLiteral("June")}));
    SetOperator(QStringLiteral("S52JUN"));
    ASSERT_TRUE(NewContestWith(may, {.Name = QStringLiteral("May")}));
    SelectBand(QStringLiteral("432 MHz"));
    SetOperator(QStringLiteral("S51MAY"));

    ASSERT_TRUE(MainWindow->OpenContest(june));
    EXPECT_EQ(MainWindow->ActiveOperator(), QStringLiteral("S52JUN"));
    EXPECT_EQ(LogForm->Band->currentText(), QStringLiteral("144 MHz"));
    ASSERT_TRUE(MainWindow->OpenContest(may));
    EXPECT_EQ(Shown(), (TStationView{QStringLiteral("432 MHz"), QStringLiteral("SSB"), QStringLiteral("S51MAY")}));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// An operator the table's Operator column cannot hold, read from the contest file at its
// opening, is not used: the station is told and logs without one until it sets its own.
TEST_F(StationStateTest, AnOperatorTooLongForTheTableIsNotTakenFromTheContestFile)
{
    TScopedMessageCapture messages;
    const QString vhf = File(QStringLiteral("Long.vhf"));
    StartProgram();
    ASSERT_TRUE(NewContestWith(vhf, {.Name = QStringLiteral("Long")}));
    StopProgram();
    {
        TIniFile ini(vhf);
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Program"), QStringLiteral("ActiveOperator"),
                                    QStringLiteral("S51ABC/S52XYZ/S53")));
    }

    // A station that never kept a state takes the contest file's.
    QTemporaryDir newcomer;
    ASSERT_NO_FATAL_FAILURE(AsNewStation(newcomer));
    StartProgram();
    ASSERT_TRUE(MainWindow->OpenContest(vhf));
    EXPECT_EQ(MainWindow->ActiveOperator(), QString());
    const QString told = QStringLiteral("The operator read from %1 is not used: 'S51ABC/S52XYZ/S53' has 17 characters, "
                                        "an operator at most 14. Set the operator with OPON.")
                             .arg(QDir::toNativeSeparators(vhf));
    EXPECT_EQ(LogForm->StatusText(), told);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EnterContact(QStringLiteral("S57AB"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    EXPECT_EQ(StoredOperatorAndMode(QStringLiteral("S57AB")), QStringLiteral("|SSB"));
    StopProgram();
    // The station's own state now holds no operator: the next opening tells nothing.
    messages.Clear();
    StartProgram();
    ASSERT_TRUE(MainWindow->ContestOpen);
    EXPECT_EQ(MainWindow->ActiveOperator(), QString());
    EXPECT_NE(LogForm->StatusText(), told);
}

// The program as the parent test runs it: the contest opened, band, operator and mode changed,
// then it waits to be killed.
TEST(KilledStationChild, ChangesBandModeAndOperatorAndWaits)
{
    const QString home = qEnvironmentVariable(ChildVariable);
    if (home.isEmpty())
        GTEST_SKIP() << "runs only as the child of StationStateTest.AKilledProgramKeepsItsBandModeAndOperator";
    qputenv("TROPOLOG_HOME", QFile::encodeName(home));
    Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(14, 5), Qt::UTC));
    TScopedMessageCapture messages;
    StartProgram();
    ASSERT_TRUE(MainWindow->ContestOpen);
    SelectBand(QStringLiteral("432 MHz"));
    SetOperator(QStringLiteral("S51KIL"));
    // The mode last, so that only its own change can have kept it.
    SelectMode(QStringLiteral("CW"));
    if (write(STDOUT_FILENO, "CHANGED\n", 8) != 8)
        return;
    for (;;)
        QTest::qWait(1000);
}

TEST_F(StationStateTest, AKilledProgramKeepsItsBandModeAndOperator)
{
    const QString vhf = File(QStringLiteral("Killed.vhf"));
    {
        TScopedMessageCapture messages;
        StartProgram();
        ASSERT_TRUE(NewContestWith(vhf, {.Name = QStringLiteral("Killed")}));
        SetOperator(QStringLiteral("S51OLD"));
        StopProgram();
    }

    ASSERT_NO_FATAL_FAILURE(
        KillChildAfter(ChildVariable, Dir.path(), QStringLiteral("KilledStationChild.*"), QByteArrayLiteral("CHANGED\n")));
    // The contest file still holds what the orderly exit before wrote.
    ASSERT_EQ(IniKey(vhf, QStringLiteral("Program"), QStringLiteral("ActiveOperator")), QStringLiteral("S51OLD"));

    TScopedMessageCapture messages;
    StartProgram();
    ASSERT_TRUE(MainWindow->ContestOpen);
    EXPECT_EQ(Shown(), (TStationView{QStringLiteral("432 MHz"), QStringLiteral("CW"), QStringLiteral("S51KIL")}));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
