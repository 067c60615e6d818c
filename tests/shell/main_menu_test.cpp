// The main window's menus and speed buttons on the running program: the tree, the commands
// behind the items, the View toggles, Lock view, post-contest entry, Options, the clock and the
// key that both the main window and the focused window use.
#include "core/custom_log.h"
#include "core/database_form.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/options_form.h"
#include "entry/partial_call_search_form.h"
#include "frame/dock_group.h"
#include "frame/globals.h"
#include "frame/vesta_db_grid.h"
#include "frame/vesta_settings.h"
#include "entry/entry_services.h"
#include "platform/clock.h"
#include "platform/global_hot_key.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "shell/clock_window.h"
#include "rig/custom_keyer.h"
#include "shell/main_window.h"
#include "program_keys.h"
#include "test_support.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Unlike the program fixtures, this one builds the forms itself; SetUp points the program's home
// at a temporary folder, limits networking to loopback and fixes the clock, and TearDown undoes
// each of these.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // With the home here, the settings the tests read back are File("Tropolog.ini") in this
        // folder.
        qputenv("TROPOLOG_HOME", QFile::encodeName(Dir.path()));
        LoopbackOnlyNetwork(Dir.path());
        // A fixed UTC time makes the times written into contacts and fields predictable.
        Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(14, 5), Qt::UTC));
    }
    void TearDown() override
    {
        // Stops only when a main window remains, since a test may end after its own Stop.
        if (MainWindow)
            Stop();
        qunsetenv("TROPOLOG_HOME");
        // Paired with SetUp, so the next test does not inherit the fixed time.
        Clock::SetFixedUtc(QDateTime());
    }
    void Start()
    {
        CreateForms();
        MainWindow->show();
        // Showing is asserted; activation below is only waited for, because an offscreen platform
        // may not activate the window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow));
        MainWindow->activateWindow();
        (void)QTest::qWaitForWindowActive(MainWindow);
    }
    void Stop()
    {
        MainWindow->close();
        DestroyForms();
        // Flushing deferred deletes makes windows closed with deleteLater really go away before
        // the next Start builds new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString File(const QString &name) const { return Dir.filePath(name); }
    bool NewContest(const QString &file, int kind = 0)
    {
        // MainWindow->NewContest opens the contest data dialog modally, so the filling is queued
        // to run inside that dialog's loop; it sets name, kind, call, locator, band 3 and licence,
        // then closes.
        QTimer::singleShot(0, [kind] {
            DataForm->ContestName->setText(QStringLiteral("Test"));
            DataForm->ContestType->setCurrentIndex(kind);
            DataForm->Call->SetText(QStringLiteral("S59ABC"));
            DataForm->WWL_sent->SetText(QStringLiteral("JN76TA"));
            DataForm->Frequency[3]->setChecked(true);
            DataForm->LetnicaLicence->setText(QStringLiteral("05"));
            // Some kinds want more data than is filled here and keep the dialog open; calling
            // QDialog::done by qualified name skips any done() override of the form and accepts it
            // as it stands.
            DataForm->CloseButton->click();
            // Kinds that want more data are closed as they stand.
            if (DataForm->isVisible())
                DataForm->QDialog::done(QDialog::Accepted);
        });
        return MainWindow->NewContest(file);
    }
    // Captions of a menu's items, separators as "-", hidden ones left out.
    static QStringList Captions(QMenu *menu, bool visibleOnly)
    {
        // visibleOnly false gives the full designed list; true gives what the current contest
        // shows.
        QStringList captions;
        for (QAction *a : menu->actions())
            if (!visibleOnly || a->isVisible())
                captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return captions;
    }
    QTemporaryDir Dir;
};

}

TEST_F(MainMenuTest, TheMenuTreeStandsInItsOrderWithItsCaptionsAndShortcuts)
{
    Start();
    // top holds every menu bar item, shown only the visible ones; their difference is the hidden
    // menus.
    QStringList top;
    QStringList shown;
    for (QAction *a : MainWindow->menuBar()->actions()) {
        top << a->text();
        if (a->isVisible())
            shown << a->text();
    }
    // Captions are compared as the code has them, "Shortucts" included.
    EXPECT_EQ(top, (QStringList{"&File", "&Import/Export", "Print", "View", "Database", "Language", "Keyer",
                                "Settings", "Test", "Shortucts", "Help"}));
    EXPECT_EQ(shown, (QStringList{"&File", "&Import/Export", "View", "Language", "Settings", "Help"}));
    // Each hidden menu carries -1 in its "Tag" property.
    for (QMenu *hidden : {MainWindow->MenuPrint, MainWindow->MenuDatabase, MainWindow->MenuKeyer,
                          MainWindow->MenuTest, MainWindow->MenuShortucts})
        EXPECT_EQ(hidden->menuAction()->property("Tag").toInt(), -1) << hidden->title().toStdString();

    // Only the first five File items are fixed here; the last one is checked apart as Exit.
    EXPECT_EQ(Captions(MainWindow->MenuFile, false).mid(0, 5),
              (QStringList{"&New...", "&Open...", "&Save", "Save &As...", "-"}));
    EXPECT_EQ(MainWindow->MenuFile->actions().last()->text(), QStringLiteral("Exit"));
    EXPECT_EQ(Captions(MainWindow->MenuImportExport, false),
              (QStringList{"Export Wizard", "Export to EDI", "Export to ADIF", "Export to Cabrillo", "Contest report",
                           "Notes", "Export QSO's to txt", "Export to SOTA activator", "Export to SOTA chaser", "-",
                           "Import from Tropolog", "Import from EDI", "Import from ADIF", "Import from Cabrillo"}));
    EXPECT_EQ(Captions(MainWindow->MenuView, false),
              (QStringList{"Log", "Band Map", "Partial call search", "Statistics", "CW/Voice keyer status",
                           "PacketSpots", "Packet window - DXCluster", "Chat window", "Keyboard shortcuts", "Clock",
                           "Short statistics", "QSO Map", "Frequencies", "Multiplier window", "PostContest",
                           "Lock view"}));
    EXPECT_EQ(Captions(MainWindow->MenuSettings, false),
              (QStringList{"User data", "Port setup", "CW/SSB keyer", "Options"}));
    EXPECT_EQ(Captions(MainWindow->MenuPrint, false), QStringList{"QSL Cards"});
    EXPECT_EQ(Captions(MainWindow->MenuDatabase, false), (QStringList{"Refresh", "View DBF"}));
    EXPECT_EQ(Captions(MainWindow->MenuTest, false), (QStringList{"Simulate contest", "Status bar"}));
    EXPECT_EQ(Captions(MainWindow->MenuHelp, false), QStringList{"About"});
    // The sixth menu bar item is Language; it is reached by index because the check goes by
    // position.
    EXPECT_EQ(Captions(MainWindow->menuBar()->actions()[5]->menu(), false),
              (QStringList{"G", "S5", "Custom", "-", "Save"}));

    const struct {
        QAction *item;
        QKeySequence key;
    } shortcuts[] = {{MainWindow->MenuItemFileExit, QKeySequence(Qt::ALT | Qt::Key_F4)},
                     {MainWindow->MenuItemViewStatistics, QKeySequence(Qt::ALT | Qt::Key_S)},
                     {MainWindow->MenuItemViewKeyboardShortcuts, QKeySequence(Qt::ALT | Qt::Key_H)},
                     {MainWindow->MenuItemEscape, QKeySequence(Qt::Key_Escape)},
                     {MainWindow->MenuItemToCallField, QKeySequence(Qt::Key_F12)}};
    for (const auto &s : shortcuts)
        EXPECT_EQ(s.item->shortcut(), s.key) << s.item->text().toStdString();

    // The Keyer menu's keys carry their names.
    ASSERT_EQ(MainWindow->MenuItemKeyerKeys.size(), 20);
    // Items 0 to 9 are F1 to F10 and items 10 to 19 the same keys with Shift; for i = 2, item 2 is
    // "F3" on F3 and item 12 is "SF3" on Shift+F3. Qt's F-key codes run in order, so Key_F1 + i
    // names the key.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(MainWindow->MenuItemKeyerKeys[i]->data().toString(), QStringLiteral("F%1").arg(i + 1));
        EXPECT_EQ(MainWindow->MenuItemKeyerKeys[i]->shortcut(), QKeySequence(Qt::Key(Qt::Key_F1 + i)));
        EXPECT_EQ(MainWindow->MenuItemKeyerKeys[10 + i]->data().toString(), QStringLiteral("SF%1").arg(i + 1));
        EXPECT_EQ(MainWindow->MenuItemKeyerKeys[10 + i]->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key(Qt::Key_F1 + i)));
    }

    // Speed buttons, left to right.
    QStringList buttons;
    // findChildren returns the buttons in the order they were made, which is read here as left to
    // right.
    for (QAbstractButton *b : MainWindow->PanelShortcuts->findChildren<QAbstractButton *>())
        buttons << b->objectName() + "|" + b->text() + "|" + b->toolTip();
    // Each entry is name|text|tool tip, so a button without a tool tip ends in "|".
    EXPECT_EQ(buttons, (QStringList{"SpeedBtn_Recalculate|Recalc|Recalculate score", "SpeedBtn_Statistics|Stat|Show statistics",
                                    "SpeedButton1|CQ FREQ|", "SpeedBtn_CAT|CAT|Enable CIV interfacing",
                                    "SpeedBtn_DXCluster|DXC|Connect to DX cluster",
                                    "SpeedBtn_DXClSHDX|SH/DX|Send SH/DX to DXCluster", "SpeedBtn_SPOT|SPOT|",
                                    "SpeedBtn_Publish|PUBLISH|", "SpeedBtnFTPUpload|FTP Upload|"}));
    EXPECT_TRUE(MainWindow->SpeedBtn_Publish->isHidden());
    // Without a contest the buttons that act on one are disabled.
    EXPECT_FALSE(MainWindow->SpeedBtn_Recalculate->isEnabled());
    // With no contest open, the buttons that act on one are disabled.
    EXPECT_FALSE(MainWindow->SpeedButton1->isEnabled());
}

// Items of commands that other windows carry out stay disabled until the command is there;
// then each runs it.
TEST_F(MainMenuTest, EachItemRunsItsCommandOnceItIsThere)
{
    Start();
    ASSERT_TRUE(NewContest(File("a.vhf")));
    // Without their commands the items are disabled.
    MainWindow->Commands = TMainCommands();
    MainWindow->UpdateCommandState();
    EXPECT_FALSE(MainWindow->MenuItemExportWizard->isEnabled());
    EXPECT_FALSE(MainWindow->SpeedBtn_CAT->isEnabled());
    QStringList calls;
    TMainCommands &c = MainWindow->Commands;
    // Makes a command that appends its own name; it holds calls by reference, so calls must
    // outlive every command set here, which it does for this test.
    auto record = [&calls](const char *name) { return [&calls, name] { calls << QLatin1String(name); }; };
    c.ExportWizard = record("ExportWizard");
    c.ExportToCabrillo = record("ExportToCabrillo");
    c.ContestReport = record("ContestReport");
    c.Notes = record("Notes");
    c.ImportFromTropolog = record("ImportFromTropolog");
    c.ImportFromADIF = record("ImportFromADIF");
    c.ImportFromCabrillo = record("ImportFromCabrillo");
    c.PortSetup = record("PortSetup");
    c.KeyerMessages = record("KeyerMessages");
    c.SimulateContest = record("SimulateContest");
    c.ToggleCAT = record("ToggleCAT");
    c.DXClusterConnect = record("DXClusterConnect");
    c.DXClusterSHDX = record("DXClusterSHDX");
    c.FTPUpload = record("FTPUpload");
    MainWindow->UpdateCommandState();
    // A fresh file names no default cluster: the cluster buttons wait for one.
    EXPECT_FALSE(MainWindow->SpeedBtn_DXCluster->isEnabled());
    Options->ListDXClusters->addItem(QStringLiteral("localhost:7300"));
    // The list's first entry becomes the default, which enables both cluster buttons checked
    // below.
    Options->SetDefaultDXCluster(0, true);
    const struct {
        QAction *item;
        const char *call;
    } items[] = {{MainWindow->MenuItemExportWizard, "ExportWizard"},
                 {MainWindow->MenuItemExportContestReport, "ContestReport"},
                 {MainWindow->MenuItemExportNotes, "Notes"},
                 {MainWindow->MenuItemImportFromTropolog, "ImportFromTropolog"},
                 {MainWindow->MenuItemImportFromADIF, "ImportFromADIF"},
                 {MainWindow->MenuItemSettingsPortSetup, "PortSetup"},
                 {MainWindow->MenuItemSettingsKeyer, "KeyerMessages"},
                 {MainWindow->MenuItemTestSimulate, "SimulateContest"}};
    // Each item must be enabled and run exactly its own command once; calls is cleared so a stray
    // call would show.
    for (const auto &i : items) {
        calls.clear();
        EXPECT_TRUE(i.item->isEnabled()) << i.call;
        i.item->trigger();
        EXPECT_EQ(calls, QStringList{QLatin1String(i.call)});
    }
    const struct {
        QAbstractButton *button;
        const char *call;
    } buttons[] = {{MainWindow->SpeedBtn_CAT, "ToggleCAT"},
                   {MainWindow->SpeedBtn_DXCluster, "DXClusterConnect"},
                   {MainWindow->SpeedBtn_DXClSHDX, "DXClusterSHDX"},
                   {MainWindow->SpeedBtnFTPUpload, "FTPUpload"}};
    for (const auto &b : buttons) {
        calls.clear();
        EXPECT_TRUE(b.button->isEnabled()) << b.call;
        b.button->click();
        EXPECT_EQ(calls, QStringList{QLatin1String(b.call)});
    }
    // A default cluster that names no entry disables the cluster buttons.
    Options->SetDefaultDXCluster(-1, true);
    EXPECT_FALSE(MainWindow->SpeedBtn_DXCluster->isEnabled());
    EXPECT_FALSE(MainWindow->SpeedBtn_DXClSHDX->isEnabled());
}

TEST_F(MainMenuTest, ImportExportShowsWhatTheContestKindSupports)
{
    TScopedMessageCapture messages;
    Start();
    const struct {
        int kind;
        QStringList shown;
    } cases[] = {
        {ckReg1Test,
         {"Export Wizard", "Export to EDI", "Export to ADIF", "Contest report", "Notes", "Import from Tropolog",
          "Import from EDI", "Import from ADIF"}},
        {ckZRSMaraton,
         {"Export Wizard", "Export to EDI", "Export to ADIF", "Contest report", "Notes", "Import from Tropolog",
          "Import from EDI", "Import from ADIF"}},
        {ckKVP,
         {"Export Wizard", "Export to ADIF", "Export to Cabrillo", "Notes", "Import from Tropolog",
          "Import from Cabrillo"}},
        {ckEveryDay, {"Export Wizard", "Export to ADIF", "Notes", "Import from Tropolog"}},
    };
    // Only visible items are compared; each kind shows a different subset of the same fixed menu.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // A file per kind keeps the contests apart.
        ASSERT_TRUE(NewContest(File(QStringLiteral("k%1.vhf").arg(c.kind)), c.kind));
        // Confirms the dialog's kind index landed as the log's ContestKind before reading the
        // menu.
        ASSERT_EQ(LogForm->Log->ContestKind, c.kind);
        EXPECT_EQ(Captions(MainWindow->MenuImportExport, true), c.shown);
    }
}

// The clock: opened from the View menu, closed by its own caption, opened again as a new window.
TEST_F(MainMenuTest, TheClockToggleMakesAFreshWindowEachTime)
{
    Start();
    MainWindow->MenuItemViewClock->trigger();
    // A QPointer turns null once the window object is deleted, which separates closing from
    // deletion below.
    QPointer<T_Clock> first = MainWindow->Clock;
    ASSERT_TRUE(first);
    EXPECT_TRUE(MainWindow->MenuItemViewClock->isChecked());
    LogForm->Peers.ClockSetTexts(QStringLiteral("#12"), QStringLiteral("14:05"));
    EXPECT_EQ(first->QSONumberText, QStringLiteral("#12"));
    first->close();
    // MainWindow->Clock is cleared and the item unchecked as soon as the clock closes; the object
    // itself goes only with the deferred deletes, checked at 803.
    EXPECT_FALSE(MainWindow->Clock);
    EXPECT_FALSE(MainWindow->MenuItemViewClock->isChecked());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    // Closing the clock wrote its placement and its own options into the settings.
    TIniFile ini(File("Tropolog.ini"));
    EXPECT_TRUE(ini.ValueExists("_Clock", "FormWidth"));
    EXPECT_TRUE(ini.ValueExists("Clock", "ShowTime"));

    MainWindow->MenuItemViewClock->trigger();
    ASSERT_TRUE(MainWindow->Clock);
    EXPECT_TRUE(MainWindow->MenuItemViewClock->isChecked());
    // A second trigger closes the clock that the first one opened.
    MainWindow->MenuItemViewClock->trigger();
    EXPECT_FALSE(MainWindow->Clock);
    EXPECT_FALSE(MainWindow->MenuItemViewClock->isChecked());

    // Open at exit: open again at the next start.
    MainWindow->MenuItemViewClock->trigger();
    Stop();
    // Left open at Stop, the clock is stored as visible, and the next Start opens it again.
    EXPECT_EQ(TIniFile(File("Tropolog.ini")).ReadString("_Clock", "Visible", QString()), QStringLiteral("1"));
    Start();
    EXPECT_TRUE(MainWindow->Clock);
    EXPECT_TRUE(MainWindow->MenuItemViewClock->isChecked());
}

// The clock's pop-up choice is kept at exit: the options' boxes follow it.
TEST_F(MainMenuTest, TheClocksChoiceSurvivesTheOptionsSavedAtExit)
{
    Start();
    MainWindow->MenuItemViewClock->trigger();
    ASSERT_TRUE(MainWindow->Clock);
    // Triggering the pop-up item turns ShowTime off.
    MainWindow->Clock->ShowTime->trigger();
    EXPECT_FALSE(MainWindow->Clock->ShowTime->isChecked());
    MainWindow->Clock->close();
    Stop();
    // Saved at exit: ShowTime follows the clock's choice; ShowQSONumber keeps 1.
    EXPECT_EQ(TIniFile(File("Tropolog.ini")).ReadString("Clock", "ShowTime", QString()), QStringLiteral("0"));
    EXPECT_EQ(TIniFile(File("Tropolog.ini")).ReadString("Clock", "ShowQSONumber", QString()), QStringLiteral("1"));
}

TEST_F(MainMenuTest, LockViewLocksTheFiveGroupsAndShowingAGroupPutsItOnTop)
{
    Start();
    auto keyer = std::make_unique<TVestaDockGroup>(nullptr);
    auto map = std::make_unique<TVestaDockGroup>(nullptr);
    auto frequencies = std::make_unique<TVestaDockGroup>(nullptr);
    auto shortStatistics = std::make_unique<TVestaDockGroup>(nullptr);
    MainWindow->Commands.KeyerStatusGroup = [&] { return keyer.get(); };
    MainWindow->Commands.QSOMapGroup = [&] { return map.get(); };
    MainWindow->Commands.FrequenciesGroup = [&] { return frequencies.get(); };
    MainWindow->Commands.ShortStatisticsGroup = [&] { return shortStatistics.get(); };
    MainWindow->UpdateCommandState();
    // Lock view must lock exactly these five; the short statistics group stays unlocked.
    const std::vector<TVestaDockGroup *> locked = {LogForm->Group(), PartialCallSearch->Group(), keyer.get(), map.get(),
                                                   frequencies.get()};
    MainWindow->MenuItemViewLockView->trigger();
    EXPECT_TRUE(MainWindow->MenuItemViewLockView->isChecked());
    for (TVestaDockGroup *g : locked)
        EXPECT_TRUE(g->Locked);
    EXPECT_FALSE(shortStatistics->Locked);
    MainWindow->MenuItemViewLockView->trigger();
    for (TVestaDockGroup *g : locked)
        EXPECT_FALSE(g->Locked);

    // The map group is not kept on top until it is shown through its View item.
    EXPECT_FALSE(map->AlwaysOnTop());
    MainWindow->MenuItemViewQSOMap->trigger();
    EXPECT_TRUE(map->isVisible());
    EXPECT_TRUE(map->AlwaysOnTop());
    EXPECT_TRUE(MainWindow->MenuItemViewQSOMap->isChecked());
    map->hide();
}

TEST_F(MainMenuTest, PostContestEntryTakesTheSelectedContactsTimeAndDate)
{
    Start();
    ASSERT_TRUE(NewContest(File("p.vhf")));
    // The contact is entered at 12:34:56; the tick makes the entry clock take that time first.
    Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(12, 34, 56), Qt::UTC));
    LogForm->EntryClock->ClockTimerTimer();
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    // The clock then moves to another day at 15:00, so a time of 12:34 below can only come from
    // the selected contact.
    Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 5), QTime(15, 0), Qt::UTC));
    LogForm->Grid->RefreshRows();
    LogForm->Grid->First();
    QStringList dialogs;
    // Records the date and time the dialog was offered and answers false; exactly one call is
    // expected.
    LogForm->Peers.DateTimeDialog = [&](QString &date, QString &time) {
        dialogs << date + " " + time;
        return false;
    };
    MainWindow->MenuItemViewPostContestClick();
    EXPECT_TRUE(MainWindow->MenuItemViewPostContest->isChecked());
    // Post-contest entry sets EntryMode 3 and shows the Print menu.
    EXPECT_EQ(LogForm->EntryMode, 3);
    EXPECT_TRUE(MainWindow->MenuPrint->menuAction()->isVisible());
    EXPECT_EQ(LogForm->Time->text(), QStringLiteral("12:34"));
    // Contacts keep their time to the minute.
    EXPECT_EQ(LogForm->Time->property("Tag").toInt(), 0);
    ASSERT_EQ(dialogs.size(), 1);
    // The date offered is the one now in the Date field; the check below accepts either of two
    // date formats.
    EXPECT_EQ(dialogs[0], LogForm->Date->text() + " 12:34");
    EXPECT_TRUE(LogForm->Date->text().contains(QStringLiteral("04.05.2024")) ||
                LogForm->Date->text().contains(QStringLiteral("2024-05-04")))
        << LogForm->Date->text().toStdString();

    // Leaving post-contest from any mode, here 1, unchecks the item, sets EntryMode to 0 and hides
    // Print again.
    LogForm->EntryMode = 1;
    LogForm->Peers.PostContestCommand();
    EXPECT_FALSE(MainWindow->MenuItemViewPostContest->isChecked());
    EXPECT_EQ(LogForm->EntryMode, 0);
    EXPECT_FALSE(MainWindow->MenuPrint->menuAction()->isVisible());
}

TEST_F(MainMenuTest, OptionsAreSavedAndTheDefaultCallAndLocatorReadAgain)
{
    Start();
    ASSERT_TRUE(NewContest(File("o.vhf")));
    // Queued because the Options item opens its dialog modally; the lambda fills the defaults and
    // closes it from inside that loop.
    QTimer::singleShot(0, [] {
        Options->DefaultCall->setText(QStringLiteral("S5"));
        Options->DefaultUL->setText(QStringLiteral("JO"));
        Options->ButtonClose->click();
    });
    MainWindow->MenuItemSettingsOptions->trigger();
    // The log reads the default call and locator again on close, and DefaultUL is saved under
    // General.
    EXPECT_EQ(LogForm->Log->DefaultCall, QStringLiteral("S5"));
    EXPECT_EQ(LogForm->Log->DefaultWWL, QStringLiteral("JO"));
    EXPECT_EQ(TIniFile(File("Tropolog.ini")).ReadString("General", "DefaultUL", QString()), QStringLiteral("JO"));
}

// F12 is the main window's "ToCallField" and the entry line's "To CQ Frequency": the focused
// entry line wins; elsewhere the main window's item moves the focus to Call.
TEST_F(MainMenuTest, AKeyOfBothTheMainWindowAndTheFocusedWindowGoesToTheFocusedOne)
{
    Start();
    ASSERT_TRUE(NewContest(File("f.vhf")));
    // The closed contest data dialog leaves the offscreen desktop's activation behind.
    QApplication::setActiveWindow(MainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));
    // 144.3 MHz is stored as the CQ frequency, then the rig is tuned to 144.1 MHz.
    LogForm->SetRigFrequency(144300000);
    LogForm->StoreCQFrequency();
    LogForm->SetRigFrequency(144100000);
    TypeInto(LogForm->Call, QStringLiteral("S5"));
    // With the Call field focused, F12 goes to the entry line and returns the rig to the stored
    // 144.3 MHz.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_EQ(LogForm->CurrentFrequency(), 144300000);

    LogForm->Grid->LogGrid->setFocus();
    // With the grid focused, the main window's F12 item takes it and moves the focus to Call.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_EQ(QApplication::focusWidget(), LogForm->Call);
}

// The apply step on closing the options.
TEST_F(MainMenuTest, ClosingTheOptionsAppliesThem)
{
    Start();
    QStringList calls;
    Options->Operations.LocalIPAddresses = [] { return QStringList{"10.0.0.7", "192.168.1.2"}; };
    Options->Operations.SetBroadcastAddress = [&](const QString &a) { calls << "broadcast " + a; };
    Options->Operations.Warning = [&](const QString &t) { calls << "warning " + t; };
    // A missing backup folder yields the warning, recorded ahead of the broadcast change.
    Options->Operations.FolderExists = [](const QString &) { return false; };
    Options->CheckAutoIP->setChecked(true);  // its designed value (the fixture turns it off)
    Options->CheckEnableBackup->setChecked(true);
    // 45 s becomes the backup timer's 45000 ms interval.
    Options->EditBackupInterval->setValue(45);
    Options->CheckFTPBackup->setChecked(false);
    Options->CheckFTPUpload->setChecked(true);
    QTimer::singleShot(0, [] { Options->ButtonClose->click(); });
    Options->exec();
    EXPECT_EQ(calls, (QStringList{"warning Backup directory does not exist!", "broadcast 10.0.0.255"}));
    EXPECT_EQ(Options->EditBroadcast->text(), QStringLiteral("10.0.0.255"));
    EXPECT_TRUE(LogForm->Backup->TimerBackupTable->isActive());
    EXPECT_EQ(LogForm->Backup->TimerBackupTable->interval(), 45000);
    // With these settings the test expects FTP Upload hidden and Publish shown.
    EXPECT_TRUE(MainWindow->SpeedBtnFTPUpload->isHidden());
    EXPECT_FALSE(MainWindow->SpeedBtn_Publish->isHidden());

    // A zero interval leaves the backups off; no address changes nothing.
    calls.clear();
    // The minimum is lowered so the spin box accepts 0 rather than clamping it.
    Options->EditBackupInterval->setMinimum(0);
    Options->EditBackupInterval->setValue(0);
    // No local addresses leaves the broadcast field as it was, so the last broadcast set is the
    // typed 1.2.3.255.
    Options->Operations.LocalIPAddresses = [] { return QStringList(); };
    Options->EditBroadcast->setText(QStringLiteral("1.2.3.255"));
    Options->ApplyOptions();
    EXPECT_FALSE(LogForm->Backup->TimerBackupTable->isActive());
    EXPECT_EQ(calls.last(), QStringLiteral("broadcast 1.2.3.255"));
}

// Without the keyer status window its section passes through a run unchanged.
TEST_F(MainMenuTest, TheKeyerStatusSectionPassesThroughARun)
{
    {
        // The block ends the writer before Start reads the file.
        TIniFile ini(File("Tropolog.ini"));
        ini.WriteString("KeyerStatus", "AutoRepeatPause", "2500");
        ini.WriteString("KeyerStatus", "CWSpeed", "31");
        ini.WriteString("KeyerStatus", "AutoRepeat", "1");
        ini.WriteString("Backup", "EnableFTPBackup", "0");
        ini.WriteString("Announceing", "PublishToWeb", "1");
    }
    Start();
    // The show stage loads and applies the options.
    EXPECT_TRUE(MainWindow->SpeedBtnFTPUpload->isHidden());
    EXPECT_FALSE(MainWindow->SpeedBtn_Publish->isHidden());
    Stop();
    TIniFile ini(File("Tropolog.ini"));
    QStringList values;
    // Lines come as key=value; the first three must be the stored ones in their order, whatever
    // keys follow.
    ini.ReadSectionValues("KeyerStatus", values);
    // The keyer status window keeps the stored values and adds its own keys.
    EXPECT_EQ(values.mid(0, 3), (QStringList{"AutoRepeatPause=2500", "CWSpeed=31", "AutoRepeat=1"}));
    // The options were saved at exit.
    EXPECT_EQ(ini.ReadString("General", "FontForInputs", QString()), QStringLiteral("R93O"));
}

namespace {

// Records what the program grabs instead of grabbing it.
class TFakeHotKey : public TGlobalHotKey {
public:
    // Logs into the caller's list instead of grabbing the key.
    explicit TFakeHotKey(QStringList *Log) : FLog(Log) {}
    // Keeps the callback for Press and reports success every time.
    bool Register(const QKeySequence &Key, std::function<void()> Pressed) override
    {
        *FLog << "register " + Key.toString();
        FPressed = std::move(Pressed);
        return FRegistered = true;
    }
    void Unregister() override
    {
        // Logs only when a key is held, so a repeated unregister adds one line at most.
        if (FRegistered)
            *FLog << QStringLiteral("unregister");
        FRegistered = false;
    }
    bool Registered() const override { return FRegistered; }
    // Valid only after Register; before it the stored function is empty and calling it throws
    // std::bad_function_call.
    void Press() { FPressed(); }

private:
    QStringList *FLog;
    std::function<void()> FPressed;
    bool FRegistered = false;
};

}

// The hot key is grabbed at the show stage only with the option on, runs the Escape command when
// pressed, and is let go when the window closes.
TEST_F(MainMenuTest, TheCallFieldHotKeyFollowsTheOptionAtTheShowStage)
{
    for (bool option : {false, true}) {
        SCOPED_TRACE(option);
        QStringList log;
        TFakeHotKey *fake = nullptr;
        // The program makes its hot key through this factory; fake keeps a pointer to the instance
        // the program owns, so the test can press it.
        GlobalHotKeyFactory = [&] {
            auto made = std::make_unique<TFakeHotKey>(&log);
            fake = made.get();
            return made;
        };
        // Written before Start, because the option is read at the show stage.
        TIniFile(File("Tropolog.ini")).WriteBool("General", "BringToCallGlobaly", option);
        Start();
        // The Escape command aborts the CW keyer, which then tells it has sent.
        int escapes = 0;
        // Installing a custom keyer lets the Escape command's abort be counted through OnSent.
        LogForm->SetKeyer(std::make_unique<TCustomKeyer>());
        QObject::connect(LogForm->KeyerThread.get(), &TCustomKeyer::OnSent, [&] { ++escapes; });
        if (option) {
            EXPECT_EQ(log, QStringList{"register Esc"});
            ASSERT_TRUE(fake);
            // One press runs the Escape command once.
            fake->Press();
            EXPECT_EQ(escapes, 1);
        } else {
            EXPECT_TRUE(log.isEmpty());
        }
        MainWindow->close();
        // Closing the window alone releases the key, and only when it was grabbed.
        EXPECT_EQ(log.contains(QStringLiteral("unregister")), option);
        Stop();
        // Cleared so later tests get the normal hot key.
        GlobalHotKeyFactory = nullptr;
    }
}

// The hidden Keyer menu's keys reach the message command with their names from any entry field.
TEST_F(MainMenuTest, MessageKeysGoToTheKeyerWithTheirNames)
{
    Start();
    ASSERT_TRUE(NewContest(File("k.vhf")));
    QApplication::setActiveWindow(MainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));
    QStringList keys;
    for (QAction *item : MainWindow->MenuItemKeyerKeys)
        QObject::connect(item, &QAction::triggered, [&keys, item] { keys << item->data().toString(); });
    TypeInto(LogForm->Call, QStringLiteral("S5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // Shift+F3 arrives as "SF3", and F10 typed from the locator field reaches the keyer just as F1
    // does from Call.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, Qt::ShiftModifier);
    TypeInto(LogForm->Received_WWL, QStringLiteral("JN"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(keys, (QStringList{"F1", "SF3", "F10"}));
}
