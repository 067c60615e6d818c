// Faults found by using the program as an operator does: the keyboard must never be left in a
// control that takes no typing, a stored contact must never be overwritten or stored on no
// band, and a table locked by another station must not put a message box in the typing.
#include "entry_fixture.h"
#include "core/custom_log.h"
#include "entry/log_grid.h"
#include "platform/messages.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QWidget>

namespace {

QString Number(const T_LogForm *form)
{
    return form->Sent_QSO_number->text();
}

}

TEST_F(EntryLineTest, ClearQSOWhileEditingKeepsTheEditedContactsNumber)
{
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    ASSERT_TRUE(Form->Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    ASSERT_EQ(Number(Form), QStringLiteral("1"));

    Form->Call->setFocus();
    QTest::keyClick(Form->Call, Qt::Key_W, Qt::AltModifier);  // Clear QSO
    EXPECT_EQ(Form->Call->text(), QString());
    EXPECT_EQ(Form->Log->EntryState, 1);
    // Not 0: a contact stored from this line must keep the edited contact's number.
    EXPECT_EQ(Number(Form), QStringLiteral("1"));

    EnterContact(QStringLiteral("S53CC"), QStringLiteral("7"), QStringLiteral("JN75AA"));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("S53CC"));
    EXPECT_EQ(Cell(2, QStringLiteral("Call")), QStringLiteral("S52AA"));
    EXPECT_EQ(Cell(0, QStringLiteral("Call")), QStringLiteral("<no row>"));
    EXPECT_EQ(Form->Log->EntryState, 0);
    EXPECT_EQ(Number(Form), QStringLiteral("3"));
}

TEST_F(EntryLineTest, TheModeChangeGivesTheReportsTheirForm)
{
    Form->Mode->setCurrentText(QStringLiteral("CW"));
    EXPECT_EQ(Form->Sent_RST->text(), QStringLiteral("599"));
    EXPECT_EQ(Form->Received_RST->text(), QStringLiteral("599"));
    EXPECT_EQ(Form->Sent_RST->Length, 3);
    EXPECT_EQ(Form->Received_RST->Length, 3);

    Form->Mode->setCurrentText(QStringLiteral("C/S"));  // sends CW, receives phone
    EXPECT_EQ(Form->Sent_RST->text(), QStringLiteral("59"));
    EXPECT_EQ(Form->Received_RST->text(), QStringLiteral("599"));
    EXPECT_EQ(Form->Sent_RST->Length, 2);
    EXPECT_EQ(Form->Received_RST->Length, 3);

    Form->Mode->setCurrentText(QStringLiteral("S/C"));
    EXPECT_EQ(Form->Sent_RST->text(), QStringLiteral("599"));
    EXPECT_EQ(Form->Received_RST->text(), QStringLiteral("59"));

    // A phone report with a letter keeps it.
    Form->Received_RST->SetText(QStringLiteral("59a"));
    Form->Mode->setCurrentText(QStringLiteral("SSB"));
    EXPECT_EQ(Form->Sent_RST->text(), QStringLiteral("59"));
    EXPECT_EQ(Form->Received_RST->text(), QStringLiteral("59a"));

    // A CW contact typed right after the change is stored with CW reports.
    Form->Received_RST->SetText(QStringLiteral("57"));
    Form->Mode->setCurrentText(QStringLiteral("CW"));
    EXPECT_EQ(Form->Received_RST->text(), QStringLiteral("579"));
    Form->Received_RST->SetText(QStringLiteral("599"));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EXPECT_EQ(Cell(1, QStringLiteral("Sent_RST")), QStringLiteral("599"));
    EXPECT_EQ(Cell(1, QStringLiteral("Received_RST")), QStringLiteral("599"));
}

TEST_F(EntryLineTest, AltMAndAltBStepThroughTheModesAndBands)
{
    ASSERT_EQ(Form->Mode->currentText(), QStringLiteral("SSB"));
    Form->Call->setFocus();
    QTest::keyClick(Form->Call, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(Form->Mode->currentText(), QStringLiteral("CW"));
    EXPECT_EQ(Form->Sent_RST->text(), QStringLiteral("599"));
    for (int i = 1; i < Form->Mode->count(); ++i)
        QTest::keyClick(Form->Call, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(Form->Mode->currentText(), QStringLiteral("SSB"));  // wrapped around
    EXPECT_EQ(Form->Sent_RST->text(), QStringLiteral("59"));

    // The fixture records the band command; the window's own command steps the list.
    Form->Peers.NextBand = [this] { Form->MenuItemChangeBandClick(); };
    QTest::keyClick(Form->Call, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(Form->Band->currentText(), QStringLiteral("432 MHz"));
    TypeInto(Form->Call, QStringLiteral("QSY\r"));
    EXPECT_EQ(Form->Band->currentText(), QStringLiteral("3,5 MHz"));
    QTest::keyClick(Form->Call, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(Form->Band->currentText(), QStringLiteral("50 MHz"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
}

TEST_F(EntryLineTest, ABandPickedInTheBandBoxSendsTheKeyboardBackToCall)
{
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
    TypeInto(Form->Call, QStringLiteral("S51XYZ"));
    EXPECT_EQ(Form->Duplicate_QSO->text(), QStringLiteral("Dupe"));

    // The operator opens the box with the mouse and picks 432 MHz.
    Form->Band->setFocus(Qt::MouseFocusReason);
    Form->Band->showPopup();
    QAbstractItemView *list = Form->Band->view();
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(Form->Band->currentText(), QStringLiteral("432 MHz"));

    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    // The new band's number at once (not at the clock's next tick) and the call looked up on
    // the new band, where it is no duplicate.
    EXPECT_EQ(Number(Form), QStringLiteral("1"));
    EXPECT_EQ(Form->Duplicate_QSO->text(), QString());
    QTest::keyClick(Form->Call, Qt::Key_Backspace);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S51XY"));
}

TEST_F(EntryLineTest, AFrequencyOnABandTheContestHasNotKeepsTheBand)
{
    TypeInto(Form->Call, QStringLiteral("1296200\r"));
    EXPECT_EQ(Form->Band->currentText(), QStringLiteral("144 MHz"));
    EXPECT_EQ(Form->StatusText(), QStringLiteral("1,3 GHz is not a band of this contest (Settings > User data)"));
    EXPECT_EQ(Form->StatusColor(), QColor(Qt::red));
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("S51XYZ"));  // stored on a band

    // A band of the contest is still followed.
    TypeInto(Form->Call, QStringLiteral("432200\r"));
    EXPECT_EQ(Form->Band->currentText(), QStringLiteral("432 MHz"));
}

TEST_F(EntryLineTest, ALockedTableWhileTypingIsToldInTheStatusLineWithoutAMessageBox)
{
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    TScopedMessageCapture messages;
    // Another station holds the table's lock.
    std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    TypeInto(Form->Call, QStringLiteral("S5"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S5"));
    // The search's snapshot of the log answers, and says so.
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Dupe check (from snapshot: table busy)"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    TypeInto(Form->Call, QStringLiteral("1XYZ"));
    EXPECT_EQ(Form->Duplicate_QSO->text(), QStringLiteral("Dupe"));
    EXPECT_TRUE(Form->StatusText().endsWith(QStringLiteral(" (from snapshot: table busy)"))) << Form->StatusText().toStdString();

    // Without the search engine nothing answers while the lock is held.
    Form->SearchEngine = nullptr;
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral("S5"));
    EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("Dupe check not done: "))) << Form->StatusText().toStdString();
    Form->SearchEngine = Engine.get();
    other->Exec(QStringLiteral("COMMIT"));

    // The lock is gone: the next key searches the table again.
    Form->Call->clear();
    TypeInto(Form->Call, QStringLiteral("S51XYZ"));
    EXPECT_EQ(Form->Duplicate_QSO->text(), QStringLiteral("Dupe"));
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Dupe! Received QSO number: 3"));
}

TEST_F(EntryLineTest, FocusingAnEntryFieldFromAnotherWindowGivesTheEntryWindowTheKeyboard)
{
    Form->Received_WWL->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Form->Received_WWL->palette().color(QPalette::Base), QColor(128, 255, 128));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Partial call search"));
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Deactivated, the field that had the focus loses its colour.
    EXPECT_EQ(Form->Received_WWL->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

    // Escape in the other window: the focus goes to Call while the entry window is inactive.
    Form->FocusEntryControl(Form->Call);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S"));
    // Call is the field entered, the locator the field left.
    EXPECT_EQ(Form->Call->palette().color(QPalette::Base), QColor(128, 255, 128));
    EXPECT_EQ(Form->Received_WWL->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(Form->Label1->text(), QStringLiteral("Call taborder 2"));
}

TEST_F(EntryLineTest, TheFMChannelIsATabStopOnlyInFMAndOnlyInZRSMaraton)
{
    auto zrs = CreateContestLog(ckZRSMaraton, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get());
    zrs->OwnWWL = QStringLiteral("JN76TA");
    Form->SetLog(std::move(zrs));
    Form->Mode->setCurrentText(QStringLiteral("SSB"));
    EXPECT_FALSE(Form->Received_Exchange->focusPolicy() & Qt::TabFocus);
    Form->Mode->setCurrentText(QStringLiteral("FM"));
    EXPECT_TRUE(Form->Received_Exchange->focusPolicy() & Qt::TabFocus);
    Form->Mode->setCurrentText(QStringLiteral("CW"));
    EXPECT_FALSE(Form->Received_Exchange->focusPolicy() & Qt::TabFocus);

    // The next contest is a KVP one: its exchange is typed in every mode.
    Form->SetLog(CreateContestLog(ckKVP, QStringLiteral("Tropolog"), QStringLiteral("1.0"), Db.get()));
    EXPECT_TRUE(Form->Received_Exchange->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(Form->Received_Exchange->isVisibleTo(Form->Group()));
}

TEST_F(EntryLineTest, ARefusedEnterFocusesTheFirstMissingFieldAndSaysWhich)
{
    const struct {
        const char *Name;
        const char *Call;
        const char *Received;
        const char *Locator;
        const char *Status;
    } cases[] = {
        // Where Enter moves on anyway, no word is needed.
        {"call typed", "S51XYZ", "", "JN", ""},
        {"number 0, Enter in the locator", "S51XYZ", "0", "JN65AB", "Missing: received number"},
        {"no call", "", "3", "JN65AB", "Missing: call"},
        {"short locator", "S51XYZ", "3", "JN65", "Missing: locator"},
    };
    QWidget *enterIn[] = {Form->Call, Form->Received_WWL, Form->Received_QSO_number, Form->Received_WWL};
    QWidget *focus[] = {Form->Received_QSO_number, Form->Received_QSO_number, Form->Call, Form->Received_WWL};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.Name);
        Form->MenuItemClearQSO1Click();
        Form->Call->SetText(QLatin1String(c.Call));
        Form->Received_QSO_number->SetText(QLatin1String(c.Received));
        Form->Received_WWL->SetText(QLatin1String(c.Locator));
        TypeInto(enterIn[i], QStringLiteral("\r"));
        EXPECT_EQ(QApplication::focusWidget(), focus[i]);
        EXPECT_EQ(Form->StatusText(), QLatin1String(c.Status));
        EXPECT_EQ(RowCount(), 0);
    }

    // What is typed next goes into the field named, and the contact is stored.
    Form->MenuItemClearQSO1Click();
    Form->Call->SetText(QStringLiteral("S51XYZ"));
    Form->Received_QSO_number->SetText(QStringLiteral("0"));
    TypeInto(Form->Received_WWL, QStringLiteral("65AB\r"));
    ASSERT_EQ(QApplication::focusWidget(), Form->Received_QSO_number);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(1, QStringLiteral("Received_QSO_number")), QStringLiteral("7"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
}

TEST_F(EntryLineTest, TabAndSpaceWalkTheEntryLinesFieldsOnly)
{
    const QString filter = Form->Grid->BandFilter->currentText();
    const struct {
        QWidget *From;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QWidget *To;
    } steps[] = {
        {Form->Call, Qt::Key_Tab, Qt::NoModifier, Form->Received_QSO_number},  // past the Mode box
        {Form->Received_QSO_number, Qt::Key_Tab, Qt::NoModifier, Form->Received_WWL},
        {Form->Received_WWL, Qt::Key_Tab, Qt::NoModifier, Form->Call},  // not into the band filter
        {Form->Call, Qt::Key_Backtab, Qt::ShiftModifier, Form->Received_WWL},
        {Form->Call, Qt::Key_Space, Qt::NoModifier, Form->Received_QSO_number},
        {Form->Received_WWL, Qt::Key_Space, Qt::NoModifier, Form->Call},
        // Picked with the mouse, the Mode box lets Space move on too.
        {Form->Mode, Qt::Key_Space, Qt::NoModifier, Form->Received_QSO_number},
    };
    for (const auto &step : steps) {
        step.From->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(step.From, step.Key, step.Modifiers);
        EXPECT_EQ(QApplication::focusWidget(), step.To)
            << step.From->objectName().toStdString() << " key " << step.Key << " went to "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nowhere");
    }
    // Digits typed after a Tab from the locator are a call's, not a band filter's.
    Form->Received_WWL->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(Form->Received_WWL, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9a1"));
    EXPECT_EQ(Form->Call->text(), QStringLiteral("9A1"));
    EXPECT_EQ(Form->Grid->BandFilter->currentText(), filter);
}

TEST_F(EntryLineTest, ABusyTableOrAClashOnEnterIsToldInPlainWordsAndTheLineKeepsTheContact)
{
    TScopedMessageCapture messages;
    std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());

    // Another station holds the table while Enter stores: the contact waits for it.
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        TBusyTimeout shortWait(Db.get(), 50);
        EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Form->WaitingContacts(), 1);
    EXPECT_EQ(Form->Call->text(), QString());
    other->Exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(RowCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("S51XYZ"));

    // The other station stored the same call at the same minute with the same number: told in
    // the status line with the warning beep, the line kept, the keys in Call.
    messages.Clear();
    Tones.Played.clear();
    ASSERT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("2"));
    other->Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call) VALUES"
                               " ('2024-05-04', '14:05', '144 MHz', 2, 'S52CLASH')")
                    .arg(ContestTableName));
    EnterContact(QStringLiteral("S52CLASH"), QStringLiteral("4"), QStringLiteral("JN86AA"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Form->StatusText(), QStringLiteral("S52CLASH at 14:05 is already logged with number 2"));
    EXPECT_EQ(Tones.Played, QList<TToneSequence>{WarningBeep()});
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S52CLASH"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    EXPECT_EQ(RowCount(), 2);

    // A key command while the other station holds the table: plain words in the status line, no
    // box, nothing deleted.
    messages.Clear();
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        TBusyTimeout shortWait(Db.get(), 50);
        QTest::keyClick(Form->Call, Qt::Key_Delete, Qt::ControlModifier);
    }
    other->Exec(QStringLiteral("COMMIT"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Form->StatusText(), QStringLiteral("The contest table is busy (another station is writing): try again."));
    EXPECT_EQ(RowCount(), 2);

    // The duplicate state from the snapshot is looked up in the table again once it answers.
    Form->MenuItemClearQSO1Click();
    messages.Clear();
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    TypeInto(Form->Call, QStringLiteral("S51XY"));
    ASSERT_EQ(Form->StatusText(), QStringLiteral("Dupe check (from snapshot: table busy)"));
    Form->EntryClock->ClockTimerTimer();
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Dupe check (from snapshot: table busy)"));
    other->Exec(QStringLiteral("COMMIT"));
    Form->EntryClock->ClockTimerTimer();
    // The last notice is held until a contact is stored; the snapshot's note is gone.
    EXPECT_EQ(Form->StatusText(), QStringLiteral("The contest table is busy (another station is writing): try again."));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
