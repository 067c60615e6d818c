/*
 * Checks the keyboard rules of the entry line's field editors and the QRV band strip. Each case
 * sets a text and a caret, types keys through QTest as real key presses, and compares the text and
 * caret that result. Type turns control characters into Backspace and Delete presses, and Enter
 * fakes tabbing into a field with a focus-in event. Prepare and Check share the TKeyCase table
 * between the time and locator editors. The number and report editors use their own tables for
 * their extra Length and entered fields, and the band strip is checked through the labels it lays
 * out.
 */
#include "entry/field_editors.h"
#include "test_support.h"
#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types keys into a widget: '\b' is Backspace, '\x7f' Delete, anything else the character.
void Type(QWidget *widget, const QString &keys)
{
    // toLatin1 sends the character as the key; the cases use only ASCII keys.
    for (QChar key : keys) {
        if (key == QLatin1Char('\b'))
            QTest::keyClick(widget, Qt::Key_Backspace);
        else if (key == QChar(0x7f))
            QTest::keyClick(widget, Qt::Key_Delete);
        else
            QTest::keyClick(widget, key.toLatin1());
    }
}

void Enter(QWidget *widget)
{
    // Sent straight to the widget, so the editor's focus-in handling runs without the window
    // needing real focus.
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

struct TKeyCase {
    const char *Name;
    int MaxLength;  // 0: none
    const char *Text;
    // Caret before the keys; ExpectedCaret is the caret after them.
    int Caret;
    const char *Keys;
    const char *Expected;
    int ExpectedCaret;
};

template <class TEdit>
void Prepare(TEdit &edit, const TKeyCase &c)
{
    if (c.MaxLength > 0)
        edit.setMaxLength(c.MaxLength);
    // The caret is placed after the text, since setting the text can move it.
    edit.SetText(QString::fromLatin1(c.Text));
    edit.setCursorPosition(c.Caret);
}

template <class TEdit>
void Check(TEdit &edit, const TKeyCase &c)
{
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.Expected)) << c.Name;
    EXPECT_EQ(edit.cursorPosition(), c.ExpectedCaret) << c.Name;
}

}

TEST(TimeEdit, KeysByCaretPosition)
{
    // With a maximum length of 5 the editor keeps hh:mm. Hour tens above 2 and minute tens above 5
    // are refused, and ':' or a space jumps to the minutes. Minutes typed at or past the end
    // overwrite the tens and then the units, and the caret goes back to the tens after each pair,
    // so 0815 typed from caret 3 leaves 15. Without a limit, eight-character texts take seconds
    // the same way, and a seconds unit sends the caret back to 3.
    const TKeyCase cases[] = {
        {"hour tens 3 is refused", 5, "12:34", 0, "3", "12:34", 0},
        {"hour tens 1", 5, "12:34", 0, "1", "12:34", 1},
        {"hour units", 5, "12:34", 1, "9", "19:34", 2},
        {"colon jumps to minutes", 5, "12:34", 0, ":", "12:34", 3},
        {"space jumps to minutes", 5, "12:34", 1, " ", "12:34", 3},
        {"colon skipped at caret 2", 5, "12:54", 2, "3", "12:34", 4},
        {"minute tens above 5 refused", 5, "12:34", 3, "6", "12:34", 3},
        {"at the end the minutes restart", 5, "12:34", 5, "4", "12:44", 4},
        {"minute pair returns to tens", 5, "12:34", 5, "47", "12:47", 3},
        {"every two digits give minutes", 5, "12:34", 3, "0815", "12:15", 3},
        {"backspace goes home", 5, "12:34", 4, "\b", "12:34", 0},
        {"backspace at the end goes home", 5, "12:34", 5, "\b", "12:34", 0},
        {"letters are refused", 5, "12:34", 1, "a", "12:34", 1},
        {"delete is swallowed", 5, "12:34", 0, "\x7f", "12:34", 0},
        {"seconds tens", 0, "12:34:56", 5, "4", "12:34:46", 7},
        {"seconds units go back to minutes", 0, "12:34:56", 7, "9", "12:34:59", 3},
        {"seconds backspace", 0, "12:34:56", 6, "\b", "12:34:56", 3},
        {"colon before the seconds", 0, "12:34:56", 5, ":", "12:34:56", 6},
        {"hh:mm text under hh:mm:ss rules appends", 0, "12:34", 5, "3", "12:343", 6},
        {"backspace at 8 is consumed", 0, "12:34:56", 8, "\b", "12:34:56", 8},
    };
    for (const TKeyCase &c : cases) {
        // A fresh editor for each case. Backspace deletes nothing in these cases: in hh:mm text it
        // returns the caret to 0, with seconds it goes from 6 to 3, and at 8 it stays. Delete and
        // letters are swallowed.
        TTimeEdit edit;
        Prepare(edit, c);
        Type(&edit, QString::fromLatin1(c.Keys));
        Check(edit, c);
    }
}

TEST(TimeEdit, StepMinutesWrapsBothWaysAndKeepsTheCaret)
{
    // Stepping wraps past midnight both ways and writes a one-digit hour with two digits, so 9:05
    // plus one is 09:06. A zero step still succeeds.
    const struct {
        const char *Text;
        int Delta;
        const char *Expected;
    } cases[] = {{"10:00", -1, "09:59"}, {"23:59", 1, "00:00"}, {"00:00", -1, "23:59"}, {"12:34", 0, "12:34"},
                 {"9:05", 1, "09:06"}};
    for (const auto &c : cases) {
        TTimeEdit edit;
        edit.setMaxLength(5);
        edit.SetText(QString::fromLatin1(c.Text));
        // The caret at 2 has to stay there after the text is rewritten.
        edit.setCursorPosition(2);
        EXPECT_TRUE(edit.StepMinutes(c.Delta)) << c.Text;
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.Expected)) << c.Text;
        EXPECT_EQ(edit.cursorPosition(), 2) << c.Text;
    }
    TTimeEdit bad;
    bad.SetText(QStringLiteral("1x:00"));
    // A text that is not a time returns false and is left as it was.
    EXPECT_FALSE(bad.StepMinutes(1));
    EXPECT_EQ(bad.text(), QStringLiteral("1x:00"));
}

TEST(LocatorEdit, KeysByCaretPosition)
{
    // Positions 0–1 take field letters, 2–3 take square digits or '?', and 4–5 take subsquare
    // letters, where Y is refused and X is taken. Typing overwrites in place and moves on. At the
    // end of a full locator a letter starts over at position 0 and a digit is ignored. A letter at
    // caret 2 of a four-character text shifts the field pair left, JN then JK then KO, and the
    // caret stays at 2.
    const TKeyCase cases[] = {
        {"backspace at 0 cuts the sixth character", 0, "JN12AB", 0, "\b", "JN12A", 5},
        {"field letter at the end starts again", 0, "JN12AB", 6, "k", "KN12AB", 1},
        {"digit at the end is ignored", 0, "JN12AB", 6, "5", "JN12AB", 6},
        {"digit after the field is inserted", 0, "JN", 2, "7", "JN7", 3},
        {"field letter on an empty text", 0, "", 0, "j", "J", 1},
        {"second field letter", 0, "JN12AB", 1, "o", "JO12AB", 2},
        {"square digit overwrites", 0, "JN12AB", 2, "7", "JN72AB", 3},
        {"unknown square digit", 0, "JN12AB", 3, "?", "JN1?AB", 4},
        {"subsquare letter overwrites", 0, "JN12AB", 4, "x", "JN12XB", 5},
        {"last subsquare letter", 0, "JN12AB", 5, "c", "JN12AC", 6},
        {"subsquare letter Y refused as subsquare", 0, "JN12AB", 4, "y", "JN12AB", 4},
        {"field re-entry, one letter", 0, "JN12", 2, "k", "JK12", 2},
        {"field re-entry, two letters", 0, "JN12", 2, "ko", "KO12", 2},
        {"backspace inside a full locator is consumed", 0, "JN12AB", 3, "\b", "JN12AB", 3},
        {"backspace at the end of a short text deletes", 0, "JN12", 4, "\b", "JN1", 3},
        {"backspace after the first letter of one letter deletes", 0, "J", 1, "\b", "", 0},
        {"backspace after the first letter of a longer text is consumed", 0, "JN12", 1, "\b", "JN12", 1},
        {"backspace at 6 deletes", 0, "JN12AB", 6, "\b", "JN12A", 5},
        {"delete is swallowed", 0, "JN12AB", 0, "\x7f", "JN12AB", 0},
        {"typing a whole locator", 0, "", 0, "jn76ta", "JN76TA", 6},
        {"never more than six characters", 0, "JN76TA", 6, "-", "JN76TA", 6},
    };
    // Backspace at 0 cuts the sixth character, inside a full locator or after the first letter of
    // a longer text it is consumed, and at the end of a text it deletes.
    for (const TKeyCase &c : cases) {
        TLocatorEdit edit;
        // Letters typed in lower case come out in upper case.
        edit.SetUpperCase(true);
        Prepare(edit, c);
        Type(&edit, QString::fromLatin1(c.Keys));
        Check(edit, c);
    }
}

TEST(LocatorEdit, EnteringPutsTheCaretAtTheEnd)
{
    TLocatorEdit edit;
    edit.SetText(QStringLiteral("JN76"));
    edit.setCursorPosition(0);
    // Focus-in moves the caret to the end and selects nothing.
    Enter(&edit);
    EXPECT_EQ(edit.cursorPosition(), 4);
    EXPECT_FALSE(edit.hasSelectedText());
}

TEST(NREdit, DigitsShiftLikeACalculator)
{
    const struct {
        const char *Name;
        int Length;
        int MaxLength;
        const char *Text;
        int Caret;
        const char *Keys;
        const char *Expected;
        int ExpectedCaret;
    } cases[] = {
        {"full field shifts left", 4, 0, "0012", 4, "3", "0123", 4},
        {"length 3", 3, 0, "123", 3, "4", "234", 3},
        {"not yet full inserts", 3, 0, "12", 2, "3", "123", 3},
        {"shift in the middle", 3, 0, "123", 1, "9", "923", 1},
        {"letters are consumed", 3, 0, "12", 2, "a", "12", 2},
        {"backspace passes", 3, 0, "123", 3, "\b", "12", 2},
        {"delete passes", 3, 0, "123", 0, "\x7f", "23", 0},
        {"length 0 takes plain digits", 0, 3, "1", 1, "23", "123", 3},
        {"length 0 stops at the maximum length", 0, 3, "123", 3, "4", "123", 3},
    };
    for (const auto &c : cases) {
        TNREdit edit;
        edit.Length = c.Length;
        if (c.MaxLength > 0)
            edit.setMaxLength(c.MaxLength);
        edit.SetText(QString::fromLatin1(c.Text));
        edit.setCursorPosition(c.Caret);
        Type(&edit, QString::fromLatin1(c.Keys));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.Expected)) << c.Name;
        EXPECT_EQ(edit.cursorPosition(), c.ExpectedCaret) << c.Name;
    }
}

TEST(NREdit, ShiftReplacesTheSelection)
{
    TNREdit edit;
    edit.Length = 3;
    edit.SetText(QStringLiteral("123"));
    // Typing 9 over the selected 12 removes the selection first. That leaves 3, which is below the
    // width, so the 9 is inserted in front of it.
    edit.setSelection(0, 2);
    Type(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), QStringLiteral("93"));
}

TEST(RSTEdit, ReportKeys)
{
    const struct {
        const char *Name;
        int Length;
        bool Entered;
        const char *Text;
        int Caret;
        const char *Keys;
        const char *Expected;
        int ExpectedCaret;
    } cases[] = {
        {"first digit sets S", 2, true, "59", 2, "5", "55", 2},
        {"second digit makes R and S", 2, true, "59", 2, "57", "57", 2},
        {"third digit replaces S", 2, true, "59", 2, "579", "59", 2},
        {"RST: first digit from 599", 3, true, "59", 2, "5", "559", 2},
        {"RST: two digits", 3, true, "59", 2, "57", "579", 2},
        {"tone digit appended", 3, false, "59", 2, "9", "599", 2},
        {"tone digit replaced at the end", 3, false, "599", 3, "7", "597", 2},
        {"letter suffix", 3, false, "599", 3, "s", "59s", 2},
        {"letter replaces the third character", 3, false, "59a", 1, "R", "59r", 2},
        {"zero is never taken", 2, false, "59", 2, "0", "59", 2},
        {"R digit at caret 0", 2, false, "59", 0, "3", "39", 1},
        {"S digit at caret 0", 2, false, "59", 0, "7", "57", 2},
        {"backspace at caret 0 goes to the end", 3, false, "599", 0, "\b", "599", 3},
        {"S digit at caret 1", 2, false, "59", 1, "7", "57", 2},
        {"RS: digit after a suffix meets the S position", 2, false, "59s", 3, "7", "57s", 2},
        {"backspace at 2 of a long report is consumed", 3, false, "599", 2, "\b", "599", 2},
        {"backspace at the end of RS deletes", 2, false, "59", 2, "\b", "5", 1},
        {"delete is swallowed", 2, false, "59", 0, "\x7f", "59", 0},
    };
    for (const auto &c : cases) {
        TRSTEdit edit;
        // A maximum of 3 for both report lengths leaves room for a letter after a two-digit
        // report.
        edit.setMaxLength(3);
        edit.Length = c.Length;
        edit.SetText(QString::fromLatin1(c.Text));
        if (c.Entered)
            Enter(&edit);
        else
            edit.setCursorPosition(c.Caret);
        // JustEntered is set by the focus-in, and the next key clears it.
        EXPECT_EQ(edit.JustEntered, c.Entered) << c.Name;
        Type(&edit, QString::fromLatin1(c.Keys));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.Expected)) << c.Name;
        EXPECT_EQ(edit.cursorPosition(), c.ExpectedCaret) << c.Name;
        EXPECT_FALSE(edit.JustEntered) << c.Name;
    }
}

TEST(DisplayQRV, DrawsLoggedBandsInRedAndLibraryBandsInBlack)
{
    TDisplayQRV strip;
    strip.resize(400, 21);
    const QString none(15, QLatin1Char('0'));
    // Each string holds one '0' or '1' per band for 15 bands. The second string marks bands that
    // are drawn red and the first marks bands drawn black.
    strip.DisplayQRV(none, QStringLiteral("001000000000000"));
    auto labels = strip.Labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Text, QStringLiteral(" 2m"));
    EXPECT_EQ(labels[0].Color, QColor(Qt::red));
    EXPECT_EQ(labels[0].Left, 0);

    // Logged wins over the library; bands in neither leave no gap.
    strip.DisplayQRV(QStringLiteral("101000000000001"), QStringLiteral("001000000000000"));
    labels = strip.Labels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].Text, QStringLiteral(" 6m"));
    EXPECT_EQ(labels[0].Color, QColor(Qt::black));
    EXPECT_EQ(labels[1].Text, QStringLiteral(" 2m"));
    EXPECT_EQ(labels[1].Color, QColor(Qt::red));
    EXPECT_GT(labels[1].Left, 0);
    EXPECT_GT(labels[2].Left, labels[1].Left);
    EXPECT_EQ(labels[2].Text, QStringLiteral(" 1mm"));

    // Fourteen-character strings and empty strings both give no labels.
    strip.DisplayQRV(QString(14, QLatin1Char('1')), QString(14, QLatin1Char('1')));
    EXPECT_TRUE(strip.Labels().empty());
    strip.DisplayQRV(QString(), QString());
    EXPECT_TRUE(strip.Labels().empty());
    strip.repaint();  // paints without failing
}
