// Statistics, the windows that follow the entry line and publishing in the running program.
#include "core/contest_table.h"
#include "core/database_form.h"
#include "entry/data_form.h"
#include "entry/entry_services.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "frame/globals.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "program_keys.h"
#include "reports/follow_windows.h"
#include "reports/http_test_server.h"
#include "reports/statistics_form.h"
#include "shell/main_window.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class MainWindowStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        qputenv("TROPOLOG_HOME", QFile::encodeName(Dir.path()));
        Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(14, 5), Qt::UTC));
        CreateForms();
        MainWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow));
        MainWindow->activateWindow();
        (void)QTest::qWaitForWindowActive(MainWindow);
        QTimer::singleShot(0, [] {
            DataForm->ContestName->setText(QStringLiteral("May"));
            DataForm->Call->SetText(QStringLiteral("S59ABC"));
            DataForm->WWL_sent->SetText(QStringLiteral("JN76TA"));
            DataForm->Frequency[3]->setChecked(true);
            DataForm->Frequency[4]->setChecked(true);
            DataForm->CloseButton->click();
        });
        ASSERT_TRUE(MainWindow->NewContest(Dir.filePath(QStringLiteral("May.vhf"))));
    }
    void TearDown() override
    {
        if (MainWindow) {
            MainWindow->close();
            DestroyForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        qunsetenv("TROPOLOG_HOME");
        Clock::SetFixedUtc(QDateTime());
    }
    QTemporaryDir Dir;
};

}  // namespace

TEST_F(MainWindowStatsTest, EntryLineDrivesTheFollowingWindowsAndStatistics)
{
    TScopedMessageCapture messages;
    EXPECT_FALSE(MainWindow->MenuItemStatistics->shortcut().isEmpty());
    // Without a contact on the band the command does nothing.
    MainWindow->MenuItemStatistics->trigger();
    EXPECT_FALSE(Statistika->isVisible());

    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("DL1ABC"), QStringLiteral("5"), QStringLiteral("JN58TD"));
    TypeInto(LogForm->Call, QStringLiteral("OK1K"));
    TypeInto(LogForm->Received_WWL, QStringLiteral("JO70FE"));
    EXPECT_EQ(QSOMap->Locator, QStringLiteral("JO70FE"));
    EXPECT_TRUE(ShortStatistics->LblReverseQTF->text().endsWith(QChar(0xB0)));
    EXPECT_NE(ShortStatistics->LblReverseQTF->text(), QStringLiteral("???"));

    MainWindow->MenuItemStatistics->trigger();
    ASSERT_TRUE(Statistika->isVisible());
    EXPECT_EQ(Statistika->OwnLocator, QStringLiteral("JN76TA"));
    EXPECT_EQ(Statistika->Charts.ScoringRows, 2);
    EXPECT_EQ(Statistika->PageControl->currentIndex(), 0);

    // The multiplier window opens from the View menu and follows the score line.
    MainWindow->MenuItemMultiplierWindow->trigger();
    ASSERT_TRUE(MainWindow->MultiplierWindow);
    EXPECT_FALSE(MainWindow->MultiplierWindow->TablePath.isEmpty());
    EXPECT_TRUE(MainWindow->MenuItemMultiplierWindow->isChecked());
    MainWindow->MultiplierWindow->TablePath.clear();
    LogForm->RefreshScoreInfo();
    EXPECT_FALSE(MainWindow->MultiplierWindow->TablePath.isEmpty());
    MainWindow->MenuItemMultiplierWindow->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MainWindow->MultiplierWindow);
    EXPECT_FALSE(MainWindow->MenuItemMultiplierWindow->isChecked());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowStatsTest, PublishButtonAndTimerShareOneRun)
{
    THttpTestServer server;
    server.Responses = {{200, "OK", "Rank 1<BR>Rank 2", 200}};
    Options->CheckPublishToWeb->setChecked(true);
    MainWindow->SpeedBtn_Publish->setVisible(true);  // as the options show it
    EXPECT_TRUE(MainWindow->SpeedBtn_Publish->isEnabled());
    Options->EditPublishToWebCommand->setText(server.Base() + QStringLiteral("/rezults.php?call={callsign}&qrgindex={qrgindex}"));
    MainWindow->SpeedBtn_Publish->trigger();
    EXPECT_FALSE(MainWindow->SpeedBtn_Publish->isEnabled());
    EXPECT_TRUE(LogForm->EntryClock->PublishResults.IsRunning());
    // The timer's start while the button's run goes on starts nothing.
    EXPECT_FALSE(LogForm->EntryClock->PublishResults.Start());
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->EntryClock->PublishResults.IsRunning(); }, 5000));
    EXPECT_TRUE(MainWindow->SpeedBtn_Publish->isEnabled());
    EXPECT_EQ(server.RequestLines, (QList<QByteArray>{"GET /rezults.php?call=S59ABC&qrgindex=3 HTTP/1.1",
                                                      "GET /rezults.php?call=S59ABC&qrgindex=4 HTTP/1.1"}));
    EXPECT_EQ(Options->MemoDetail->toPlainText(), QStringLiteral("Rank 1\nRank 2"));
    EXPECT_TRUE(Options->MemoHeader->toPlainText().contains(QStringLiteral("X-Test: yes")));
    QFile result(MainWindow->ResultFileName);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << MainWindow->ResultFileName.toStdString();
    EXPECT_EQ(result.readAll(), QByteArray("Rank 1<BR>Rank 2"));
}
