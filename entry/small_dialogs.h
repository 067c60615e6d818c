// The small modal dialogs of the entry window and the contest data dialog: the QSO number to
// edit, the editor of a long band comment, the active operator, and the entry line's date and
// time.
#pragma once
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class TCaseEdit;
class TTimeEdit;

// "Edit QSO number": digits and Backspace only; Enter is OK, Esc Cancel. Closing turns an
// empty text into 0 and drops leading zeros.
class T_EditQSONumber : public QDialog {
    Q_OBJECT
public:
    explicit T_EditQSONumber(QWidget *Parent = nullptr);
    QLineEdit *QSONumber = nullptr;
    // The number as the dialog leaves it.
    int Number() const;

public slots:
    void done(int Result) override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
};

// The editor of a long band comment: the memo with "Clear all", "Clear selected" and
// "Clear unselected"; the caller takes the lines on OK.
class T_EditComments : public QDialog {
    Q_OBJECT
public:
    explicit T_EditComments(const QStringList &Lines, QWidget *Parent = nullptr);
    QPlainTextEdit *MemoComments = nullptr;
    QStringList Lines() const;
    void ClearAll();
    void ClearSelected();
    void ClearUnselected();
};

// "Set operator": the active operator in upper case; Enter is OK, Esc Cancel. The edit is the
// active operator, so Cancel puts back the operator the dialog was shown with. OK with a text
// that is no operator (IsOperatorText) closes as Cancel does, and Refusal() then says why.
class T_Operator : public QDialog {
    Q_OBJECT
public:
    explicit T_Operator(QWidget *Parent = nullptr);
    TCaseEdit *Operator = nullptr;
    // Why the last close refused the typed operator; empty when it did not.
    QString Refusal() const { return FRefusal; }

public slots:
    void done(int Result) override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    QString FShownOperator;
    QString FRefusal;
};

// The entry line's date and time; Enter in either edit is OK, Esc Cancel.
class T_SetDateTime : public QDialog {
    Q_OBJECT
public:
    explicit T_SetDateTime(QWidget *Parent = nullptr);
    QDateEdit *EditDate = nullptr;
    TTimeEdit *EditTime = nullptr;
    // Shows the texts ("dd.MM.yyyy", "hh:mm") modally; on OK writes them back and answers true.
    bool Execute(QString &Date, QString &Time);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
