// The contest data dialog: its sections of the contest file, byte for byte, read back into every
// control; the close checks; the keyboard road through the dialog; the operator sort and the
// comment lists.
#include "core/contest_header.h"
#include "core/contest_types.h"
#include "core/custom_log.h"
#include "entry/contest_data.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "test_support.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a new dialog in Form and its own temporary directory Dir. The clock is pinned to
// 4 May 2024 14:06 UTC, so every "today" the tests expect is that day.
class DataFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The clock is pinned before the dialog is built, so any reading of today, at construction
        // or later, gives 4 May 2024.
        Clock::SetFixedUtc(QDateTime(QDate(2024, 5, 4), QTime(14, 6), Qt::UTC));
        Form = std::make_unique<T_DataForm>();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the dialog goes first, then the pinned time is cleared
        // with an empty QDateTime.
        Form.reset();
        Clock::SetFixedUtc(QDateTime());
    }
    // Contest files written by a test go into its temporary directory and are removed with it.
    QString File(const QString &name) const { return Dir.filePath(name); }

    // A dialog filled as an operator would fill it, touching every kind of control.
    void Fill(T_DataForm &f)
    {
        f.ContestName->setText(QStringLiteral("May contest"));
        f.DateStart->setDate(QDate(2024, 5, 4));
        f.DateEnd->setDate(QDate(2024, 5, 5));
        f.Call->SetText(QStringLiteral("S59ABC"));
        f.WWL_sent->SetText(QStringLiteral("JN76TA"));
        f.Adress1->setText(QStringLiteral("Street 1"));
        f.Adress2->setText(QStringLiteral("1000 Ljubljana"));
        f.RadioClub->setText(QStringLiteral("S59DXX"));
        f.ContestType->setCurrentIndex(2);  // KVP
        f.Team->setText(QStringLiteral("T1"));
        f.LetnicaLicence->setText(QStringLiteral("07"));
        f.RName->setText(QStringLiteral("Janez"));
        f.RCallSign->setText(QStringLiteral("S51A"));
        f.RCity->setText(QStringLiteral("Kranj"));
        f.RHBBS->setText(QStringLiteral("s51a@example.org"));
        // Two bands are checked: index 3, shown as the 144 MHz comment tab, and index 16, the 3,5
        // MHz tab. Comment tab 0 and tab 1 below follow this order.
        f.Frequency[3]->setChecked(true);
        f.Frequency[16]->setChecked(true);
        T_BandData *b3 = f.BandFrames[3];
        b3->Category->setText(QStringLiteral("MULTI"));
        b3->TXPower->setText(QStringLiteral("500"));
        b3->RX->setText(QStringLiteral("IC-9700"));
        b3->TX->setText(QStringLiteral("IC-9700"));
        b3->Antennas->setText(QStringLiteral("2x 17el"));
        b3->HeightAboveGround->setText(QStringLiteral("12"));
        b3->HeightAboveSea->setText(QStringLiteral("1200"));
        // The transverter offset is a signed whole number. The close-check case "116 MHz" shows
        // that text with a unit is refused.
        b3->OscilatorFrequency->setText(QStringLiteral("-116000000"));
        f.BandFrames[16]->KategorijaNovinci->setChecked(true);
        f.OperatorRows[0]->Edit->SetText(QStringLiteral("S51A"));
        // A name holding "=" with its tick cleared, like the comment "Line = two", checks that
        // such values and an unticked row survive the contest file unchanged.
        f.OperatorRows[1]->Edit->SetText(QStringLiteral("A=B"));
        f.OperatorRows[1]->CheckBox->setChecked(false);
        // With the shared comment off, RebuildCommentTabs makes one tab per checked band, so here
        // there are two.
        f.CheckSameCommentForAllBands->setChecked(false);
        f.RebuildCommentTabs();
        f.TabControlComments->setCurrentIndex(0);  // 144 MHz
        f.MemoComments->setPlainText(QStringLiteral("Line one\nLine = two"));
        // Switching tabs stores the memo text of the tab being left, so "Line one..." lands under
        // 144 MHz.
        f.TabControlComments->setCurrentIndex(1);  // 3,5 MHz
        f.MemoComments->setPlainText(QStringLiteral("Short"));
        // No later tab switch happens, so the text of the last tab, "Short", is stored by hand.
        f.StoreBandComment();
    }

    QTemporaryDir Dir;
    std::unique_ptr<T_DataForm> Form;
};

}

// The output of SaveContestData must match the stored golden file byte for byte. A change to key
// names, order or formatting therefore needs a new golden file. The second half checks that
// loading rebuilds the same data.
TEST_F(DataFormTest, TheContestFileIsWrittenByteForByteAndReadBackIntoEveryControl)
{
    Fill(*Form);
    const QString file = File(QStringLiteral("golden.vhf"));
    {
        TIniFile ini(file);
        ASSERT_TRUE(Form->SaveContestData(ini));
    }
    const QByteArray golden = ReadBytes(TestDataPath(QStringLiteral("contest_data_golden.vhf")));
    // Guards against an empty read, which would otherwise compare equal to an empty output.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(ReadBytes(file), golden);

    // A second dialog reads the golden file into the same values, control by control.
    T_DataForm other;
    TIniFile ini(TestDataPath(QStringLiteral("contest_data_golden.vhf")));
    other.LoadContestData(ini);
    // Data() compares the whole content at once. The checks after it look at the controls
    // themselves: the combo's shown text, a row's text and tick, the tab count and the memo.
    EXPECT_EQ(other.Data(), Form->Data());
    EXPECT_EQ(other.ContestType->currentText(), QStringLiteral("KVP-KV Prvenstvo"));
    EXPECT_EQ(other.OperatorRows[1]->Edit->text(), QStringLiteral("A=B"));
    EXPECT_FALSE(other.OperatorRows[1]->CheckBox->isChecked());
    EXPECT_EQ(other.TabControlComments->count(), 2);
    EXPECT_EQ(other.MemoComments->toPlainText(), QStringLiteral("Line one\nLine = two"));
}

// RCity is set to "kept" after Fill and an empty file is loaded. A missing key either resets its
// field to a default, as ContestName does, or leaves the control as it was, as RCity does.
TEST_F(DataFormTest, MissingKeysReadAsTheirDefaults)
{
    Form->RCity->setText(QStringLiteral("kept"));
    Fill(*Form);
    Form->RCity->setText(QStringLiteral("kept"));
    TIniFile empty(File(QStringLiteral("empty.vhf")));
    Form->LoadContestData(empty);
    const TContestData d = Form->Data();
    EXPECT_EQ(d.Header.ContestName, QString());
    // "Today" is the day pinned in SetUp.
    EXPECT_EQ(d.Header.DateStart, QDate(2024, 5, 4));  // today
    EXPECT_EQ(d.Header.RCity, QStringLiteral("kept"));
    // "Reg1Test" is no item of the list: no type is selected.
    EXPECT_EQ(Form->ContestType->currentIndex(), -1);
    EXPECT_EQ(d.ContestType, QString());
    EXPECT_FALSE(d.Header.Bands[3].Active);
    // A missing transverter offset reads as "0", not as empty text.
    EXPECT_EQ(d.OscilatorFrequency[3], QStringLiteral("0"));
    // A missing operator row reads as an empty name with no tick.
    EXPECT_EQ(d.Header.Operators[0], (TOperatorRow{QString(), false}));
    EXPECT_TRUE(d.Header.SameCommentForAllBands);
    EXPECT_TRUE(d.Header.Comments[3].isEmpty());
}

// "4.5.24" fails to parse, so the start date falls back to the pinned today of 4 May 2024.
// "05.05.2024" parses as day.month.year and gives 5 May.
TEST_F(DataFormTest, ADateThatDoesNotParseReadsAsToday)
{
    const QString file = File(QStringLiteral("dates.vhf"));
    TIniFile ini(file);
    ini.WriteString(QStringLiteral("General"), QStringLiteral("TDateStart"), QStringLiteral("4.5.24"));
    ini.WriteString(QStringLiteral("General"), QStringLiteral("TDateEnd"), QStringLiteral("05.05.2024"));
    TContestData d;
    // LoadContestGeneral fills a bare TContestData from the General section, with no dialog
    // involved.
    LoadContestGeneral(ini, d);
    EXPECT_EQ(d.Header.DateStart, QDate(2024, 5, 4));
    EXPECT_EQ(d.Header.DateEnd, QDate(2024, 5, 5));
}

// Ln0 and Ln1 are read. Ln2 is missing, so reading stops there and Ln3 is never reached.
TEST_F(DataFormTest, CommentLinesStopAtTheFirstMissingKeyAndAreRewrittenWhole)
{
    const QString file = File(QStringLiteral("comments.vhf"));
    TIniFile ini(file);
    ini.WriteString(QStringLiteral("Comments3"), QStringLiteral("Ln0"), QStringLiteral("a"));
    ini.WriteString(QStringLiteral("Comments3"), QStringLiteral("Ln1"), QStringLiteral("b"));
    ini.WriteString(QStringLiteral("Comments3"), QStringLiteral("Ln3"), QStringLiteral("d"));
    TContestData d;
    LoadComments(ini, d);
    EXPECT_EQ(d.Header.Comments[3], (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A band with no Comments section reads as an empty list.
    EXPECT_TRUE(d.Header.Comments[5].isEmpty());

    // Three new lines replace the two that were read, while the stale Ln3 key is still in the
    // file.
    d.Header.Comments[3] = QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    ASSERT_TRUE(SaveComments(ini, d));
    QStringList keys;
    ini.ReadSection(QStringLiteral("Comments3"), keys);
    // Only Ln0 to Ln2 remain, so SaveComments rewrites the whole section rather than overwriting
    // key by key.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Ln0"), QStringLiteral("Ln1"), QStringLiteral("Ln2")}));
}

TEST_F(DataFormTest, TheCloseCheckRefusesWithARedCaptionAndTheFocus)
{
    // Each case starts from a valid Fill. Spoil breaks one thing, Label is the caption that must
    // turn red, Focus is the control that must get the focus, and Page is the tab the dialog must
    // open.
    struct TCase {
        const char *Name;
        std::function<void(T_DataForm &)> Spoil;
        std::function<QLabel *(T_DataForm &)> Label;  // null: the Bands group turns red
        std::function<QWidget *(T_DataForm &)> Focus;
        int Page;
    };
    const std::vector<TCase> cases = {
        {"no call", [](T_DataForm &f) { f.Call->clear(); }, [](T_DataForm &f) { return f.LblCall; },
         [](T_DataForm &f) { return (QWidget *)f.Call; }, 0},
        {"no contest name", [](T_DataForm &f) { f.ContestName->clear(); },
         [](T_DataForm &f) { return f.LblContestName; }, [](T_DataForm &f) { return (QWidget *)f.ContestName; }, 0},
        {"short locator", [](T_DataForm &f) { f.WWL_sent->SetText(QStringLiteral("JN76T")); },
         [](T_DataForm &f) { return f.LblWWL; }, [](T_DataForm &f) { return (QWidget *)f.WWL_sent; }, 0},
        {"KVP licence year of one digit", [](T_DataForm &f) { f.LetnicaLicence->setText(QStringLiteral("7")); },
         [](T_DataForm &f) { return f.LblLetnicaLicence; }, [](T_DataForm &f) { return (QWidget *)f.LetnicaLicence; }, 0},
        {"no band", [](T_DataForm &f) {
             // Both bands Fill checked are unchecked, leaving none.
             f.Frequency[3]->setChecked(false);
             f.Frequency[16]->setChecked(false);
         },
         // In KVP only the 3,5 MHz box is shown; it takes the focus.
         nullptr, [](T_DataForm &f) { return (QWidget *)f.Frequency[16]; }, 2},
        {"transverter offset not a number", [](T_DataForm &f) { f.BandFrames[3]->OscilatorFrequency->setText(QStringLiteral("116 MHz")); },
         [](T_DataForm &f) { return f.BandFrames[3]->LblTransverterOscFreq; },
         [](T_DataForm &f) { return (QWidget *)f.BandFrames[3]->OscilatorFrequency; }, 2},
        {"operator of 17 characters", [](T_DataForm &f) { f.OperatorRows[4]->Edit->SetText(QStringLiteral("S51ABC/S52XYZ/S53")); },
         [](T_DataForm &f) { return f.LblOperatorRefused; }, [](T_DataForm &f) { return (QWidget *)f.OperatorRows[4]->Edit; }, 3},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        T_DataForm f;
        Fill(f);
        f.show();
        // Applies the KVP type chosen in Fill to what is shown. The "no band" case needs the 3,5
        // MHz box visible to take the focus.
        f.ContestTypeChange();
        // The unspoilt dialog must pass, so each refusal comes from its Spoil alone.
        ASSERT_TRUE(f.CloseQuery());
        c.Spoil(f);
        const TContestData before = f.Data();
        // Page 4 is the target of no case, so a move to c.Page can only come from the close check.
        f.PageControl->setCurrentIndex(4);
        TScopedMessageCapture messages;
        // accept runs the close check; a refusal leaves the dialog open.
        f.accept();
        EXPECT_TRUE(f.isVisible());  // the close was refused
        // Refusals show only in the dialog, through colour, focus and label, never as a message
        // box.
        EXPECT_TRUE(messages.Texts().isEmpty());
        EXPECT_EQ(f.PageControl->currentIndex(), c.Page);
        if (c.Label)
            EXPECT_TRUE(T_DataForm::IsRed(c.Label(f)));
        else
            EXPECT_EQ(f.GroupBands->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(f.focusWidget(), c.Focus(f));
        // A refused close changes no value of the dialog.
        EXPECT_EQ(f.Data(), before);
        f.hide();
    }
}

// The operators keep the contest table's operator rule: a row of more than 14 characters is
// refused in the dialog, naming the row; 14 characters are taken.
TEST_F(DataFormTest, AnOperatorLongerThanTheTableHoldsIsRefusedInTheDialog)
{
    // Row index 6 is named "Op. 7" in the message, because the label counts rows from one.
    T_DataForm f;
    Fill(f);
    f.show();
    ASSERT_FALSE(f.LblOperatorRefused->isVisible());
    // The name is typed in lower case; the message and Data show it in capitals.
    QTest::keyClicks(f.OperatorRows[6]->Edit, QStringLiteral("s51abc/s52xyz/s53"));
    f.accept();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.LblOperatorRefused->isVisible());
    // 17 characters against a limit of 14, counted on the capitalised text.
    EXPECT_EQ(f.LblOperatorRefused->text(),
              QStringLiteral("Op. 7: 'S51ABC/S52XYZ/S53' has 17 characters, an operator at most 14."));
    EXPECT_EQ(f.focusWidget(), f.OperatorRows[6]->Edit);

    // "S51ABC/S52XY/P" has exactly 14 characters. It is taken, the label hides again and the
    // dialog closes.
    f.OperatorRows[6]->Edit->SetText(QStringLiteral("S51ABC/S52XY/P"));
    f.accept();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.LblOperatorRefused->isVisible());
    EXPECT_EQ(f.Data().Header.Operators[6].Name, QStringLiteral("S51ABC/S52XY/P"));
}

// With type index 0, the empty licence year is not checked. The 3,5 MHz box stays ticked from Fill
// while hidden, and once 144 MHz is unchecked it is the only band, yet CloseQuery passes.
TEST_F(DataFormTest, TheLicenceYearIsHiddenAndUncheckedOutsideKVP)
{
    Fill(*Form);
    Form->ContestType->setCurrentIndex(0);
    Form->LetnicaLicence->clear();
    Form->show();
    EXPECT_TRUE(Form->LetnicaLicence->isHidden());
    // The 3,5 MHz band stays checked, though hidden, and still counts.
    EXPECT_TRUE(Form->Frequency[16]->isHidden());
    Form->Frequency[3]->setChecked(false);
    EXPECT_TRUE(Form->CloseQuery());
}

TEST_F(DataFormTest, ALicenceYearOfOneDigitGetsALeadingZeroOnLeaving)
{
    Form->ContestType->setCurrentIndex(2);
    Form->show();
    // The zero is added when the focus leaves the field. The window must be exposed and active for
    // the focus to move.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->activateWindow();
    Form->PageControl->setCurrentIndex(0);
    Form->LetnicaLicence->setFocus();
    Form->LetnicaLicence->setText(QStringLiteral("7"));
    Form->Call->setFocus();
    // Lets the pending focus change be handled before the text is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->LetnicaLicence->text(), QStringLiteral("07"));
}

// Names sort by character code with empty rows last: "A", then "A=Z" because "=" comes before "B",
// then "ABC".
TEST_F(DataFormTest, SortKeepsEachNameWithItsTickAndMovesEmptyRowsToTheEnd)
{
    const QStringList names = {QStringLiteral("ABC"), QString(), QStringLiteral("XYZ"), QStringLiteral("DEF"),
                               QStringLiteral("A=Z"), QStringLiteral("A")};
    const QList<bool> ticks = {true, false, false, true, true, false};
    for (int i = 0; i < names.size(); ++i) {
        Form->OperatorRows[i]->Edit->SetText(names[i]);
        Form->OperatorRows[i]->CheckBox->setChecked(ticks[i]);
    }
    // Each tick moves with its name; for example, "A=Z" goes from row 4 to row 1 with its tick
    // still set.
    Form->SortOperators();
    const QList<TOperatorRow> expected = {{QStringLiteral("A"), false},  {QStringLiteral("A=Z"), true},
                                          {QStringLiteral("ABC"), true}, {QStringLiteral("DEF"), true},
                                          {QStringLiteral("XYZ"), false}, {QString(), false}};
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Form->OperatorRows[i]->Edit->text(), expected[i].Name);
        EXPECT_EQ(Form->OperatorRows[i]->CheckBox->isChecked(), expected[i].Checked);
    }
}

// With the shared comment off, tabs are built for the checked bands 1 and 4 in band order, so tab
// 1 is 432 MHz.
TEST_F(DataFormTest, CommentTabsFollowTheCheckedBands)
{
    Form->Frequency[1]->setChecked(true);
    Form->Frequency[4]->setChecked(true);
    Form->MemoComments->setPlainText(QStringLiteral("for all"));
    Form->CheckSameCommentForAllBands->setChecked(false);
    Form->RebuildCommentTabs();
    ASSERT_EQ(Form->TabControlComments->count(), 2);
    EXPECT_EQ(Form->TabControlComments->tabText(1), QStringLiteral("432 MHz"));
    Form->TabControlComments->setCurrentIndex(1);
    Form->MemoComments->setPlainText(QStringLiteral("uhf"));
    // Switching back to tab 0 stores "uhf" under band 4 without a call to StoreBandComment.
    Form->TabControlComments->setCurrentIndex(0);
    const TContestData d = Form->Data();
    EXPECT_EQ(d.Header.Comments[0], QStringList{QStringLiteral("for all")});
    EXPECT_EQ(d.Header.Comments[4], QStringList{QStringLiteral("uhf")});
    // Band 1 gets nothing of "for all".
    EXPECT_TRUE(d.Header.Comments[1].isEmpty());
}

// The first focus goes to ContestName. Enter in a line edit, or in a band's Category field, must
// press no button, so the dialog stays open with the typed name.
TEST_F(DataFormTest, TheKeyboardStartsInTheContestNameAndEnterPressesNoButton)
{
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    EXPECT_EQ(QApplication::focusWidget(), Form->ContestName);

    int clicks = 0;
    // Every push button of the dialog is counted, so a default button fired by Enter would show up
    // as a click.
    for (QPushButton *button : Form->findChildren<QPushButton *>())
        QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTest::keyClicks(Form->ContestName, QStringLiteral("Field day"));
    QTest::keyClick(Form->ContestName, Qt::Key_Return);
    Form->PageControl->setCurrentWidget(Form->GroupBands->parentWidget());
    Form->Frequency[3]->setChecked(true);
    Form->BandFrames[3]->Category->setFocus();
    QTest::keyClick(Form->BandFrames[3]->Category, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->ContestName->text(), QStringLiteral("Field day"));
}

TEST_F(DataFormTest, TheBandBoxesFollowOneAnotherForTabAndTheArrowKeys)
{
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // The band page is reached through GroupBands' parent, which works whatever that page's index
    // is.
    Form->PageControl->setCurrentWidget(Form->GroupBands->parentWidget());
    // A checked band shows its equipment; the next key still goes to the next band.
    Form->Frequency[3]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form->Frequency[3], Qt::Key_Space);
    ASSERT_TRUE(Form->Frequency[3]->isChecked());
    // Down and Up step between neighbouring band boxes, even while a checked band shows its
    // equipment.
    QTest::keyClick(Form->Frequency[3], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), Form->Frequency[4]);
    QTest::keyClick(Form->Frequency[4], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), Form->Frequency[3]);
    QTest::keyClick(Form->Frequency[3], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form->Frequency[4]);
    // After the last band box come the equipment fields of the checked band.
    for (int n = 5; n <= 15; ++n)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Form->Frequency[15]);
    // One more Tab leaves the last box for the fields of band 3, the only band checked.
    QTest::keyClick(Form->Frequency[15], Qt::Key_Tab);
    EXPECT_TRUE(Form->BandFrames[3]->isAncestorOf(QApplication::focusWidget()));
}

// The last of the operator rows takes part in everything the first does: typing ticks it, it is
// drawn inside its group, the contest file and the default operators keep it, the buttons and
// the sort reach it, the close check refuses it by its number and the log lists it.
TEST_F(DataFormTest, TheLastOperatorRowIsKeptCheckedAndRefusedLikeTheOthers)
{
    // last is the final row's index. The size check keeps OperatorRows[last] within the list.
    const int last = TContestHeader::OperatorRowCount - 1;
    ASSERT_EQ(Form->OperatorRows.size(), TContestHeader::OperatorRowCount);
    TOperator *row = Form->OperatorRows[last];
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // The Operators page is found by its tab title rather than by a fixed index.
    for (int tab = 0; tab < Form->PageControl->count(); ++tab)
        if (Form->PageControl->tabText(tab) == QLatin1String("Operators"))
            Form->PageControl->setCurrentIndex(tab);
    const QWidget *group = row->Edit->parentWidget();
    // Child geometry is in the parent's coordinates, so containment in the group's rect means the
    // row is drawn wholly inside its group.
    EXPECT_TRUE(group->rect().contains(row->Edit->geometry())) << "the last row is cut off";
    EXPECT_TRUE(group->rect().contains(row->CheckBox->geometry())) << "the last tick is cut off";

    // Typing into an empty row ticks it; the name is kept as "S5LAST" in capitals.
    QTest::keyClicks(row->Edit, QStringLiteral("s5last"));
    EXPECT_TRUE(row->CheckBox->isChecked());

    // The contest file and the default operators keep it.
    for (const bool defaults : {false, true}) {
        SCOPED_TRACE(defaults ? "default operators" : "contest file");
        const QString file = File(defaults ? QStringLiteral("defaults.ini") : QStringLiteral("last.vhf"));
        {
            TIniFile ini(file);
            ASSERT_TRUE(defaults ? Form->SaveOperators(ini) : Form->SaveContestData(ini));
        }
        T_DataForm other;
        TIniFile ini(file);
        if (defaults)
            other.LoadOperators(ini);
        else
            other.LoadContestData(ini);
        EXPECT_EQ(other.OperatorRows[last]->Edit->text(), QStringLiteral("S5LAST"));
        EXPECT_TRUE(other.OperatorRows[last]->CheckBox->isChecked());
        // QList::value returns an empty row for an index out of range, so a short list fails this
        // check instead of crashing.
        EXPECT_EQ(other.Data().Header.Operators.value(last).Name, QStringLiteral("S5LAST"));
    }

    // The log lists the ticked operator.
    const std::unique_ptr<TCustomLog> log =
        CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), nullptr);
    // Only the last row holds a name and is ticked, so the log's operator list is just that name.
    ApplyHeaderToLog(Form->Data().Header, *log);
    EXPECT_EQ(log->Operators, QStringList{QStringLiteral("S5LAST")});

    // The buttons reach it.
    Form->NoneOperators();
    EXPECT_FALSE(row->CheckBox->isChecked());
    Form->AllOperators();
    EXPECT_TRUE(row->CheckBox->isChecked());
    // With one name in all the rows, the sort moves it to row 0 and leaves the last row empty.
    Form->SortOperators();
    EXPECT_EQ(Form->OperatorRows[0]->Edit->text(), QStringLiteral("S5LAST"));
    EXPECT_EQ(row->Edit->text(), QString());
    Form->OperatorRows[last]->Edit->SetText(QStringLiteral("S5Z"));
    // EmptyOperators clears both the name and the tick.
    Form->EmptyOperators();
    EXPECT_EQ(row->Edit->text(), QString());
    EXPECT_FALSE(row->CheckBox->isChecked());

    // The close check refuses it by its number.
    Fill(*Form);
    row->Edit->SetText(QStringLiteral("S51ABC/S52XYZ/S53"));
    Form->accept();
    EXPECT_TRUE(Form->LblOperatorRefused->isVisible());
    EXPECT_EQ(Form->LblOperatorRefused->text(),
              QStringLiteral("Op. %1: 'S51ABC/S52XYZ/S53' has 17 characters, an operator at most 14.")
                  .arg(TContestHeader::OperatorRowCount));
    EXPECT_EQ(Form->focusWidget(), row->Edit);
}
