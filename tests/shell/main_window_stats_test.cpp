// Statistics, the windows that follow the entry line and publishing in the running program.
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "core/database_form.h"
#include "entry/data_form.h"
#include "entry/entry_services.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "frame/globals.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "program_keys.h"
#include "reports/follow_windows.h"
#include "reports/http_test_server.h"
#include "reports/statistics_figures.h"
#include "reports/statistics_form.h"
#include "program_fixture.h"
#include "shell/main_window.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QTcpServer>
#include <QPushButton>
#include <QCheckBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The worked multipliers as the window marks them: "CW05 SSB93 ...".
QString Marked(const TMultiplierSets &Sets)
{
    // Numbers 0 to 99 are checked in order, CW before SSB for each, with two-digit padding, so CW
    // 5, SSB 5 and CW 93 give "CW05 SSB05 CW93"; two sets holding the same marks always give the
    // same text.
    QStringList marked;
    for (int n = 0; n < 100; ++n) {
        if (Sets.CW[size_t(n)])
            marked << QStringLiteral("CW%1").arg(n, 2, 10, QLatin1Char('0'));
        if (Sets.SSB[size_t(n)])
            marked << QStringLiteral("SSB%1").arg(n, 2, 10, QLatin1Char('0'));
    }
    return marked.join(QLatin1Char(' '));
}

// Has no contest of its own, since its test opens a KVP contest with a licence.
class MultiplierWindowFollowTest : public TRunningProgramTest {};

class MainWindowStatsTest : public TRunningProgramTest {
protected:
    // A failed base setup returns early, so no contest is opened in a program that did not start;
    // otherwise each test begins in a new contest file, May.vhf.
    void SetUp() override
    {
        TRunningProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(NewContestWith(Dir.filePath(QStringLiteral("May.vhf")), {.Name = QStringLiteral("May")}));
    }
};

}  // namespace

TEST_F(MainWindowStatsTest, EntryLineDrivesTheFollowingWindowsAndStatistics)
{
    TScopedMessageCapture messages;
    EXPECT_FALSE(MainWindow->MenuItemViewStatistics->shortcut().isEmpty());
    // Without a contact on the band the command does nothing.
    MainWindow->MenuItemViewStatistics->trigger();
    // The window stays hidden because the band has no contacts yet.
    EXPECT_FALSE(Statistika->isVisible());

    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("DL1ABC"), QStringLiteral("5"), QStringLiteral("JN58TD"));
    TypeInto(LogForm->Call, QStringLiteral("OK1K"));
    TypeInto(LogForm->Received_WWL, QStringLiteral("JO70FE"));
    EXPECT_EQ(QSOMap->Locator, QStringLiteral("JO70FE"));
    EXPECT_TRUE(ShortStatistics->LblReverseQTF->text().endsWith(QChar(0xB0)));
    EXPECT_NE(ShortStatistics->LblReverseQTF->text(), QStringLiteral("???"));

    MainWindow->MenuItemViewStatistics->trigger();
    ASSERT_TRUE(Statistika->isVisible());
    EXPECT_EQ(Statistika->OwnLocator, QStringLiteral("JN76TA"));
    // Two scoring rows, one for each stored contact.
    EXPECT_EQ(Statistika->Charts.ScoringRows, 2);
    EXPECT_EQ(Statistika->PageControl->currentIndex(), 0);

    // The multiplier window opens from the View menu and follows the score line.
    MainWindow->MenuItemViewMultiplierWindow->trigger();
    ASSERT_TRUE(MainWindow->MultiplierWindow);
    EXPECT_FALSE(MainWindow->MultiplierWindow->TablePath.isEmpty());
    EXPECT_TRUE(MainWindow->MenuItemViewMultiplierWindow->isChecked());
    // TablePath is cleared so that its refill by RefreshScoreInfo proves the window follows each
    // score refresh.
    MainWindow->MultiplierWindow->TablePath.clear();
    LogForm->RefreshScoreInfo();
    EXPECT_FALSE(MainWindow->MultiplierWindow->TablePath.isEmpty());
    // The second trigger closes the window; it is deleted later, so posted deferred deletes are
    // run before the pointer is expected to be cleared.
    MainWindow->MenuItemViewMultiplierWindow->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MainWindow->MultiplierWindow);
    EXPECT_FALSE(MainWindow->MenuItemViewMultiplierWindow->isChecked());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// The statistics need only a contact in the table: on a band without one (or without a band),
// the menu, Alt+S and the Stat button show the band with the most contacts and say so.
TEST_F(MainWindowStatsTest, StatisticsOpenFromABandWithoutContactsAllThreeWays)
{
    TScopedMessageCapture messages;
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("DL1ABC"), QStringLiteral("5"), QStringLiteral("JN58TD"));
    // Each entry gives the trace name, the band set on the entry line before opening, and the
    // action that opens the statistics.
    const struct {
        const char *Way;
        const char *EntryBand;  // empty: no band selected
        std::function<void()> Open;
    } ways[] = {
        {"View > Statistics", "432 MHz", [] { MainWindow->MenuItemViewStatistics->trigger(); }},
        {"Alt+S", "432 MHz", [] { QTest::keyClick(LogForm->Call, Qt::Key_S, Qt::AltModifier); }},
        {"the Stat button", "432 MHz", [] { MainWindow->SpeedBtn_Statistics->click(); }},
        {"View > Statistics without a band", "", [] { MainWindow->MenuItemViewStatistics->trigger(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Way);
        // Hiding the window and clearing Rows before each way keeps a window or rows left by the
        // way before from passing the checks.
        Statistika->hide();
        Statistika->Rows.clear();
        const QString entryBand = QLatin1String(way.EntryBand);
        // For the empty band, findText returns -1 and setCurrentIndex(-1) leaves no band selected,
        // so currentText is empty as the check requires.
        LogForm->Band->setCurrentIndex(LogForm->Band->findText(entryBand));
        ASSERT_EQ(LogForm->Band->currentText(), entryBand);
        // The main window is activated and the call field focused, so Alt+S reaches the entry line
        // as a key press would.
        MainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));
        LogForm->Call->setFocus(Qt::MouseFocusReason);
        way.Open();
        ASSERT_TRUE(QTest::qWaitFor([] { return Statistika->isVisible(); }, 5000));
        EXPECT_EQ(Statistika->Rows.size(), 2);
        EXPECT_EQ(Statistika->Charts.ScoringRows, 2);
        // The status names 144 MHz, the band holding both contacts, and either the entry band, or
        // "the entry band" when none is selected.
        EXPECT_EQ(LogForm->StatusText(),
                  QStringLiteral("Statistics of 144 MHz: %1 has no contacts")
                      .arg(entryBand.isEmpty() ? QStringLiteral("the entry band") : entryBand));
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowStatsTest, PublishButtonAndTimerShareOneRun)
{
    THttpTestServer server;
    server.Responses = {{200, "OK", "Rank 1<BR>Rank 2", 200}};
    // Publishing is switched on and the button shown, as the options would do, before the command
    // is set.
    Options->CheckPublishToWeb->setChecked(true);
    MainWindow->SpeedBtn_Publish->setVisible(true);  // as the options show it
    EXPECT_TRUE(MainWindow->SpeedBtn_Publish->isEnabled());
    // The expected requests show {callsign} and {qrgindex} filled in, with one request for
    // qrgindex 3 and one for 4.
    Options->EditPublishToWebCommand->setText(server.Base() + QStringLiteral("/rezults.php?call={callsign}&qrgindex={qrgindex}"));
    MainWindow->SpeedBtn_Publish->click();
    // The button stays disabled for as long as the run lasts, and is enabled again when it ends.
    EXPECT_FALSE(MainWindow->SpeedBtn_Publish->isEnabled());
    EXPECT_TRUE(LogForm->EntryClock->PublishResults.IsRunning());
    // The timer's start while the button's run goes on starts nothing.
    EXPECT_FALSE(LogForm->EntryClock->PublishResults.Start());
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->EntryClock->PublishResults.IsRunning(); }, 5000));
    EXPECT_TRUE(MainWindow->SpeedBtn_Publish->isEnabled());
    EXPECT_EQ(server.RequestLines, (QList<QByteArray>{"GET /rezults.php?call=S59ABC&qrgindex=3 HTTP/1.1",
                                                      "GET /rezults.php?call=S59ABC&qrgindex=4 HTTP/1.1"}));
    // The body's <BR> shows as a line break in the detail memo, and the header memo shows the
    // response headers the test server sent.
    EXPECT_EQ(Options->MemoDetail->toPlainText(), QStringLiteral("Rank 1\nRank 2"));
    EXPECT_TRUE(Options->MemoHeader->toPlainText().contains(QStringLiteral("X-Test: yes")));
    // The raw body is also saved to ResultFileName, with <BR> left as it was.
    QFile result(MainWindow->ResultFileName);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << MainWindow->ResultFileName.toStdString();
    EXPECT_EQ(result.readAll(), QByteArray("Rank 1<BR>Rank 2"));
}

TEST_F(MainWindowStatsTest, BackupPasswordIsAskedMaskedOnceAndNeverShown)
{
    TScopedMessageCapture messages;
    // Binding port 0 gets a free port, and closing it again leaves a port that refuses
    // connections, so the upload fails at once with its message.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_TRUE(Options->EditFTPBackupPassword->text().isEmpty());  // no built-in password
    Options->CheckFTPBackup->setChecked(true);
    Options->EditFTPBackupHostName->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    int prompts = 0;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    // The answer is scheduled 50 ms ahead because the upload opens a modal dialog that waits in
    // its own loop; if no input dialog is up by then, nothing is counted, so prompts counts only
    // real prompts.
    auto answer = [&] {
        QTimer::singleShot(50, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++prompts;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Please type FTP password"));
            EXPECT_EQ(dialog->labelText(), QStringLiteral("FTP backup to 127.0.0.1:%1\nPassword").arg(port));
            // The echo mode is kept so the test can check afterwards that the typed password was
            // masked.
            echo = dialog->textEchoMode();
            dialog->setTextValue(QStringLiteral("s3cret&x"));
            dialog->accept();
        });
    };
    answer();
    MainWindow->SpeedBtnFTPUpload->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->EntryClock->FTPUpload.IsRunning(); }, 8000));
    // One prompt, with masked input, and the typed password kept in the options field for later
    // uploads.
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(Options->EditFTPBackupPassword->text(), QStringLiteral("s3cret&x"));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Can not connect to the FTP backup server!")});
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("QRG.ini"))));

    // The next upload asks no more.
    answer();
    ASSERT_TRUE(LogForm->EntryClock->FTPUpload.Start());
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->EntryClock->FTPUpload.IsRunning(); }, 8000));
    QTest::qWait(100);
    EXPECT_EQ(prompts, 1);
    // No message may carry the password, not even in part.
    for (const QString &text : messages.Texts())
        EXPECT_FALSE(text.contains(QStringLiteral("s3cret")));
}

TEST_F(MainWindowStatsTest, MultiplierWindowOpenAtExitOpensAtTheNextStart)
{
    MainWindow->MenuItemViewMultiplierWindow->trigger();
    ASSERT_TRUE(MainWindow->MultiplierWindow);
    // Turning the layout off lets the restart below show that the saved setting is read back.
    MainWindow->MultiplierWindow->HorizontalItem->trigger();  // off: the designed first run has it on
    // Closing and destroying the forms, then running deferred deletes, writes the exit settings
    // before the ini file is read.
    MainWindow->close();
    DestroyForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TIniFile ini(Dir.filePath(QStringLiteral("Tropolog.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("_MultiplierWindow"), QStringLiteral("Visible"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Multiplier_window"), QStringLiteral("Horizontal"), QString()), QStringLiteral("0"));

    // A fresh set of forms opens the window again, without the horizontal layout.
    CreateForms();
    ASSERT_TRUE(MainWindow->MultiplierWindow);
    EXPECT_TRUE(MainWindow->MenuItemViewMultiplierWindow->isChecked());
    EXPECT_FALSE(MainWindow->MultiplierWindow->HorizontalLayout);
    // Closing the window before exit stores Visible as "0".
    MainWindow->MenuItemViewMultiplierWindow->trigger();
    MainWindow->close();
    DestroyForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TIniFile again(Dir.filePath(QStringLiteral("Tropolog.ini")));
    EXPECT_EQ(again.ReadString(QStringLiteral("_MultiplierWindow"), QStringLiteral("Visible"), QString()), QStringLiteral("0"));
}

// The multiplier window follows the table a contact at a time: after many stores through the
// entry line, an edit, a deletion and another station's contact its marks are those read from
// the table afresh, and each store read that contact alone.
TEST_F(MultiplierWindowFollowTest, MarksAfterManyStoresAnEditAndADeletionAreTheTables)
{
    TScopedMessageCapture messages;
    // A KVP contest with licence 93 is needed, since that is the licence fromTable reads the
    // multiplier sets with.
    ASSERT_TRUE(NewContestWith(Dir.filePath(QStringLiteral("Kvp.vhf")),
                               {.Name = QStringLiteral("KVP"), .Type = ckKVP, .Licence = QStringLiteral("93")}));
    ASSERT_EQ(LogForm->Log->ContestKind, ckKVP);
    MainWindow->MenuItemViewMultiplierWindow->trigger();
    T_MultiplierWindow *window = MainWindow->MultiplierWindow;
    ASSERT_TRUE(window);
    // fromTable opens its own connection to the table file and reads the sets afresh, so the
    // window's marks are compared with a read that does not go through the window.
    const QString table = QDir(LogForm->Log->DatabaseName).filePath(LogForm->Log->TableName);
    const auto fromTable = [&table] {
        TDatabase db;
        db.Open(table, false);
        return Marked(ReadMultiplierSets(db, QStringLiteral("93")));
    };

    MainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));
    // Stores start only once the entry line has a date.
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->Date->text().isEmpty(); }, 10000));
    // RowsRead is counted from here, so only reads caused by this test's stores, edit, deletion
    // and refresh are measured.
    const qint64 readBefore = window->Tally.RowsRead();
    constexpr int Stores = 24;
    for (int i = 0; i < Stores; ++i) {
        // A duplicate (no points), "5" and "05" alike, an exchange of three digits.
        const QString exchange = i == 3 ? QStringLiteral("5") : i == 4 ? QStringLiteral("05")
                                 : i == 5 ? QStringLiteral("123") : QString::number(10 + i);
        // Contacts with i divisible by 3 are CW and the rest SSB, so contact 4 ("05") is SSB and
        // contact 23 is SSB.
        LogForm->Mode->setCurrentText(i % 3 ? QStringLiteral("SSB") : QStringLiteral("CW"));
        // Contact 20 is logged as S51A again, the same call as contact 1, which makes it the
        // duplicate.
        TypeInto(LogForm->Call, QStringLiteral("S5%1A").arg(i == 20 ? 1 : i));
        TypeInto(LogForm->Received_Exchange, exchange);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(LogForm->Log->StoredKeys.size(), size_t(i + 1)) << LogForm->StatusText().toStdString();
    }
    EXPECT_EQ(Marked(window->Sets), fromTable());
    // 24 stores read exactly 24 rows, one for each contact stored.
    EXPECT_EQ(window->Tally.RowsRead() - readBefore, Stores);

    // The second contact (SSB, exchange 11) becomes CW 77.
    ASSERT_TRUE(LogForm->Log->LoadQSOForEdit(LogForm->Log->StoredKeys[1]));
    LogForm->Mode->setCurrentText(QStringLiteral("CW"));
    LogForm->Received_Exchange->SetText(QStringLiteral("77"));
    LogForm->Call->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(LogForm->Call, Qt::Key_Return);
    // EntryState 0 shows the edit was stored and the entry line is back to normal entry.
    ASSERT_EQ(LogForm->Log->EntryState, 0) << LogForm->StatusText().toStdString();
    // The last one (exchange 33) goes.
    messages.QueueAnswer(mrOk);
    // This removes contact 23, the only one with SSB 33, so SSB33 must disappear as well.
    LogForm->Grid->DeleteLastQSO();
    ASSERT_EQ(LogForm->Log->StoredKeys.size(), size_t(Stores - 1));
    // Another station stores a CW contact with exchange 50; the next table refresh shows it.
    {
        TDatabase other;
        other.Open(table, false);
        // The row goes in through a separate connection, so the window can only learn of it
        // through the refresh below.
        other.Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode, Sent_RST,"
                                  " Received_RST, Received_Exchange, QSO_points) VALUES ('2024-05-04', '14:06',"
                                  " '144 MHz', 900, 'S59ZZ', 'S59ZZ', 'CW', '599', '599', '50', 2)")
                       .arg(ContestTableName));
    }
    LogForm->RefreshTables();

    const QString marked = Marked(window->Sets);
    EXPECT_EQ(marked, fromTable());
    // CW77 comes from the edit, CW50 from the other station, and SSB05 from contact 4; for all of
    // them the full comparison with fromTable is what decides.
    for (const char *mark : {"CW77", "CW50", "CW93", "SSB93", "SSB05"})
        EXPECT_TRUE(marked.split(QLatin1Char(' ')).contains(QLatin1String(mark))) << mark << " in " << marked.toStdString();
    for (const char *mark : {"SSB11", "SSB33"})
        EXPECT_FALSE(marked.split(QLatin1Char(' ')).contains(QLatin1String(mark))) << mark << " in " << marked.toStdString();
    // The rows changed, and the few whose marks the edit's rescore moved; never the whole table
    // again.
    EXPECT_LE(window->Tally.RowsRead() - readBefore, Stores + 6);
    EXPECT_TRUE(messages.Texts().size() == 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
