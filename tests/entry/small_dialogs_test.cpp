/*
 * Drives the entry program's small dialogs: the QSO-number editor, the comment editor, the
 * long-comment prompt, the date and time dialog, the operator dialog and the contest simulator.
 * Because exec() blocks, each test queues its keystrokes with WhenModal, which waits for the modal
 * dialog and then types into it. SmallDialogsEntryTest creates the global dialog objects before
 * each test, deletes them afterwards, and gives the entry window its own operator and date/time
 * hooks. That way typing OPON or TIME on the entry line opens the real dialogs.
 */
#include "core/call_library.h"
#include "core/custom_log.h"
#include "entry/contest_data.h"
#include "entry/simulator.h"
#include "entry/small_dialogs.h"
#include "entry_fixture.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/program_folder.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

namespace {

// Runs Action on the next turn of the event loop, while a modal dialog waits.
void WhenModal(std::function<void()> Action)
{
    // A zero timer fires only once exec() has started its loop. qWaitFor then polls for up to 10 s
    // until a modal widget shows. If none appears, the check fails and Action does not run.
    QTimer::singleShot(0, [Action] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
        Action();
    });
}

// Each character is sent as its own key click rather than with setText, so the field's key
// filtering and case handling see what a user would type.
void Type(QWidget *Target, const QString &Keys)
{
    for (QChar key : Keys)
        QTest::keyClick(Target, key.toLatin1());
}

}

TEST(EditQSONumber, DigitsOnlyEnterAndEscape)
{
    // The field starts empty. The test expects "0a07" to come out as "7": the letter is not taken
    // and the leading zeros do not remain.
    T_EditQSONumber dialog;
    dialog.QSONumber->setText(QString());
    WhenModal([&] {
        Type(dialog.QSONumber, QStringLiteral("0a07"));
        QTest::keyClick(dialog.QSONumber, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.QSONumber->text(), QStringLiteral("7"));
    EXPECT_EQ(dialog.Number(), 7);

    // An empty field accepted with Return reads back as "0".
    dialog.QSONumber->setText(QString());
    WhenModal([&] { QTest::keyClick(dialog.QSONumber, Qt::Key_Return); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.QSONumber->text(), QStringLiteral("0"));

    // Escape rejects the dialog even when the field holds a valid number.
    dialog.QSONumber->setText(QStringLiteral("12"));
    WhenModal([&] { QTest::keyClick(dialog.QSONumber, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);

    // Never more digits than an int holds.
    dialog.QSONumber->setText(QStringLiteral("99999999999"));
    // The limit holds for setText too, not only for typed keys: 11 nines are cut to the 5 that are
    // kept.
    EXPECT_EQ(dialog.QSONumber->text(), QStringLiteral("99999"));
}

TEST(EditComments, ClearCommands)
{
    // With no selection, ClearUnselected keeps nothing, so all three lines go.
    T_EditComments editor({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    editor.ClearUnselected();  // nothing selected: nothing kept
    EXPECT_TRUE(editor.Lines().isEmpty());

    editor.MemoComments->setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor cursor = editor.MemoComments->textCursor();
    // In "one\ntwo\nthree", "one" fills positions 0 to 2 and the newline is at 3, so positions 4
    // to 7 select exactly "two".
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);  // "two"
    editor.MemoComments->setTextCursor(cursor);
    editor.ClearUnselected();
    EXPECT_EQ(editor.Lines(), QStringList{QStringLiteral("two")});

    editor.MemoComments->setPlainText(QStringLiteral("one\ntwo"));
    cursor = editor.MemoComments->textCursor();
    // Positions 0 to 4 select "one" and its newline, so ClearSelected leaves only "two".
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    editor.MemoComments->setTextCursor(cursor);
    editor.ClearSelected();
    EXPECT_EQ(editor.Lines(), QStringList{QStringLiteral("two")});
    editor.ClearAll();
    EXPECT_TRUE(editor.Lines().isEmpty());
}

// A band comment of over 100 lines asks once; Yes opens the editor, whose OK replaces the
// lines; No and a cancelled editor keep them.
TEST(LongComments, AskAndEdit)
{
    // Band 3 gets 101 lines, one over the limit, while band 4 gets exactly 100. Only band 3 should
    // cause the question.
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("c.vhf")));
    for (int i = 0; i < 101; ++i)
        ini.WriteString(QStringLiteral("Comments3"), QStringLiteral("Ln%1").arg(i), QStringLiteral("x"));
    for (int i = 0; i < 100; ++i)
        ini.WriteString(QStringLiteral("Comments4"), QStringLiteral("Ln%1").arg(i), QStringLiteral("y"));
    // The capture records each message box text and answers it from the queued answers instead of
    // showing a box.
    TScopedMessageCapture messages;
    int edits = 0;
    const TCommentEditor editor = [&](QStringList &Lines) {
        ++edits;
        Lines = {QStringLiteral("short")};
        return true;
    };
    TContestData data;
    // The queued Yes answers the single question below.
    messages.QueueAnswer(mrYes);
    LoadComments(ini, data, editor);
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_EQ(messages.Texts()[0],
              QStringLiteral("Comment for band: \"144 MHz\" is 101 lines long. There was a bug in one of previous "
                             "versions of software: \"comments were duplicated every time log was opened\". This may "
                             "result in slow load time. Do you wish to edit comment?"));
    // The editor ran once, for band 3 only. Band 4's 100 lines were loaded whole without asking.
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(data.Header.Comments[3], QStringList{QStringLiteral("short")});
    EXPECT_EQ(data.Header.Comments[4].size(), 100);

    // No leaves the 101 lines from the file in place and never calls the editor, so the count
    // stays 1.
    messages.Clear();
    messages.QueueAnswer(mrNo);
    LoadComments(ini, data, editor);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(data.Header.Comments[3].size(), 101);

    messages.QueueAnswer(mrYes);
    // An editor that returns false, as a cancel would, also keeps all 101 lines.
    LoadComments(ini, data, [](QStringList &) { return false; });
    EXPECT_EQ(data.Header.Comments[3].size(), 101);
}

TEST(SetDateTimeDialog, EnterCopiesBackEscapeKeeps)
{
    T_SetDateTime dialog;
    QString date = QStringLiteral("04.05.2024"), time = QStringLiteral("14:05");
    WhenModal([&] {
        // The date is set with setDate, while the time goes through SetText. Execute is expected
        // to hand both back as text, the date as day.month.year.
        dialog.EditDate->setDate(QDate(2024, 5, 6));
        dialog.EditTime->SetText(QStringLiteral("23:59"));
        QTest::keyClick(dialog.EditTime, Qt::Key_Return);
    });
    EXPECT_TRUE(dialog.Execute(date, time));
    EXPECT_EQ(date, QStringLiteral("06.05.2024"));
    EXPECT_EQ(time, QStringLiteral("23:59"));

    // After Escape, Execute returns false and the time string still holds the value from the first
    // run.
    WhenModal([&] {
        dialog.EditTime->SetText(QStringLiteral("01:00"));
        QTest::keyClick(dialog.EditTime, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Execute(date, time));
    EXPECT_EQ(time, QStringLiteral("23:59"));
}

class SmallDialogsEntryTest : public EntryLineTest {
protected:
    // The three dialogs are globals that the entry window opens, so each test gets new ones and
    // sees no state left from an earlier test.
    void SetUp() override
    {
        EntryLineTest::SetUp();
        EditQSONumber = new T_EditQSONumber;
        OperatorForm = new T_Operator;
        SetDateTime = new T_SetDateTime;
        // The window's own dialogs, not the fixture's recorders.
        T_LogForm fresh;
        // Only these two hook values are taken from the temporary form; the form itself is gone
        // when SetUp returns.
        Form->Peers.OperatorDialog = fresh.Peers.OperatorDialog;
        Form->Peers.DateTimeDialog = fresh.Peers.DateTimeDialog;
    }
    void TearDown() override
    {
        // Each global is nulled after delete so no pointer to a freed dialog stays behind between
        // tests.
        delete EditQSONumber;
        EditQSONumber = nullptr;
        delete OperatorForm;
        OperatorForm = nullptr;
        delete SetDateTime;
        SetDateTime = nullptr;
        EntryLineTest::TearDown();
    }
};

TEST_F(SmallDialogsEntryTest, EditByNumberLoadsThatContact)
{
    // The three contacts give the dialog a last number of 3 to offer.
    EnterContact(QStringLiteral("S51AA"), QStringLiteral("1"), QStringLiteral("JN76PO"));
    EnterContact(QStringLiteral("S52BB"), QStringLiteral("2"), QStringLiteral("JN76PO"));
    EnterContact(QStringLiteral("S53CC"), QStringLiteral("3"), QStringLiteral("JN76PO"));
    ASSERT_EQ(RowCount(), 3);
    // The dialog opens holding the newest number, 3. Backspace clears it, and 2 is typed in its
    // place.
    WhenModal([] {
        EXPECT_EQ(EditQSONumber->QSONumber->text(), QStringLiteral("3"));
        QTest::keyClick(EditQSONumber->QSONumber, Qt::Key_Backspace);
        Type(EditQSONumber->QSONumber, QStringLiteral("2"));
        QTest::keyClick(EditQSONumber->QSONumber, Qt::Key_Return);
    });
    Form->Call->setFocus();
    // Alt+E on Call opens the QSO-number dialog. Accepting 2 loads that contact's call and sent
    // number back into the entry line.
    QTest::keyClick(Form->Call, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S52BB"));
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("2"));
    EXPECT_EQ(Form->Log->EntryState, 1);
}

TEST_F(SmallDialogsEntryTest, OperatorOfOponIsStoredWithTheNextContact)
{
    WhenModal([] {
        // Lowercase keys are typed; the dialog is expected to store them in uppercase as "S51OP".
        Type(OperatorForm->Operator, QStringLiteral("s51op"));
        QTest::keyClick(OperatorForm->Operator, Qt::Key_Return);
    });
    TypeInto(Form->Call, QStringLiteral("OPON\r"));
    EXPECT_EQ(OperatorForm->Operator->text(), QStringLiteral("S51OP"));
    // The dialog took the focus, so the entry window is made active again before typing a contact
    // into it.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    EnterContact(QStringLiteral("S51AA"), QStringLiteral("1"), QStringLiteral("JN76PO"));
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(1, QStringLiteral("Operator")), QStringLiteral("S51OP"));

    // Escape, or the window's close, puts back the operator the dialog had, whatever was typed.
    for (bool closeWindow : {false, true}) {
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
        WhenModal([closeWindow] {
            // The cursor goes to the end, Backspace removes the final "P", and the typed letters
            // follow. "S51O" plus "9A1X" gives "S51O9A1X".
            OperatorForm->Operator->end(false);
            QTest::keyClick(OperatorForm->Operator, Qt::Key_Backspace);
            Type(OperatorForm->Operator, QStringLiteral("9a1x"));
            EXPECT_EQ(OperatorForm->Operator->text(), QStringLiteral("S51O9A1X"));
            if (closeWindow)
                OperatorForm->close();
            else
                QTest::keyClick(OperatorForm->Operator, Qt::Key_Escape);
        });
        TypeInto(Form->Call, QStringLiteral("OPON\r"));
        EXPECT_EQ(OperatorForm->Operator->text(), QStringLiteral("S51OP")) << closeWindow;
    }
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    EnterContact(QStringLiteral("S52BB"), QStringLiteral("2"), QStringLiteral("JN76PO"));
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(2, QStringLiteral("Operator")), QStringLiteral("S51OP"));
}

// An operator longer than the table's Operator column holds is not set: the dialog closes with
// the operator it had, the entry line says why, and the next contact keeps that operator.
TEST_F(SmallDialogsEntryTest, OperatorTooLongForTheTableIsRefusedOnTheEntryLine)
{
    // "S51OP" is the operator the refusals must fall back to.
    OperatorForm->Operator->SetText(QStringLiteral("S51OP"));
    const struct {
        const char *typed;
        const char *told;
    } cases[] = {
        {"s51abc/s52xyz/s53", "Operator not set: 'S51ABC/S52XYZ/S53' has 17 characters, an operator at most 14; "
                              "the operator stays 'S51OP'."},
        {"s51abc/s52xyz/p1", "Operator not set: 'S51ABC/S52XYZ/P1' has 16 characters, an operator at most 14; "
                             "the operator stays 'S51OP'."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
        WhenModal([&c] {
            OperatorForm->Operator->clear();
            Type(OperatorForm->Operator, QString::fromLatin1(c.typed));
            QTest::keyClick(OperatorForm->Operator, Qt::Key_Return);
        });
        TypeInto(Form->Call, QStringLiteral("OPON\r"));
        EXPECT_EQ(OperatorForm->Operator->text(), QStringLiteral("S51OP"));
        // A refused operator still closes the dialog. OPON is used up too, so Call ends empty.
        EXPECT_FALSE(OperatorForm->isVisible());
        EXPECT_EQ(Form->StatusText(), QString::fromLatin1(c.told));
        EXPECT_EQ(Form->Call->text(), QString());
    }
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    EnterContact(QStringLiteral("S51AA"), QStringLiteral("1"), QStringLiteral("JN76PO"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(1, QStringLiteral("Operator")), QStringLiteral("S51OP"));

    // 14 characters, the most the column holds, are set.
    WhenModal([] {
        OperatorForm->Operator->clear();
        // "S51ABC/S52XY/P" is 6 + 1 + 5 + 1 + 1 = 14 characters, exactly the limit.
        Type(OperatorForm->Operator, QStringLiteral("s51abc/s52xy/p"));
        QTest::keyClick(OperatorForm->Operator, Qt::Key_Return);
    });
    TypeInto(Form->Call, QStringLiteral("OPON\r"));
    EXPECT_EQ(OperatorForm->Operator->text(), QStringLiteral("S51ABC/S52XY/P"));
    // A name that is accepted leaves no refusal text behind.
    EXPECT_TRUE(OperatorForm->Refusal().isEmpty());
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    EnterContact(QStringLiteral("S52BB"), QStringLiteral("2"), QStringLiteral("JN76PO"));
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(2, QStringLiteral("Operator")), QStringLiteral("S51ABC/S52XY/P"));
}

TEST_F(SmallDialogsEntryTest, DateAndTimeWordsOpenTheDialog)
{
    WhenModal([] {
        SetDateTime->EditDate->setDate(QDate(2024, 5, 5));
        SetDateTime->EditTime->SetText(QStringLiteral("09:15"));
        QTest::keyClick(SetDateTime->EditTime, Qt::Key_Return);
    });
    // The word TIME typed as a call opens the date and time dialog instead of logging a contact.
    TypeInto(Form->Call, QStringLiteral("TIME\r"));
    EXPECT_EQ(Form->Date->text(), QStringLiteral("05.05.2024"));
    EXPECT_EQ(Form->Time->text(), QStringLiteral("09:15"));
    // The new time is expected with nothing selected in the Time field.
    EXPECT_FALSE(Form->Time->hasSelectedText());
}

// A fixed generator and a three-call library: the simulator stores what typing would.
TEST_F(SmallDialogsEntryTest, SimulatorLogsThroughTheEnterOfCall)
{
    TCallLibrary library;
    library.Open(QStringLiteral("sim"), Dir.path());
    library.ReplaceRows({{QStringLiteral("S51AA"), QStringLiteral("JN76PO"), 0, QString(), QString()},
                         {QStringLiteral("S52BB"), QStringLiteral("JN86AB"), 0, QString(), QString()},
                         {QStringLiteral("OE3XYZ"), QStringLiteral("JN88EF"), 0, QString(), QString()}});
    // Sorted by call, the rows are OE3XYZ, S51AA and S52BB. Pick 2 takes S52BB and pick 42 becomes
    // its received number. Pick 0 then takes OE3XYZ, and pick 7 is its number, which is not
    // checked here.
    QList<int> picks = {2, 42, 0, 7};  // the rows are in the order of their calls
    // The generator hands out the picks in order, then Low once they run out. It checks that each
    // draw lies in the half-open range from Low up to High.
    TContestSimulator simulator([&](int Low, int High) {
        const int v = picks.isEmpty() ? Low : picks.takeFirst();
        EXPECT_GE(v, Low);
        EXPECT_LT(v, High);
        return v;
    });
    // Each PostContact logs one contact through the entry line, so two calls give two rows.
    simulator.PostContact(library, *Form);
    simulator.PostContact(library, *Form);
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("S52BB"));
    EXPECT_EQ(Cell(1, QStringLiteral("Received_QSO_number")), QStringLiteral("42"));
    EXPECT_EQ(Cell(1, QStringLiteral("Received_WWL")), QStringLiteral("JN86AB"));
    EXPECT_EQ(Cell(2, QStringLiteral("Call")), QStringLiteral("OE3XYZ"));
    EXPECT_EQ(Cell(2, QStringLiteral("Received_WWL")), QStringLiteral("JN88EF"));
}

// The smallest and the largest draw of every number: the received number is one the entry line
// stores, so each draw logs a contact.
TEST_F(SmallDialogsEntryTest, SimulatorDrawsReceivedNumbersTheEntryLineStores)
{
    // Here the same draw picks both the row and the number. Lowest gives row 0 (S51AA) with number
    // 1. Highest gives row 1 (S52BB) with number 999, so the number range ends at 999.
    TCallLibrary library;
    library.Open(QStringLiteral("sim"), Dir.path());
    library.ReplaceRows({{QStringLiteral("S51AA"), QStringLiteral("JN76PO"), 0, QString(), QString()},
                         {QStringLiteral("S52BB"), QStringLiteral("JN86AB"), 0, QString(), QString()}});
    const struct {
        const char *name;
        std::function<int(int, int)> draw;
        const char *call, *number;
    } cases[] = {{"lowest", [](int Low, int) { return Low; }, "S51AA", "1"},
                 {"highest", [](int, int High) { return High - 1; }, "S52BB", "999"}};
    int stored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new simulator with its own draw, and the rows add up in the same log.
        TContestSimulator(c.draw).PostContact(library, *Form);
        ASSERT_EQ(RowCount(), ++stored);
        EXPECT_EQ(Cell(stored, QStringLiteral("Call")), QLatin1String(c.call));
        EXPECT_EQ(Cell(stored, QStringLiteral("Received_QSO_number")), QLatin1String(c.number));
    }
}

TEST(Simulator, IntervalsAndStart)
{
    // An empty generator is enough here, because NextInterval is only checked against its bounds.
    TContestSimulator simulator({});
    for (int i = 0; i < 2000; ++i) {
        // Seconds 5 and 20 come back in milliseconds, from 5000 up to but not including 20000.
        const int ms = simulator.NextInterval(5, 20);
        ASSERT_GE(ms, 5000);
        ASSERT_LE(ms, 19999);
    }
    T_Simulate window;
    TScopedMessageCapture messages;
    const struct {
        const char *min, *max;
        bool starts;
    } cases[] = {{"5", "20", true}, {"0", "20", false}, {"20", "5", false}, {"5", "5", false},
                 {"a", "20", false}, {"1.5", "20", false}, {"1", "2", true}};
    for (const auto &c : cases) {
        // StopClick first, so a timer started by the previous case does not carry over into this
        // one.
        window.StopClick();
        window.Edit_MinS->setText(QLatin1String(c.min));
        window.Edit_MaxS->setText(QLatin1String(c.max));
        window.StartClick();
        EXPECT_EQ(window.Timer->isActive(), c.starts) << c.min << " " << c.max;
        EXPECT_EQ(window.ButtonStop->isEnabled(), c.starts);
        EXPECT_EQ(window.ButtonStart->isEnabled(), !c.starts);
    }
    // Five messages, one for each refused case.
    EXPECT_EQ(messages.Texts().size(), 5);
}
