// Small edit boxes that keep contest fields in their fixed shapes while they are typed: a time,
// a 6-character locator, a fixed-width number that shifts like a calculator display and a
// signal report; and the strip that shows the bands of a call in two colours.
//
// Each edit applies its rules in keyPressEvent. The form's event filter on the control sees a
// key before the edit does; a key the form consumed never reaches these rules.
#pragma once
#include <QColor>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <vector>

class QKeyEvent;

// A line edit that can show and return its text in upper case (typed keys and set texts).
class TCaseEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCaseEdit(QWidget *Parent = nullptr);

    bool UpperCase() const { return FUpperCase; }
    void SetUpperCase(bool Value);
    // Sets the text in the edit's casing.
    void SetText(const QString &Text);

    // The character a key press types: Backspace as '\b', Enter as '\r', a printable key as
    // itself (in the edit's casing); a null character for keys that type nothing (arrows,
    // function keys, Ctrl or Alt combinations).
    QChar KeyChar(const QKeyEvent *Event) const;

    // Fired when the edit is entered (not when its window is only activated again or a popup
    // closes), after the toolkit's own selection and before the edit's caret rule.
    std::function<void(TCaseEdit *Sender)> OnEnter;
    // Whether a focus event enters or leaves the control in that sense.
    static bool IsEnterOrExit(const QFocusEvent *Event);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    // Passes a key on to the plain edit (insert at the caret), in the edit's casing.
    void PassKey(QKeyEvent *Event);
    // Replaces the text keeping a caret position.
    void Put(const QString &Text, int Caret);

private:
    bool FUpperCase = false;
};

// Replaces character K (1-based) of Text with Key; a text shorter than K gets Key at its end.
QString ReplaceCharAt(const QString &Text, int K, QChar Key);

// A time "hh:mm" (maximum length 5) or "hh:mm:ss" (any other maximum length). Digits overwrite
// in place and the caret skips the colons; in "hh:mm" it goes back to the tens of minutes after
// each minute pair.
class TTimeEdit : public TCaseEdit {
    Q_OBJECT
public:
    explicit TTimeEdit(QWidget *Parent = nullptr);

    // Adds Delta minutes (wrapping around midnight both ways) and writes "hh:mm" back, keeping
    // the caret. Nothing for 0. False, changing nothing, when the text is not a time.
    bool StepMinutes(int Delta);

    // The rules of one key at the current caret; true when the key was consumed.
    bool TimeKey(QChar Key);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
};

// A Maidenhead locator of at most 6 characters; "?" stands for an unknown character.
class TLocatorEdit : public TCaseEdit {
    Q_OBJECT
public:
    explicit TLocatorEdit(QWidget *Parent = nullptr);

    // The previous key was a field letter typed with the caret at position 2.
    bool PendingFieldLetter = false;

    bool LocatorKey(QChar Key);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
};

// A number of Length digits: once full, a digit typed shifts the text (Length 3, 123, then 4
// gives 234). With Length 0 digits are typed normally up to the maximum length.
class TNREdit : public TCaseEdit {
    Q_OBJECT
public:
    explicit TNREdit(QWidget *Parent = nullptr);

    int Length = 0;

    bool NumberKey(QChar Key);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
};

// A report RS (Length 2) or RST (Length 3) with an optional letter a, r or s after it. The first
// digit after entering sets the S digit of the default report; a second one right after it turns
// a valid R digit into R and S; 0 is never taken.
class TRSTEdit : public TCaseEdit {
    Q_OBJECT
public:
    explicit TRSTEdit(QWidget *Parent = nullptr);

    int Length = 2;
    bool JustEntered = false;
    bool PendingDigit = false;

    bool ReportKey(QChar Key);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
};

// The band names of one call: red where it is already logged, black where the call library
// says it is active. Each text is 15 characters of "0" and "1", 50 MHz first.
class TDisplayQRV : public QWidget {
    Q_OBJECT
public:
    explicit TDisplayQRV(QWidget *Parent = nullptr);

    QColor InLogColor = Qt::red;
    QColor InLibColor = Qt::black;

    void DisplayQRV(const QString &LibraryBits, const QString &InLogBits);
    QString LibraryBits() const { return FLibraryBits; }
    QString InLogBits() const { return FInLogBits; }

    struct TLabel {
        QString Text;  // " 2m"
        QColor Color;
        int Left = 0;
    };
    // What a paint draws, left to right.
    std::vector<TLabel> Labels() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QFont StripFont() const;

    QString FLibraryBits;
    QString FInLogBits;
};
