/*
 * Builds the entry window's small modal dialogs. Keys reach the dialogs through event filters on
 * their edits, and CloseOnKey turns Enter and Escape into done(Accepted) or done(Rejected). The
 * number and operator dialogs override done, so buttons, keys and accept/reject all pass through
 * the same final step: the number is normalised, and the operator is checked and, on refusal or
 * cancel, put back to the value it had when shown. The date and time dialog is run through
 * Execute, which seeds both edits, runs exec and writes the texts back only on OK.
 */
#include "entry/small_dialogs.h"
#include "core/contact_checks.h"
#include "entry/field_editors.h"
#include "platform/date_text.h"
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

bool IsEnter(const QKeyEvent *Event)
{
    // Both the main Return key and the keypad Enter count as Enter.
    return Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
}

// Enter closes the dialog accepted and Escape rejected; true when the key was one of them.
bool CloseOnKey(QDialog *Dialog, const QKeyEvent *Event)
{
    if (IsEnter(Event)) {
        Dialog->done(QDialog::Accepted);
        return true;
    }
    if (Event->key() == Qt::Key_Escape) {
        Dialog->done(QDialog::Rejected);
        return true;
    }
    return false;
}

// Digits that fit an int comfortably: a QSO number has at most 5.
const int MaxNumberDigits = 5;

}

// ---------------------------------------------------------------- QSO number

T_EditQSONumber::T_EditQSONumber(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("_EditQSONumber"));
    setWindowTitle(QStringLiteral("Edit QSO number"));
    QSONumber = new QLineEdit(this);
    QSONumber->setObjectName(QStringLiteral("QSONumber"));
    // Five digits cap the text at 99999, so toInt can never overflow.
    QSONumber->setMaxLength(MaxNumberDigits);
    // The filter sees each key before the line edit does.
    QSONumber->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(QSONumber);
}

int T_EditQSONumber::Number() const
{
    return QSONumber->text().toInt();
}

bool T_EditQSONumber::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == QSONumber && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        // Enter and Escape are handled before the digit check, so they always close the dialog.
        if (CloseOnKey(this, key))
            return true;
        const QString text = key->text();
        // Returning false lets Backspace reach the edit and delete as usual.
        if (key->key() == Qt::Key_Backspace)
            return false;
        // Editing keys without text (arrows, Delete) move the caret as usual; anything that
        // types a character other than a digit is dropped.
        if (text.isEmpty() || !text.at(0).isPrint())
            return key->key() == Qt::Key_Tab;
        // A key with printable text passes only when that text is one digit: "7" reaches the edit,
        // while "a", "-" or a pasted-looking multi-character text is swallowed.
        return !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'));
    }
    return QDialog::eventFilter(Watched, Event);
}

void T_EditQSONumber::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Focus and a full selection on each show, so the first digit typed replaces the old number.
    QSONumber->setFocus();
    QSONumber->selectAll();
}

void T_EditQSONumber::done(int Result)
{
    // Runs on every close, accepted or not: an empty text becomes "0" and "007" becomes "7", so
    // Number() matches the text afterwards.
    QSONumber->setText(QString::number(QSONumber->text().toInt()));
    QDialog::done(Result);
}

// ---------------------------------------------------------------- comment editor

T_EditComments::T_EditComments(const QStringList &Lines, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("_EditComments"));
    resize(640, 480);
    MemoComments = new QPlainTextEdit(this);
    MemoComments->setObjectName(QStringLiteral("MemoComments"));
    MemoComments->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The lines are joined with newlines here and split on them again by Lines().
    MemoComments->setPlainText(Lines.join(QLatin1Char('\n')));
    auto *clearAll = new QPushButton(QStringLiteral("Clear all"), this);
    auto *clearSelected = new QPushButton(QStringLiteral("Clear selected"), this);
    auto *clearUnselected = new QPushButton(QStringLiteral("Clear unselected"), this);
    connect(clearAll, &QPushButton::clicked, this, &T_EditComments::ClearAll);
    connect(clearSelected, &QPushButton::clicked, this, &T_EditComments::ClearSelected);
    connect(clearUnselected, &QPushButton::clicked, this, &T_EditComments::ClearUnselected);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(clearAll);
    row->addWidget(clearSelected);
    row->addWidget(clearUnselected);
    row->addStretch();
    row->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemoComments);
    layout->addLayout(row);
    // Centred on the primary screen's free area using the 640 x 480 size set above; left where it
    // is when there is no primary screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QStringList T_EditComments::Lines() const
{
    const QString text = MemoComments->toPlainText();
    // An empty memo gives an empty list rather than one empty line; a trailing newline gives a
    // last empty line, e.g. "a\n" gives "a" and "".
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void T_EditComments::ClearAll()
{
    MemoComments->clear();
}

void T_EditComments::ClearSelected()
{
    // With no selection nothing is removed.
    MemoComments->textCursor().removeSelectedText();
}

void T_EditComments::ClearUnselected()
{
    // With nothing selected the kept text is empty, so the result is the same as ClearAll.
    const QString kept = MemoComments->textCursor().selection().toPlainText();
    MemoComments->clear();
    MemoComments->insertPlainText(kept);
}

// ---------------------------------------------------------------- operator

T_Operator::T_Operator(QWidget *Parent) : QDialog(Parent, Qt::Tool)
{
    setObjectName(QStringLiteral("_Operator"));
    setWindowTitle(QStringLiteral("Set operator"));
    Operator = new TCaseEdit(this);
    Operator->setObjectName(QStringLiteral("Operator"));
    Operator->SetUpperCase(true);
    // Tab never moves the focus here; showEvent sets it directly.
    Operator->setFocusPolicy(Qt::ClickFocus);
    Operator->installEventFilter(this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Operator"), Operator);
}

bool T_Operator::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Operator && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (CloseOnKey(this, key))
            return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void T_Operator::showEvent(QShowEvent *Event)
{
    // Taken before anything is typed, this is the value Cancel and a refused OK restore.
    FShownOperator = Operator->text();
    QDialog::showEvent(Event);
    if (QWidget *owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    Operator->setFocus();
}

void T_Operator::done(int Result)
{
    // Cleared on each close, so Refusal() only describes the latest one.
    FRefusal.clear();
    // An empty fault means the text is accepted as an operator.
    const QString fault = OperatorFault(Operator->text());
    // A refused OK becomes a Cancel, and the message names the fault and the operator that is
    // kept.
    if (Result == QDialog::Accepted && !fault.isEmpty()) {
        FRefusal = QStringLiteral("Operator not set: %1; the operator stays '%2'.").arg(fault, FShownOperator);
        Result = QDialog::Rejected;
    }
    // The shown operator is restored on Cancel while the dialog is open, and on a refusal; an
    // accepted close keeps the typed text.
    if (Result != QDialog::Accepted && (isVisible() || !FRefusal.isEmpty()))
        Operator->SetText(FShownOperator);
    QDialog::done(Result);
}

// ---------------------------------------------------------------- date and time

T_SetDateTime::T_SetDateTime(QWidget *Parent) : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("_SetDateTime"));
    setWindowTitle(QStringLiteral("Date and time"));
    EditDate = new QDateEdit(this);
    EditDate->setObjectName(QStringLiteral("EditDate"));
    EditDate->setCalendarPopup(true);
    EditDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    EditTime = new TTimeEdit(this);
    EditTime->setObjectName(QStringLiteral("EditTime"));
    // Both edits are filtered, so Enter or Escape in either one closes the dialog.
    EditDate->installEventFilter(this);
    EditTime->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(EditDate);
    layout->addWidget(EditTime);
}

bool T_SetDateTime::eventFilter(QObject *Watched, QEvent *Event)
{
    if ((Watched == EditDate || Watched == EditTime) && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        // The key goes on to the edit as well.
        CloseOnKey(this, key);
    }
    // CloseOnKey's answer is not used here; the base filter decides whether the key goes on.
    return QDialog::eventFilter(Watched, Event);
}

bool T_SetDateTime::Execute(QString &Date, QString &Time)
{
    // A date text that does not parse leaves the date edit at its previous value.
    const QDate date = ParseDMY(Date);
    if (date.isValid())
        EditDate->setDate(date);
    EditTime->SetText(Time);
    EditTime->setFocus();
    // On Cancel, Date and Time are left untouched.
    if (exec() != QDialog::Accepted)
        return false;
    Date = DateToDMY(EditDate->date());
    Time = EditTime->text();
    return true;
}
