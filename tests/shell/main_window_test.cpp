// The program's forms in their start order on a temporary program folder: start, the contest
// commands, exit and the next start, through the real main window, entry window and contest
// data dialog.
#include "core/contest_table.h"
#include "core/contest_types.h"
#include "core/custom_log.h"
#include "core/database_form.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "frame/vesta_db_grid.h"
#include "entry/partial_call_search_form.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "frame/dock_group.h"
#include "shell/main_window.h"
#include "program_fixture.h"
#include "program_keys.h"
#include "test_support.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class MainWindowTest : public TProgramTest {
protected:
    void Start() { StartProgram(true); }
    void Stop() { StopProgram(); }
    QString Key(const QString &file, const QString &section, const QString &key) { return IniKey(file, section, key); }

    // File > New with the contest data dialog filled as an operator would and closed.
    bool NewContest(const QString &file, const QString &name) { return NewContestWith(file, {.Name = name}); }

    // Counts the rows of the contest table through the program's own open database, so the count
    // shows what the program has stored. It returns -1 when no contest database is open, which
    // keeps it apart from an open but empty contest that counts 0.
    int Rows()
    {
        if (!DBF->ContestDatabase())
            return -1;
        TQuery q(*DBF->ContestDatabase(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
        q.Next();
        return q.Int(0);
    }
    // Number, call and band of every contact, in their order.
    QStringList Contacts()
    {
        // An empty list stands for no open contest, so a comparison against expected contacts
        // fails instead of crashing on a null database.
        QStringList contacts;
        if (!DBF->ContestDatabase())
            return contacts;
        // Rows are ordered by Sent_QSO_number so the list can be compared as a sequence. A contact
        // numbered 1 with call S51XYZ on 432 MHz comes out as "1 S51XYZ 432 MHz".
        TQuery q(*DBF->ContestDatabase(),
                 QStringLiteral("SELECT Sent_QSO_number, Call, Band FROM %1 ORDER BY Sent_QSO_number").arg(ContestTableName));
        while (q.Next())
            contacts << q.Text(0) + QLatin1Char(' ') + q.Text(1) + QLatin1Char(' ') + q.Text(2);
        return contacts;
    }
    bool EntryLineEnabled() const
    {
        // Both the dock group and the entry panel must be enabled. An open contest enables both,
        // and a closed or refused one leaves at least one disabled.
        return LogForm->Group()->isEnabled() && LogForm->PanelVnosPodatkov->isEnabled();
    }
};

}

TEST_F(MainWindowTest, AFirstStartOpensNoContestAndExitWritesTheWindowKeys)
{
    TScopedMessageCapture messages;
    Start();
    EXPECT_FALSE(MainWindow->ContestOpen);
    EXPECT_FALSE(EntryLineEnabled());
    EXPECT_EQ(MainWindow->windowTitle(), T_Tropolog::DesignedCaption());
    EXPECT_TRUE(QFileInfo(File(QStringLiteral("Temp"))).isDir());
    // The entry window stands docked in the main window.
    EXPECT_FALSE(LogForm->Group()->Floating());
    EXPECT_TRUE(LogForm->Group()->isVisible());
    Stop();
    const QString ini = File(QStringLiteral("Tropolog.ini"));
    EXPECT_NE(Key(ini, QStringLiteral("_Tropolog"), QStringLiteral("FormWidth")), QStringLiteral("<none>"));
    EXPECT_EQ(Key(ini, QStringLiteral("LogForm"), QStringLiteral("Floating")), QStringLiteral("0"));
    EXPECT_EQ(Key(ini, QStringLiteral("LogForm"), QStringLiteral("Visible")), QStringLiteral("1"));
    EXPECT_EQ(Key(ini, QStringLiteral("Main"), QStringLiteral("LastOpened")), QStringLiteral("<none>"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowTest, WithoutATemporaryFolderTheStartRunsOnceAndAsksToEnd)
{
    // A plain file named Temp takes the place where the temporary folder must be created, so the
    // program cannot make that folder.
    QFile blocker(File(QStringLiteral("Temp")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TScopedMessageCapture messages;
    Start();
    // Exactly one message is expected, so the failure is reported once and the start does not go
    // on to raise further errors.
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].startsWith(QStringLiteral("Failed to create temporary directory ")));
    EXPECT_TRUE(messages.Texts()[0].endsWith(QStringLiteral(" program will now exit!")));
    EXPECT_TRUE(MainWindow->TerminateRequested);
    // The show handler ran too.
    EXPECT_TRUE(MainWindow->UserInfoIni != nullptr);
}

TEST_F(MainWindowTest, ANewContestIsLoggedFromTheKeyboardAndReopensAtTheNextStart)
{
    TScopedMessageCapture messages;
    Start();
    const QString vhf = File(QStringLiteral("May.vhf"));
    ASSERT_TRUE(NewContest(vhf, QStringLiteral("May contest")));
    EXPECT_EQ(Key(vhf, QStringLiteral("Program"), QStringLiteral("Version")), QStringLiteral("Tropolog V1.0"));
    EXPECT_EQ(Key(vhf, QStringLiteral("Program"), QStringLiteral("TableVersion")), QStringLiteral("2.0"));
    EXPECT_EQ(Key(vhf, QStringLiteral("General"), QStringLiteral("PCall")), QStringLiteral("S59ABC"));
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("May.dat"))));
    EXPECT_TRUE(EntryLineEnabled());
    EXPECT_EQ(MainWindow->windowTitle(),
              QStringLiteral("May contest (%1) - ").arg(vhf) + T_Tropolog::DesignedCaption());
    EXPECT_EQ(MainWindow->RecentList.Files.value(0), vhf);
    // The contest as filled by NewContestWith offers two bands, and index 1 is the 432 MHz band
    // that the contacts below are logged on.
    EXPECT_EQ(LogForm->Band->count(), 2);

    LogForm->Band->setCurrentIndex(1);  // 432 MHz
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    EnterContact(QStringLiteral("OE3XYZ"), QStringLiteral("7"), QStringLiteral("JN88EF"));
    ASSERT_EQ(Rows(), 3);
    LogForm->Mode->setCurrentIndex(1);  // CW
    MainWindow->SetActiveOperator(QStringLiteral("S51A"));
    // Band index, mode index and active operator are written to the contest file at exit. The
    // contest path goes into both LastOpened and the first recent item, so the next start can find
    // the contest again.
    Stop();
    EXPECT_EQ(Key(vhf, QStringLiteral("Program"), QStringLiteral("ActiveBand")), QStringLiteral("1"));
    EXPECT_EQ(Key(vhf, QStringLiteral("Program"), QStringLiteral("ActiveMode")), QStringLiteral("1"));
    EXPECT_EQ(Key(vhf, QStringLiteral("Program"), QStringLiteral("ActiveOperator")), QStringLiteral("S51A"));
    EXPECT_EQ(Key(File(QStringLiteral("Tropolog.ini")), QStringLiteral("Main"), QStringLiteral("LastOpened")), vhf);
    EXPECT_EQ(Key(File(QStringLiteral("Tropolog.ini")), QStringLiteral("RecentFiles"), QStringLiteral("Item00")), vhf);

    // The second start reopens the contest named by LastOpened. It restores the band, mode and
    // operator saved at exit and the contest name from the .vhf file.
    Start();
    EXPECT_TRUE(MainWindow->ContestOpen);
    EXPECT_TRUE(EntryLineEnabled());
    EXPECT_EQ(Contacts(), (QStringList{QStringLiteral("1 S51XYZ 432 MHz"), QStringLiteral("2 S52AA 432 MHz"),
                                       QStringLiteral("3 OE3XYZ 432 MHz")}));
    EXPECT_EQ(LogForm->Band->currentText(), QStringLiteral("432 MHz"));
    EXPECT_EQ(LogForm->Mode->currentText(), QStringLiteral("CW"));
    EXPECT_EQ(MainWindow->ActiveOperator(), QStringLiteral("S51A"));
    EXPECT_EQ(DataForm->ContestName->text(), QStringLiteral("May contest"));
    // Three contacts numbered 1 to 3 are in the table, so the next number offered is 4.
    EXPECT_EQ(LogForm->Sent_QSO_number->text(), QStringLiteral("4"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// Reusing the same .vhf path for File > New replaces the contest rather than reopening it. The one
// contact logged under "First" is gone, and TName now holds the new name.
TEST_F(MainWindowTest, NewOverTheOpenContestStartsEmpty)
{
    Start();
    const QString vhf = File(QStringLiteral("Same.vhf"));
    ASSERT_TRUE(NewContest(vhf, QStringLiteral("First")));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    ASSERT_EQ(Rows(), 1);
    ASSERT_TRUE(NewContest(vhf, QStringLiteral("Second")));
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Key(vhf, QStringLiteral("General"), QStringLiteral("TName")), QStringLiteral("Second"));
}

TEST_F(MainWindowTest, OpenChecksTheMarksAndSkipsAMissingFileSilently)
{
    Start();
    const QString good = File(QStringLiteral("Good.vhf"));
    ASSERT_TRUE(NewContest(good, QStringLiteral("Good")));
    const QString old = File(QStringLiteral("Old.vhf"));
    // Both the .vhf file and its .dat table are copied, so Old differs from Good only in the
    // TableVersion mark written below.
    QFile::copy(good, old);
    QFile::copy(File(QStringLiteral("Good.dat")), File(QStringLiteral("Old.dat")));
    {
        // The TIniFile lives only inside this block, so its handle on Old.vhf is gone before the
        // program opens that file.
        TIniFile ini(old);
        ini.WriteString(QStringLiteral("Program"), QStringLiteral("TableVersion"), QStringLiteral("1.0"));
    }
    TScopedMessageCapture messages;
    // A contest file that does not exist is refused without any message.
    EXPECT_FALSE(MainWindow->OpenContest(File(QStringLiteral("Gone.vhf"))));
    EXPECT_TRUE(messages.Texts().isEmpty());
    // A TableVersion of 1.0 is refused with the upgrade message. The entry line stays disabled
    // because no contest is open afterwards.
    EXPECT_FALSE(MainWindow->OpenContest(old));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Sorry wrong contest file version. Please upgrade!")});
    EXPECT_FALSE(MainWindow->ContestOpen);
    EXPECT_FALSE(EntryLineEnabled());
    // Good.vhf itself is intact, but its table file is removed, so opening it fails with a generic
    // error message.
    QFile::remove(File(QStringLiteral("Good.dat")));
    messages.Clear();
    EXPECT_FALSE(MainWindow->OpenContest(good));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Error opening file!")});
    // The refused file is tried again at the next start.
    Stop();
    // Even though the last open was refused, LastOpened still names Good.vhf after exit.
    EXPECT_EQ(Key(File(QStringLiteral("Tropolog.ini")), QStringLiteral("Main"), QStringLiteral("LastOpened")), good);
}

TEST_F(MainWindowTest, SaveAsCopiesTheContestAndOpensTheCopy)
{
    Start();
    const QString vhf = File(QStringLiteral("A.vhf"));
    ASSERT_TRUE(NewContest(vhf, QStringLiteral("A")));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    // The sub folder must exist so that the path sub/../A.vhf resolves to the open contest file.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
    TScopedMessageCapture messages;
    // The same file by another spelling: nothing happens.
    EXPECT_FALSE(MainWindow->SaveContestAs(Dir.path() + QStringLiteral("/sub/../A.vhf")));
    EXPECT_EQ(MainWindow->ContestIni->FileName(), vhf);
    EXPECT_EQ(Rows(), 1);

    const QString copy = File(QStringLiteral("B.vhf"));
    // A real new name copies the contest and switches the program to the copy. The copy keeps the
    // contest name from the source, and the recent list gets the copy first and the source second.
    ASSERT_TRUE(MainWindow->SaveContestAs(copy));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(MainWindow->ContestIni->FileName(), copy);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Key(copy, QStringLiteral("General"), QStringLiteral("TName")), QStringLiteral("A"));
    EXPECT_EQ(MainWindow->RecentList.Files.mid(0, 2), (QStringList{copy, vhf}));
    // The copy is a contest of its own.
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    EXPECT_EQ(Rows(), 2);
    ASSERT_TRUE(MainWindow->OpenContest(vhf));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(MainWindowTest, ADamagedTableIsRepairedAtOpenAndALockedOneIsLeftAlone)
{
    Start();
    const QString vhf = File(QStringLiteral("R.vhf"));
    ASSERT_TRUE(NewContest(vhf, QStringLiteral("R")));
    // The contest is closed first so the program holds no handle on R.dat while it is overwritten.
    MainWindow->CloseContest();
    {
        QFile file(File(QStringLiteral("R.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 8192 bytes of one repeated value leave R.dat unreadable as a table.
        file.write(QByteArray(8192, '\x11'));
    }
    TScopedMessageCapture messages;
    // The open still succeeds. It reports the repair with a recovered count of 0 and enables the
    // entry line.
    EXPECT_TRUE(MainWindow->OpenContest(vhf));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Table was corrupted, 0 QSO's recovered")});
    EXPECT_TRUE(EntryLineEnabled());

    MainWindow->CloseContest();
    TDatabase other;
    // A second connection to the same R.dat takes an exclusive transaction, so the program cannot
    // use the table while the lock is held.
    other.Open(File(QStringLiteral("R.dat")), false);
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    messages.Clear();
    // The locked table makes the open fail with a single message about another station, and the
    // entry line stays disabled.
    EXPECT_FALSE(MainWindow->OpenContest(vhf));
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].contains(QStringLiteral("locked by another station")));
    EXPECT_FALSE(EntryLineEnabled());
    // Rolling back releases the exclusive lock so the temporary folder can be cleaned up.
    other.Exec(QStringLiteral("ROLLBACK"));
}

TEST_F(MainWindowTest, ThePartialCallSearchWindowIsToggledFromTheViewMenuAndKeepsItsPlace)
{
    TScopedMessageCapture messages;
    Start();
    ASSERT_TRUE(NewContest(File(QStringLiteral("June.vhf")), QStringLiteral("June contest")));
    TVestaDockGroup *group = PartialCallSearch->Group();
    // A fresh INI file: floating, hidden, unchecked.
    EXPECT_TRUE(group->Floating());
    EXPECT_FALSE(group->isVisible());
    EXPECT_FALSE(MainWindow->MenuItemViewPartialCallSearch->isChecked());

    // One trigger of the View menu item shows the group on top and checks the item, so the menu
    // check always mirrors the group's visibility.
    MainWindow->MenuItemViewPartialCallSearch->trigger();
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(group->AlwaysOnTop());
    EXPECT_TRUE(MainWindow->MenuItemViewPartialCallSearch->isChecked());
    // The requested position is read back from the window, because the window system may place it
    // differently from what was asked. That read-back position is what the INI file and the next
    // start must reproduce.
    group->window()->move(120, 140);
    const QPoint placed = group->window()->pos();
    Stop();
    const QString ini = File(QStringLiteral("Tropolog.ini"));
    // The section name is spelled ParitalCallSearch, and these keys are looked up under exactly
    // that spelling.
    EXPECT_EQ(Key(ini, QStringLiteral("ParitalCallSearch"), QStringLiteral("Visible")), QStringLiteral("1"));
    EXPECT_EQ(Key(ini, QStringLiteral("ParitalCallSearch"), QStringLiteral("Floating")), QStringLiteral("1"));
    EXPECT_EQ(Key(ini, QStringLiteral("ParitalCallSearch"), QStringLiteral("FormLeft")), QString::number(placed.x()));

    Start();
    group = PartialCallSearch->Group();
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(MainWindow->MenuItemViewPartialCallSearch->isChecked());
    // After the restart the group is shown again at the stored position with its menu item
    // checked. A second trigger then hides it and unchecks the item.
    EXPECT_EQ(group->window()->pos(), placed);
    MainWindow->MenuItemViewPartialCallSearch->trigger();
    EXPECT_FALSE(group->isVisible());
    EXPECT_FALSE(MainWindow->MenuItemViewPartialCallSearch->isChecked());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowTest, FileNewStartsInTheProgramFolderUntilAFileIsChosen)
{
    Start();
    QString shown;
    // MenuItemFileNewClick blocks in the modal save dialog. The zero-delay timer fires only once
    // that dialog's event loop runs, records the directory it shows, and rejects the dialog so the
    // click returns.
    const auto look = [&shown] {
        QTimer::singleShot(0, [&shown] {
            shown = MainWindow->SaveDlg->directory().absolutePath();
            MainWindow->SaveDlg->reject();
        });
    };
    // look must be called before each click, because the click does not return until the dialog is
    // closed.
    look();
    MainWindow->MenuItemFileNewClick();
    // Canonical paths are compared so that a symbolic link or a different spelling of the
    // temporary folder does not make equal folders look different.
    EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(Dir.path()).canonicalFilePath());

    // A folder of the operator's choosing is kept once a file there has been chosen.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("contests")));
    // A directory set and a file chosen in the dialog take the place of the program folder for the
    // next File > New.
    MainWindow->SaveDlg->setDirectory(File(QStringLiteral("contests")));
    MainWindow->SaveDlg->selectFile(File(QStringLiteral("contests/May.vhf")));
    look();
    MainWindow->MenuItemFileNewClick();
    EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(File(QStringLiteral("contests"))).canonicalFilePath());
}

TEST_F(MainWindowTest, CheckingABandBeforeTheCurrentOneKeepsTheEntryLineOnItsBand)
{
    TScopedMessageCapture messages;
    Start();
    // The timer fills the contest data dialog once NewContest has opened it and then closes it
    // with the Close button. Frequency[4] is the box that yields the 432 MHz band, as the first
    // check after NewContest shows.
    QTimer::singleShot(0, [] {
        DataForm->ContestName->setText(QStringLiteral("UHF"));
        DataForm->Call->SetText(QStringLiteral("S59ABC"));
        DataForm->WWL_sent->SetText(QStringLiteral("JN76TA"));
        DataForm->Frequency[4]->setChecked(true);
        DataForm->CloseButton->click();
    });
    ASSERT_TRUE(MainWindow->NewContest(File(QStringLiteral("Uhf.vhf"))));
    ASSERT_EQ(LogForm->Band->currentText(), QStringLiteral("432 MHz"));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    // One contact on 432 MHz makes the next number 2.
    ASSERT_EQ(LogForm->Sent_QSO_number->text(), QStringLiteral("2"));

    // 144 MHz comes before 432 MHz in the list.
    DataForm->Frequency[3]->setChecked(true);
    // ApplyToLog carries the changed boxes into the entry window. Adding 144 MHz grows the band
    // list to 2 but leaves the current band and its next number as they were.
    DataForm->ApplyToLog();
    EXPECT_EQ(LogForm->Band->count(), 2);
    EXPECT_EQ(LogForm->Band->currentText(), QStringLiteral("432 MHz"));
    EXPECT_EQ(LogForm->Sent_QSO_number->text(), QStringLiteral("2"));

    // The current band unchecked: the entry line moves to the remaining band and numbers for it.
    DataForm->Frequency[4]->setChecked(false);
    // With 432 MHz unchecked, only 144 MHz remains, so the entry line has to move to that band.
    DataForm->ApplyToLog();
    EXPECT_EQ(LogForm->Band->currentText(), QStringLiteral("144 MHz"));
    // The entry window's clock keeps the next number of the band.
    EXPECT_TRUE(QTest::qWaitFor([] { return LogForm->Sent_QSO_number->text() == QStringLiteral("1"); }, 10000));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowTest, ANewContestWhoseOldFilesCannotBeDeletedIsNotCreated)
{
    Start();
    const QString open = File(QStringLiteral("Open.vhf"));
    ASSERT_TRUE(NewContest(open, QStringLiteral("Open")));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    // A folder where the table of the new name should go cannot be deleted as a file.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Busy.dat/inner")));
    TScopedMessageCapture messages;
    // The failure leaves exactly one message naming Busy.dat and creates no Busy.vhf.
    EXPECT_FALSE(MainWindow->NewContest(File(QStringLiteral("Busy.vhf"))));
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].contains(QStringLiteral("Busy.dat"))) << messages.Texts()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("Busy.vhf"))));
    // The contest that was open is open again, with its contact.
    EXPECT_TRUE(MainWindow->ContestOpen);
    EXPECT_EQ(MainWindow->ContestIni->FileName(), open);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(MainWindowTest, AFailedSaveAsKeepsTheContestOpenAndWritesNothing)
{
    Start();
    const QString vhf = File(QStringLiteral("A.vhf"));
    ASSERT_TRUE(NewContest(vhf, QStringLiteral("A")));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    TScopedMessageCapture messages;
    // The folder "none" does not exist, so the copy cannot be written.
    EXPECT_FALSE(MainWindow->SaveContestAs(File(QStringLiteral("none/B.vhf"))));
    // The failure gives one message and creates no folder. The open contest, its row count and the
    // head of the recent list are all unchanged.
    EXPECT_EQ(messages.Texts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("none"))));
    EXPECT_TRUE(MainWindow->ContestOpen);
    EXPECT_EQ(MainWindow->ContestIni->FileName(), vhf);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(MainWindow->RecentList.Files.value(0), vhf);
}

TEST_F(MainWindowTest, TheGridLayoutIsKeptAtExitInNormalEntryButNotInPostContestEntry)
{
    const QString ini = File(QStringLiteral("Tropolog.ini"));
    // Each pass removes Tropolog.ini first, so every key read afterwards was written by that
    // pass's exit alone.
    for (const int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        QFile::remove(ini);
        Start();
        ASSERT_TRUE(NewContest(File(QStringLiteral("Grid.vhf")), QStringLiteral("Grid")));
        // EntryMode is set just before exit, so it is the mode that the exit code sees.
        LogForm->EntryMode = mode;
        Stop();
        // The dock groups are kept in both modes, the column layout only in normal entry.
        EXPECT_EQ(Key(ini, QStringLiteral("LogForm"), QStringLiteral("Visible")), QStringLiteral("1"));
        // Column[0].Index appears in the LogGrid section only when EntryMode is 0. With mode 3 it
        // stays absent while the LogForm dock keys are still written.
        EXPECT_EQ(Key(ini, QStringLiteral("LogGrid"), QStringLiteral("Column[0].Index")) != QStringLiteral("<none>"),
                  mode == 0);
    }
}

TEST_F(MainWindowTest, TheRecentFileItemsReopenTheirContests)
{
    Start();
    const QString first = File(QStringLiteral("First.vhf"));
    const QString second = File(QStringLiteral("Second.vhf"));
    ASSERT_TRUE(NewContest(first, QStringLiteral("First")));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    ASSERT_TRUE(NewContest(second, QStringLiteral("Second")));
    // The second contest starts empty. After two contests the recent list holds exactly two files,
    // so item 1 is the first contest and item 2 is hidden.
    ASSERT_EQ(Rows(), 0);
    ASSERT_TRUE(MainWindow->RecentItems[1]->isVisible());
    EXPECT_EQ(MainWindow->RecentItems[1]->text(), first);
    EXPECT_FALSE(MainWindow->RecentItems[2]->isVisible());

    // Triggering a recent item opens its contest with its one contact. That file moves to item 0
    // and pushes the other contest down to item 1.
    MainWindow->RecentItems[1]->trigger();
    EXPECT_EQ(MainWindow->ContestIni->FileName(), first);
    EXPECT_TRUE(MainWindow->ContestOpen);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(MainWindow->RecentItems[0]->text(), first);
    EXPECT_EQ(MainWindow->RecentItems[1]->text(), second);
}

TEST_F(MainWindowTest, ALastOpenedContestThatIsGoneIsSkippedSilentlyAndKeptForTheNextStart)
{
    const QString ini = File(QStringLiteral("Tropolog.ini"));
    const QString gone = File(QStringLiteral("Gone.vhf"));
    {
        // Only LastOpened is written, and it names a contest file that is not there, before the
        // program starts.
        TIniFile main(ini);
        main.WriteString(QStringLiteral("Main"), QStringLiteral("LastOpened"), gone);
    }
    TScopedMessageCapture messages;
    Start();
    // The missing contest is skipped: no contest opens, the title stays plain, and no message
    // appears.
    EXPECT_FALSE(MainWindow->ContestOpen);
    EXPECT_FALSE(EntryLineEnabled());
    EXPECT_EQ(MainWindow->windowTitle(), T_Tropolog::DesignedCaption());
    Stop();
    // Exit leaves LastOpened naming the missing file instead of clearing it.
    EXPECT_EQ(Key(ini, QStringLiteral("Main"), QStringLiteral("LastOpened")), gone);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowTest, EscapeLeavesAnEditedContactFromTheKeyboard)
{
    TScopedMessageCapture messages;
    Start();
    ASSERT_TRUE(NewContest(File(QStringLiteral("Edit.vhf")), QStringLiteral("Edit")));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    // The operator double-clicks the first contact in the grid ...
    ASSERT_TRUE(LogForm->Log->LoadQSOForEdit(LogForm->Band->currentText(), 1));
    LogForm->Call->setFocus();
    ASSERT_EQ(LogForm->Call->text(), QStringLiteral("S51XYZ"));

    // ... and thinks better of it: Escape, wherever the keyboard is in the entry window.
    LogForm->Received_WWL->setFocus();
    // Escape is sent from the locator field rather than the call field, so it works from any field
    // of the entry line.
    QTest::keyClick(LogForm->Received_WWL, Qt::Key_Escape);
    // Escape ends the edit: EntryState goes back to 0, the call is cleared and the focus returns
    // to the call field. The number offered is 3, the next after the two stored contacts.
    EXPECT_EQ(LogForm->Log->EntryState, 0);
    EXPECT_EQ(LogForm->Call->text(), QString());
    EXPECT_EQ(LogForm->Sent_QSO_number->text(), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), LogForm->Call);

    // The next contact is a new one; the edited contact stays as it was.
    EnterContact(QStringLiteral("S53CC"), QStringLiteral("7"), QStringLiteral("JN75AA"));
    // The new contact takes number 3, and contact 1 keeps its call and band after the abandoned
    // edit.
    EXPECT_EQ(Contacts(), (QStringList{QStringLiteral("1 S51XYZ 144 MHz"), QStringLiteral("2 S52AA 144 MHz"),
                                       QStringLiteral("3 S53CC 144 MHz")}));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// KVP: the own exchange typed in the contest data counts as a multiplier in each mode the band has
// a valid contact in, from the moment the contest is created and after it is opened again.
TEST_F(MainWindowTest, TheOwnKVPExchangeCountsAsAMultiplierInTheScoreLine)
{
    TScopedMessageCapture messages;
    Start();
    const QString vhf = File(QStringLiteral("Kvp.vhf"));
    // Besides the usual fields, the dialog is set to the KVP kind with LetnicaLicence set to 95
    // and Frequency[16] checked. The LetnicaLicence text becomes the log's own exchange.
    QTimer::singleShot(0, [] {
        DataForm->ContestName->setText(QStringLiteral("KVP"));
        DataForm->Call->SetText(QStringLiteral("S59ABC"));
        DataForm->WWL_sent->SetText(QStringLiteral("JN76TA"));
        DataForm->ContestType->setCurrentIndex(ckKVP);
        DataForm->LetnicaLicence->setText(QStringLiteral("95"));
        DataForm->Frequency[16]->setChecked(true);
        DataForm->CloseButton->click();
    });
    ASSERT_TRUE(MainWindow->NewContest(vhf));
    ASSERT_TRUE(LogForm->Log);
    ASSERT_EQ(LogForm->Log->ContestKind, ckKVP);
    EXPECT_EQ(LogForm->Log->OwnExchange, QStringLiteral("95"));

    // Typing waits until the entry window's clock has filled the date, for up to 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->Date->text().isEmpty(); }, 10000));
    TypeInto(LogForm->Call, QStringLiteral("S51A"));
    TypeInto(LogForm->Received_Exchange, QStringLiteral("01"));
    // Return is sent to whichever widget has the focus after typing the exchange, and it stores
    // the contact as one row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(Rows(), 1);
    // One SSB contact, exchanges 01 and 95: 1 point times 2 multipliers.
    const QString line = LogForm->Log->ScoreLine();
    EXPECT_TRUE(line.contains(QStringLiteral("2 SSB Mult"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("Points=2"))) << line.toStdString();

    // After a restart the own exchange is read back from the contest, and the score line gives the
    // same 2 points.
    Stop();
    Start();
    ASSERT_TRUE(LogForm->Log);
    EXPECT_EQ(LogForm->Log->OwnExchange, QStringLiteral("95"));
    EXPECT_TRUE(LogForm->Log->ScoreLine().endsWith(QStringLiteral("Points=2")));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowTest, AnEntryWindowStoredAsASliverComesBackUsable)
{
    const QString ini = File(QStringLiteral("Tropolog.ini"));
    // Each pass removes Tropolog.ini and writes a LogForm section with a 100 × 30 size. The first
    // pass stores it as floating, the second as docked.
    for (const bool floating : {true, false}) {
        SCOPED_TRACE(floating ? "floating" : "docked");
        QFile::remove(ini);
        {
            TIniFile file(ini);
            const QString section = QStringLiteral("LogForm");
            file.WriteBool(section, QStringLiteral("Floating"), floating);
            file.WriteString(section, QStringLiteral("FormParent"), QStringLiteral("DockSite1"));
            file.WriteInteger(section, QStringLiteral("FormLeft"), 20);
            file.WriteInteger(section, QStringLiteral("FormTop"), 20);
            file.WriteInteger(section, QStringLiteral("FormWidth"), 100);
            file.WriteInteger(section, QStringLiteral("FormHeight"), 30);
            file.WriteBool(section, QStringLiteral("Visible"), true);
        }
        Start();
        ASSERT_TRUE(NewContest(File(QStringLiteral("Sliver.vhf")), QStringLiteral("Sliver")));
        QWidget *group = LogForm->Group();
        // processEvents lets pending layout work finish before the sizes are read. The group must
        // then be at least 400 × 200 and fit inside its window.
        const auto usable = [&] {
            QCoreApplication::processEvents();
            const int rowHeight = LogForm->Grid->LogGrid->verticalHeader()->defaultSectionSize();
            EXPECT_TRUE(group->isVisible());
            EXPECT_GE(group->width(), 400);
            EXPECT_GE(group->height(), 200);
            EXPECT_GE(group->window()->width(), group->width());
            EXPECT_GE(group->window()->height(), group->height());
            // The whole entry line shows, under a grid with room for a few rows.
            EXPECT_TRUE(LogForm->Call->isVisible());
            EXPECT_GE(LogForm->PanelVnosPodatkov->height(), LogForm->Call->height());
            // The grid viewport must be at least three default row heights tall, with the whole
            // entry line visible under it.
            EXPECT_GE(LogForm->Grid->LogGrid->viewport()->height(), 3 * rowHeight);
        };
        usable();
        // View > Log hides it and shows it again as it was.
        MainWindow->MenuItemViewLog->trigger();
        EXPECT_FALSE(group->isVisible());
        MainWindow->MenuItemViewLog->trigger();
        usable();
        Stop();
    }
}
