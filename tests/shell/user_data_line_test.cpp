// Settings > User data builds the contest object again: the contact being typed comes back
// whole, whether a stored contact was being edited meanwhile or the line was in post-contest
// entry, where Date and Time come from a paper log and the clock must leave them alone.
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "entry/data_form.h"
#include "entry/entry_services.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "shell/main_window.h"
#include "program_fixture.h"
#include "program_keys.h"
#include "test_support.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class UserDataLineTest : public TRunningProgramTest {
protected:
    void SetUp() override
    {
        TRunningProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(NewContestWith(File(QStringLiteral("Line.vhf")), {.Name = QStringLiteral("Line")}));
        EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    }
    // Settings > User data, closed with its Close button as soon as it shows.
    static void UserData()
    {
        QTimer::singleShot(0, [] { DataForm->CloseButton->click(); });
        MainWindow->MenuItemSettingsUserData->trigger();
    }
    // Date, time, number, call, received number and locator of every contact, in number order.
    static QStringList Contacts()
    {
        QStringList rows;
        TQuery query(*LogForm->Log->Database(),
                     QStringLiteral("SELECT Date, Time, Sent_QSO_number, Call, Received_QSO_number, Received_WWL"
                                    " FROM %1 ORDER BY Sent_QSO_number")
                         .arg(ContestTableName));
        while (query.Next()) {
            QStringList row;
            for (int column = 0; column < 6; ++column)
                row << query.Text(column);
            rows << row.join(QLatin1Char(' '));
        }
        return rows;
    }
};

}

// A contact half typed, a stored one loaded for editing, then User data: the edit is over, the
// stored contact unchanged, and the half-typed contact is back in the line to be finished.
TEST_F(UserDataLineTest, UserDataClosedDuringAnEditGivesBackTheContactBeingTyped)
{
    TScopedMessageCapture messages;
    TypeInto(LogForm->Call, QStringLiteral("s52hlf"));
    TypeInto(LogForm->Received_QSO_number, QStringLiteral("7"));
    ASSERT_TRUE(LogForm->Grid->EditQSOByNumber(1));
    ASSERT_EQ(LogForm->Call->text(), QStringLiteral("S51XYZ"));
    LogForm->Call->SetText(QStringLiteral("S51XYW"));

    UserData();
    EXPECT_EQ(LogForm->Log->EntryState, 0);
    EXPECT_EQ(LogForm->Call->text(), QStringLiteral("S52HLF"));
    EXPECT_EQ(LogForm->Received_QSO_number->text(), QStringLiteral("7"));
    EXPECT_EQ(LogForm->Sent_QSO_number->text(), QStringLiteral("2"));
    // Keys straight to the fields: the closed dialog may still hold the application's focus here.
    QTest::keyClicks(LogForm->Received_WWL, QStringLiteral("jn75hl"));
    QTest::keyClick(LogForm->Received_WWL, Qt::Key_Return);
    EXPECT_EQ(Contacts(), (QStringList{QStringLiteral("2024-05-04 14:05 1 S51XYZ 3 JN65AB"),
                                       QStringLiteral("2024-05-04 14:05 2 S52HLF 7 JN75HL")}))
        << LogForm->StatusText().toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// Post-contest entry from a paper log: User data keeps the mode, and the clock's ticks after it
// leave the paper log's Date and Time in the line, which the contact is stored with.
TEST_F(UserDataLineTest, UserDataClosedInPostContestEntryLeavesThePaperLogsDateAndTime)
{
    TScopedMessageCapture messages;
    LogForm->EntryMode = 3;
    LogForm->Date->setText(QStringLiteral("03.05.2024"));
    LogForm->Time->SetText(QStringLiteral("10:15"));
    TypeInto(LogForm->Call, QStringLiteral("s52pap"));

    UserData();
    EXPECT_EQ(LogForm->EntryMode, 3);
    // Two ticks of the clock, as its timer would run them.
    LogForm->EntryClock->ClockTimerTimer();
    LogForm->EntryClock->ClockTimerTimer();
    EXPECT_EQ(LogForm->Date->text(), QStringLiteral("03.05.2024"));
    EXPECT_EQ(LogForm->Time->text(), QStringLiteral("10:15"));
    EXPECT_EQ(LogForm->Call->text(), QStringLiteral("S52PAP"));
    QTest::keyClicks(LogForm->Received_QSO_number, QStringLiteral("9"));
    QTest::keyClicks(LogForm->Received_WWL, QStringLiteral("jn75pa"));
    QTest::keyClick(LogForm->Received_WWL, Qt::Key_Return);
    EXPECT_EQ(Contacts(), (QStringList{QStringLiteral("2024-05-04 14:05 1 S51XYZ 3 JN65AB"),
                                       QStringLiteral("2024-05-03 10:15 2 S52PAP 9 JN75PA")}))
        << LogForm->StatusText().toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
