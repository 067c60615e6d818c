/*
 * Runs the one-line keyboard dialog. Key presses in the edit pass through eventFilter to KeyPress,
 * which closes the dialog on Enter or Escape and, while the title is the keyboard caption, queues
 * each keyable character to FKeyer. BeginKeyboard and EndKeyboard bracket a run, and EndKeyboard
 * aborts the keyer unless the dialog was accepted.
 */
#include "rig/messages_form.h"
#include "frame/handler_guard.h"
#include "rig/custom_keyer.h"
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Letters of either case, digits, space and + , - . / = ? are keyable; KeyPress swallows any other
// single character.
bool Keyable(QChar Ch)
{
    const ushort c = Ch.unicode();
    return c == ' ' || c == '+' || c == ',' || c == '-' || c == '.' || c == '/' || (c >= '0' && c <= '9') || c == '=' ||
           c == '?' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}

T_MessagesForm::T_MessagesForm(QWidget *Parent) : QDialog(Parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("_MessagesForm"));
    setWindowTitle(KeyboardCaption());
    Messages = new QLineEdit(this);
    Messages->setObjectName(QStringLiteral("Messages"));
    Messages->setMinimumWidth(360);
    Messages->installEventFilter(this);
    connect(Messages, &QLineEdit::textEdited, Messages, [this](const QString &Text) {
        const int caret = Messages->cursorPosition();
        Messages->setText(Text.toUpper());
        Messages->setCursorPosition(caret);
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Messages);

    PopUpMessages = new QMenu(this);
    // Handler points at the member std::function, so an operation assigned after construction is
    // the one that gets called. Adding the action to the dialog with WidgetWithChildrenShortcut
    // makes the keys work while focus is anywhere in the dialog, without opening the menu.
    auto add = [this](const QString &Caption, QList<QKeySequence> Keys, std::function<void()> *Handler) {
        QAction *action = PopUpMessages->addAction(Caption);
        action->setShortcuts(Keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, [Handler] {
            Guarded([&] {
                if (*Handler)
                    (*Handler)();
            });
        });
    };
    add(QStringLiteral("QRQ"), {QKeySequence(Qt::ALT | Qt::Key_U), QKeySequence(Qt::Key_Up)}, &OnQRQ);
    add(QStringLiteral("QRS"), {QKeySequence(Qt::ALT | Qt::Key_D), QKeySequence(Qt::Key_Down)}, &OnQRS);
    Messages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Messages, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Point) { PopUpMessages->popup(Messages->mapToGlobal(Point)); });
}

void T_MessagesForm::BeginKeyboard(TCustomKeyer *Keyer)
{
    Messages->clear();
    FKeyer = Keyer;
    setWindowTitle(KeyboardCaption());
}

void T_MessagesForm::EndKeyboard(int Result)
{
    // Escape or closing the window aborts the queued text. FKeyer is a QPointer, so a keyer
    // destroyed in the meantime is skipped.
    if (Result != QDialog::Accepted && FKeyer)
        FKeyer->Abort();
    FKeyer = nullptr;
}

void T_MessagesForm::SendFromKeyboard(TCustomKeyer *Keyer)
{
    BeginKeyboard(Keyer);
    EndKeyboard(exec());
}

bool T_MessagesForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Messages && Event->type() == QEvent::KeyPress) {
        bool consumed = false;
        Guarded([&] { consumed = KeyPress(static_cast<QKeyEvent *>(Event)); });
        return consumed;
    }
    return QDialog::eventFilter(Watched, Event);
}

bool T_MessagesForm::KeyPress(QKeyEvent *Event)
{
    const int key = Event->key();
    // Dropping KeypadModifier lets keypad keys compare like the main keys.
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        accept();
        return true;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Under any other caption the dialog is a plain editor: Enter and Escape still close it, but
    // no key reaches the keyer.
    if (windowTitle() != KeyboardCaption())
        return false;
    if (key == Qt::Key_K && modifiers == Qt::AltModifier) {
        accept();
        return true;
    }
    if (key == Qt::Key_Backspace) {
        if (FKeyer)
            FKeyer->DeleteLastChar();
        // Returning false lets the edit delete its last character too, which keeps it in step with
        // the keyer.
        return false;
    }
    const QString text = Event->text();
    if (text.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return false;  // a command key (arrows, shortcuts)
    // Returning true hides the key from the edit, so the edit never shows text that was not sent.
    // Typing 'a' passes here, goes to the keyer as "a" and appears in the edit as 'A'.
    if (text.size() != 1 || !Keyable(text.at(0)))
        return true;
    if (FKeyer)
        FKeyer->AddText(text);
    return false;  // shown in the edit
}
