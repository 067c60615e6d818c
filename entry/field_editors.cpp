/*
 * Implements the typing rules of the shaped edit boxes and the band strip. Each edit's
 * keyPressEvent turns the key press into one character with KeyChar and gives it to its own rule
 * (TimeKey, LocatorKey, NumberKey or ReportKey). When the key types nothing or the rule returns
 * false, PassKey hands the event to QLineEdit, which inserts at the caret. Rules rewrite the text
 * through Put, so the casing and the caret stay consistent. On entry, TCaseEdit::focusInEvent
 * fires OnEnter first, and the subclass then places its caret.
 */
#include "entry/field_editors.h"
#include "core/contact_checks.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTime>

namespace {

bool InRange(QChar Key, char Low, char High)
{
    return Key.unicode() >= uchar(Low) && Key.unicode() <= uchar(High);
}

const QChar Backspace = QLatin1Char('\b');

}

// K is 1-based: ReplaceCharAt("12:34", 4, '5') keeps left(3) "12:", adds '5' and then mid(4) "4",
// giving "12:54". With K one past the end, Key is appended.
QString ReplaceCharAt(const QString &Text, int K, QChar Key)
{
    if (Text.size() < K)
        return Text + Key;
    return Text.left(K - 1) + Key + Text.mid(K);
}

// ---------------------------------------------------------------- TCaseEdit

TCaseEdit::TCaseEdit(QWidget *Parent) : QLineEdit(Parent)
{
}

void TCaseEdit::SetUpperCase(bool Value)
{
    FUpperCase = Value;
    // Only upper-casing rewrites the text; switching upper case off leaves the shown text as it
    // is.
    if (Value && text() != text().toUpper())
        SetText(text());
}

void TCaseEdit::SetText(const QString &Text)
{
    setText(FUpperCase ? Text.toUpper() : Text);
}

QChar TCaseEdit::KeyChar(const QKeyEvent *Event) const
{
    // Backspace and Enter are mapped before the modifier test, so Ctrl+Backspace still yields
    // '\b'. Shift is not masked, so shifted characters come through.
    switch (Event->key()) {
    case Qt::Key_Backspace:
        return Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QLatin1Char('\r');
    default:
        break;
    }
    if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QChar();
    const QString text = Event->text();
    if (text.size() != 1 || !text[0].isPrint())
        return QChar();
    return FUpperCase ? text[0].toUpper() : text[0];
}

void TCaseEdit::PassKey(QKeyEvent *Event)
{
    const QString text = Event->text();
    // Alt combinations are commands, never typed text.
    if ((Event->modifiers() & Qt::AltModifier) && !(Event->modifiers() & Qt::ControlModifier) && !text.isEmpty()
        && text[0].isPrint()) {
        Event->ignore();
        return;
    }
    if (FUpperCase && text != text.toUpper()) {
        // The upper-cased copy is what QLineEdit handles; its accepted state is copied back so the
        // original event propagates the same way.
        QKeyEvent upper(Event->type(), Event->key(), Event->modifiers(), text.toUpper(), Event->isAutoRepeat(),
                        ushort(Event->count()));
        QLineEdit::keyPressEvent(&upper);
        Event->setAccepted(upper.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TCaseEdit::keyPressEvent(QKeyEvent *Event)
{
    PassKey(Event);
}

bool TCaseEdit::IsEnterOrExit(const QFocusEvent *Event)
{
    // Focus that returns after a popup closes or the window is activated again does not count as
    // entering or leaving.
    return Event->reason() != Qt::PopupFocusReason && Event->reason() != Qt::ActiveWindowFocusReason;
}

void TCaseEdit::focusInEvent(QFocusEvent *Event)
{
    QLineEdit::focusInEvent(Event);
    if (OnEnter && IsEnterOrExit(Event))
        OnEnter(this);
}

void TCaseEdit::Put(const QString &Text, int Caret)
{
    SetText(Text);
    setCursorPosition(Caret);
}

// ---------------------------------------------------------------- TTimeEdit

TTimeEdit::TTimeEdit(QWidget *Parent) : TCaseEdit(Parent)
{
}

bool TTimeEdit::StepMinutes(int Delta)
{
    if (Delta == 0)
        return true;
    // Both "h:mm" and "h:mm:ss" are accepted, but only "hh:mm" is written back. addSecs wraps, so
    // "23:50" with Delta 15 gives "00:05".
    QTime time = QTime::fromString(text(), QStringLiteral("h:mm"));
    if (!time.isValid())
        time = QTime::fromString(text(), QStringLiteral("h:mm:ss"));
    if (!time.isValid())
        return false;
    const int caret = cursorPosition();
    Put(time.addSecs(Delta * 60).toString(QStringLiteral("hh:mm")), caret);
    return true;
}

bool TTimeEdit::TimeKey(QChar Key)
{
    const QString t = text();
    const bool five = maxLength() == 5;
    const bool separator = Key == QLatin1Char(' ') || Key == QLatin1Char(':');
    const bool backspace = Key == Backspace;
    // The caret position picks the digit being typed, and the colon positions are skipped. At
    // carets 0 to 7 every key is consumed, so a key that fits no rule is dropped rather than
    // inserted. In "hh:mm" at caret 3, '7' is dropped; '4' turns "12:34" into "12:44" with caret
    // 4; then '9' gives "12:49" and the caret returns to 3.
    switch (cursorPosition()) {
    case 0:
        if (InRange(Key, '0', '2'))
            Put(ReplaceCharAt(t, 1, Key), 1);
        else if (separator)
            setCursorPosition(3);
        return true;
    case 1:
        if (InRange(Key, '0', '9'))
            Put(ReplaceCharAt(t, 2, Key), 2);
        else if (backspace)
            setCursorPosition(0);
        else if (separator)
            setCursorPosition(3);
        return true;
    case 2:
    case 3:
        if (InRange(Key, '0', '5'))
            Put(ReplaceCharAt(t, 4, Key), 4);
        else if (backspace)
            setCursorPosition(0);
        else if (separator)
            setCursorPosition(3);
        return true;
    case 4:
        if (InRange(Key, '0', '9'))
            Put(ReplaceCharAt(t, 5, Key), five ? 3 : 5);
        else if (backspace)
            setCursorPosition(0);
        return true;
    case 5:
        if (five) {
            if (InRange(Key, '0', '5'))
                Put(ReplaceCharAt(t, 4, Key), 4);
            else if (backspace)
                setCursorPosition(0);
            return true;
        }
        [[fallthrough]];
    case 6:
        if (five)
            return true;
        if (InRange(Key, '0', '5'))
            Put(ReplaceCharAt(t, 7, Key), 7);
        else if (backspace)
            setCursorPosition(3);
        else if (separator)
            setCursorPosition(6);
        return true;
    case 7:
        if (InRange(Key, '0', '9'))
            Put(t.left(7) + Key, 3);
        else if (backspace)
            setCursorPosition(3);
        return true;
    case 8:
        // At the end of "hh:mm:ss", Backspace is swallowed and any other key goes to the edit.
        return backspace;
    default:
        return true;
    }
}

void TTimeEdit::keyPressEvent(QKeyEvent *Event)
{
    // Delete is dropped, so the fixed shape cannot lose characters from the caret onward.
    // Navigation keys have a null character and reach PassKey.
    if (Event->key() == Qt::Key_Delete)
        return;
    const QChar key = KeyChar(Event);
    if (key.isNull() || !TimeKey(key))
        PassKey(Event);
}

// ---------------------------------------------------------------- TLocatorEdit

TLocatorEdit::TLocatorEdit(QWidget *Parent) : TCaseEdit(Parent)
{
    // The contest table's column and the completeness test take 6 characters.
    setMaxLength(MaxLocatorLength);
}

bool TLocatorEdit::LocatorKey(QChar Key)
{
    // The flag is cleared on every key, so it only remembers the key typed just before.
    const bool pending = PendingFieldLetter;
    PendingFieldLetter = false;
    const QChar upper = Key.toUpper();
    const bool unknown = Key == QLatin1Char('?');
    const bool field = unknown || InRange(upper, 'A', 'R');
    const bool digit = unknown || InRange(Key, '0', '9');
    const bool subsquare = unknown || InRange(upper, 'A', 'X');
    const bool backspace = Key == Backspace;
    QString t = text();
    const int length = int(t.size());
    // A key that a rule does not take passes to the edit, which inserts it at the caret.
    switch (cursorPosition()) {
    case 0:
        if (field) {
            Put(ReplaceCharAt(t, 1, Key), 1);
            return true;
        }
        if (backspace) {
            // Backspace at the start deletes from the end: a full locator loses its last character
            // and the caret goes to 5.
            if (length == 6)
                t.chop(1);
            Put(t, 5);
            return true;
        }
        return false;
    case 1:
        if (field && length > 1) {
            Put(ReplaceCharAt(t, 2, Key), 2);
            return true;
        }
        return backspace && length > 1;
    case 2:
        if (digit) {
            if (length > 2) {
                Put(ReplaceCharAt(t, 3, Key), 3);
                return true;
            }
            return false;
        }
        if (InRange(upper, 'A', 'R')) {
            // Field re-entry: two letters in a row replace the whole field pair.
            Put((pending ? t.mid(1, 1) : t.left(1)) + Key + t.mid(2), 2);
            PendingFieldLetter = true;
            return true;
        }
        return backspace && length > 2;
    case 3:
        if (digit && length > 3) {
            Put(ReplaceCharAt(t, 4, Key), 4);
            return true;
        }
        return backspace && length > 3;
    case 4:
        if (subsquare && length > 4) {
            Put(ReplaceCharAt(t, 5, Key), 5);
            return true;
        }
        return backspace && length > 4;
    case 5:
        if (subsquare && length > 5) {
            Put(t.left(5) + Key, 6);
            return true;
        }
        return backspace && length > 5;
    case 6:
        if (field) {
            // A field letter typed at the end starts over at the first character and keeps the
            // rest: "JN58TD" plus 'K' gives "KN58TD" with the caret at 1.
            Put(Key + t.mid(1, 5), 1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TLocatorEdit::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Delete)
        return;
    const QChar key = KeyChar(Event);
    if (key.isNull() || !LocatorKey(key))
        PassKey(Event);
}

void TLocatorEdit::focusInEvent(QFocusEvent *Event)
{
    TCaseEdit::focusInEvent(Event);
    if (!IsEnterOrExit(Event))
        return;
    deselect();
    // After OnEnter, the toolkit's selection is cleared and the caret goes to the end.
    setCursorPosition(int(text().size()));
}

// ---------------------------------------------------------------- TNREdit

TNREdit::TNREdit(QWidget *Parent) : TCaseEdit(Parent)
{
}

bool TNREdit::NumberKey(QChar Key)
{
    // Backspace, and digits while the text is shorter than Length, go to the edit. Non-digits are
    // swallowed.
    if (Key == Backspace)
        return false;
    if (!InRange(Key, '0', '9'))
        return true;
    const QString t = text();
    if (Length <= 0 || t.size() < Length)
        return false;
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : start;
    // The selection, or the caret, is replaced, and only the last Length characters are kept. With
    // Length 3, "123" and caret 3, '4' gives "1234" and then "234". With the caret at 1, '9' gives
    // "1923" and then "923".
    const QString shifted = (t.left(start) + Key + t.mid(end).left(Length)).right(Length);
    Put(shifted, start);
    return true;
}

void TNREdit::keyPressEvent(QKeyEvent *Event)
{
    const QChar key = KeyChar(Event);
    if (key.isNull() || !NumberKey(key))
        PassKey(Event);
}

void TNREdit::focusInEvent(QFocusEvent *Event)
{
    TCaseEdit::focusInEvent(Event);
    if (!IsEnterOrExit(Event))
        return;
    deselect();
    setCursorPosition(int(text().size()));
}

// ---------------------------------------------------------------- TRSTEdit

TRSTEdit::TRSTEdit(QWidget *Parent) : TCaseEdit(Parent)
{
}

bool TRSTEdit::ReportKey(QChar Key)
{
    // Both flags are read and cleared at once, so each describes only the key or the entry just
    // before.
    const bool pending = PendingDigit;
    PendingDigit = false;
    const bool justEntered = JustEntered;
    JustEntered = false;
    const QChar lower = Key.toLower();
    const bool backspace = Key == Backspace;
    const bool digit = InRange(Key, '1', '9');
    QString t = text();

    // A letter a, r or s takes the third position, replacing anything there (including an RST tone
    // digit), and the caret goes to 2. A text shorter than two characters is kept unchanged.
    if (lower == QLatin1Char('a') || lower == QLatin1Char('r') || lower == QLatin1Char('s')) {
        if (t.size() >= 2)
            t = t.left(2) + lower;
        Put(t, 2);
        return true;
    }
    // With the caret at 3, Length 3 replaces the tone digit; Length 2 moves the caret to 2 and the
    // digit is handled as an S digit.
    if (cursorPosition() == 3 && digit) {
        if (Length == 3) {
            t.chop(1);
            Put(t + Key, 2);
            return true;
        }
        setCursorPosition(2);
    }
    switch (cursorPosition()) {
    case 0:
        if (backspace)
            setCursorPosition(int(t.size()));
        else if (InRange(Key, '1', '5'))
            Put(ReplaceCharAt(t, 1, Key), 1);
        else if (InRange(Key, '6', '9') && !t.isEmpty())
            Put(ReplaceCharAt(t, 2, Key), 2);
        return true;
    case 1:
        if (backspace)
            return t.size() > 1;
        if (digit) {
            if (t.size() < 2)
                return false;
            Put(ReplaceCharAt(t, 2, Key), 2);
        }
        return true;
    case 2:
        if (backspace)
            return t.size() > 2;
        if (!digit)
            return true;
        // The first digit after entry starts from the default, "599" cut to Length: for RST, '3'
        // gives "539".
        if (justEntered)
            t = QStringLiteral("599").left(Length);
        if (t.size() == 2 && Length == 3) {
            Put(t + Key, 2);  // the tone digit
            return true;
        }
        // A second digit shifts a previous S digit below 6 into R: "539" and then '7' gives "379";
        // for RS, "55" and then '7' gives "57".
        if (pending && t.size() >= 2 && t[1] < QLatin1Char('6'))
            t = t.mid(1, 1) + Key + t.mid(2);  // the former S digit becomes R
        else
            t = ReplaceCharAt(t, 2, Key);
        Put(t, 2);
        PendingDigit = true;
        return true;
    default:
        return false;
    }
}

void TRSTEdit::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Delete)
        return;
    const QChar key = KeyChar(Event);
    if (key.isNull() || !ReportKey(key))
        PassKey(Event);
}

void TRSTEdit::focusInEvent(QFocusEvent *Event)
{
    TCaseEdit::focusInEvent(Event);
    if (!IsEnterOrExit(Event))
        return;
    deselect();
    // The caret goes to the S digit, and JustEntered makes the next digit start from the default
    // report.
    setCursorPosition(2);
    JustEntered = true;
}

// ---------------------------------------------------------------- TDisplayQRV

TDisplayQRV::TDisplayQRV(QWidget *Parent) : QWidget(Parent)
{
    setFixedHeight(21);
}

void TDisplayQRV::DisplayQRV(const QString &LibraryBits, const QString &InLogBits)
{
    FLibraryBits = LibraryBits;
    FInLogBits = InLogBits;
    update();
}

QFont TDisplayQRV::StripFont() const
{
    QFont strip = font();
    // The text is as tall as the widget (21 pixels, set in the constructor), with at least 1
    // pixel.
    strip.setPixelSize(qMax(1, height()));
    return strip;
}

std::vector<TDisplayQRV::TLabel> TDisplayQRV::Labels() const
{
    static const char *const names[15] = {"6m",  "4m",  "2m",  "70cm", "23cm",  "13cm", "9cm", "6cm",
                                          "3cm", "1,5cm", "6mm", "4mm", "2,5mm", "2mm",  "1mm"};
    std::vector<TLabel> labels;
    // Both strings must have exactly 15 characters, one per name; otherwise nothing is drawn.
    if (FLibraryBits.size() != 15 || FInLogBits.size() != 15)
        return labels;
    const QFontMetrics metrics(StripFont());
    int pen = 0;
    for (int i = 0; i < 15; ++i) {
        QColor color;
        // The in-log colour wins over the library colour. Bands in neither are skipped, so the
        // later labels move left to close the gap.
        if (FInLogBits[i] == QLatin1Char('1'))
            color = InLogColor;
        else if (FLibraryBits[i] == QLatin1Char('1'))
            color = InLibColor;
        else
            continue;
        const QString text = QLatin1Char(' ') + QLatin1String(names[i]);
        labels.push_back({text, color, pen});
        // Left is the summed width of the earlier texts; the leading space of each text separates
        // the labels.
        pen += metrics.horizontalAdvance(text);
    }
    return labels;
}

void TDisplayQRV::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(StripFont());
    // Drawing at the ascent puts the tops of the letters at the widget's top edge.
    const int baseline = QFontMetrics(painter.font()).ascent();
    for (const TLabel &label : Labels()) {
        painter.setPen(label.Color);
        painter.drawText(label.Left, baseline, label.Text);
    }
}
