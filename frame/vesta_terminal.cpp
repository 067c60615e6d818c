/*
 * Shows incoming text in a read-only plain-text pane above a one-line edit. Write, WritePending
 * and WriteLn each first remove any pending text. They then add their text through Broken, which
 * normalises line breaks and splits overlong lines, while Append and WriteLn trim old lines
 * against MaxLines. FPendingLength is the one piece of state carried between calls: it holds how
 * many characters the last WritePending added, so that RemovePending cuts exactly those from the
 * end. The event filter forwards keys from the output to the command line and turns Enter there
 * into EnterPressed.
 */
#include "frame/vesta_terminal.h"
#include "frame/handler_guard.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Line breaks as the text document takes them: CR LF and LF break a line; a lone CR (a CR LF
// split between two chunks of telnet text) is dropped.
QString PlainLines(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // This runs after the CR LF pass, so only CRs without a following LF remain; "a\r" and "\nb"
    // arriving as two chunks give "a" and then "\nb".
    result.remove(QLatin1Char('\r'));
    return result;
}

}

TVestaTerminal::TVestaTerminal(QWidget *Parent) : QWidget(Parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Output = new QPlainTextEdit(this);
    Output->setObjectName(QStringLiteral("Output"));
    Output->setReadOnly(true);
    Output->setUndoRedoEnabled(false);
    Output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Keys reach the event filter; the read-only pane still shows its caret.
    Output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Output->installEventFilter(this);
    Input = new QLineEdit(this);
    Input->setObjectName(QStringLiteral("Input"));
    Input->installEventFilter(this);
    layout->addWidget(Output, 1);
    layout->addWidget(Input);
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
}

QStringList TVestaTerminal::Lines() const
{
    // A text document always holds one block, so without this check an empty output would report
    // one empty line instead of none.
    if (Output->document()->isEmpty())
        return {};
    return Output->toPlainText().split(QLatin1Char('\n'));
}

void TVestaTerminal::SetLines(const QStringList &Value)
{
    // setPlainText replaces everything, pending text included, so a leftover count would later cut
    // characters from the new text.
    FPendingLength = 0;
    Output->setPlainText(PlainLines(Value.join(QLatin1Char('\n'))));
}

int TVestaTerminal::LineCount() const
{
    return Output->document()->isEmpty() ? 0 : Output->document()->blockCount();
}

QString TVestaTerminal::CommandLine() const
{
    return Input->text();
}

void TVestaTerminal::SetCommandLine(const QString &Value)
{
    Input->setText(Value);
}

void TVestaTerminal::DeleteFirstLines(int Count)
{
    if (Count <= 0)
        return;
    QTextDocument *document = Output->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    if (Count >= document->blockCount()) {
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        // Up to the start of the first line that stays, so its line break goes with them.
        cursor.setPosition(document->findBlockByNumber(Count).position(), QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

QString TVestaTerminal::Broken(const QString &S, qsizetype LastLength) const
{
    const QString text = PlainLines(S);
    if (MaxLineLength <= 0)
        return text;
    QString result;
    // Room for the text plus at most one added break per MaxLineLength characters.
    result.reserve(text.size() + text.size() / MaxLineLength + 1);
    // Counting continues from the existing last line: with MaxLineLength 10 and a last line of 8,
    // a 5-character S keeps 2 characters on that line, then breaks.
    qsizetype length = LastLength;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            length = 0;
        } else {
            if (length >= MaxLineLength) {
                result += QLatin1Char('\n');
                length = 0;
            }
            ++length;
        }
        result += c;
    }
    return result;
}

qsizetype TVestaTerminal::LastLineLength() const
{
    // A block's length counts its trailing separator, hence the minus one.
    return std::max(Output->document()->lastBlock().length() - 1, 0);
}

void TVestaTerminal::RemovePending()
{
    if (FPendingLength <= 0)
        return;
    QTextDocument *document = Output->document();
    // characterCount includes the final paragraph separator, so end is just after the last visible
    // character. The pending text is the FPendingLength characters before it, clamped at the
    // document start.
    const int end = document->characterCount() - 1;
    QTextCursor cursor(document);
    cursor.setPosition(int(std::max<qsizetype>(0, end - FPendingLength)));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    FPendingLength = 0;
}

qsizetype TVestaTerminal::Append(const QString &S)
{
    if (S.isEmpty())
        return 0;
    QTextDocument *document = Output->document();
    const int caret = Output->textCursor().position();
    // Taken before the insert, so a caret at the end follows new text and any other caret stays
    // where the user put it.
    const bool caretAtEnd = caret >= document->characterCount() - 1;
    // Trimming only once the output reaches twice MaxLines, and then down to MaxLines - 1 lines,
    // deletes in batches rather than on every append; MaxLines 500 cuts 1000 lines to 499.
    if (MaxLines > 0 && LineCount() >= 2 * MaxLines)
        DeleteFirstLines(LineCount() - (MaxLines - 1));
    const QString text = Broken(S, LastLineLength());
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    QTextCursor caretCursor(document);
    if (caretAtEnd)
        caretCursor.movePosition(QTextCursor::End);
    else
        caretCursor.setPosition(std::min(caret, document->characterCount() - 1));
    Output->setTextCursor(caretCursor);
    Output->ensureCursorVisible();
    // The length after line breaking, inserted breaks included; WritePending stores it for
    // RemovePending.
    return text.size();
}

void TVestaTerminal::Write(const QString &S)
{
    RemovePending();
    Append(S);
}

void TVestaTerminal::WritePending(const QString &S)
{
    RemovePending();
    FPendingLength = Append(S);
}

void TVestaTerminal::WriteLn(const QString &S)
{
    RemovePending();
    // Cuts back to MaxLines lines before the new one is added, on every call above MaxLines; a
    // negative MaxLines counts as zero.
    if (LineCount() > MaxLines)
        DeleteFirstLines(LineCount() - std::max(MaxLines, 0));
    QTextCursor end(Output->document());
    end.movePosition(QTextCursor::End);
    // Only a non-empty output needs a separator; the first line goes into the empty document's
    // single block.
    if (LineCount() > 0)
        end.insertText(QStringLiteral("\n"));
    // Counting starts at zero because this text begins a fresh line.
    end.insertText(Broken(S, 0));
    Output->setTextCursor(end);
    Output->ensureCursorVisible();
}

void TVestaTerminal::EnterPressed()
{
    const QString line = Input->text();
    // The callback runs wrapped in Unasked and before the echo and the clear, so Input still holds
    // the line while it runs.
    if (OnNewLine)
        Unasked([&] { OnNewLine(Input, line); });
    if (LocalEcho)
        WriteLn(line);
    Input->clear();
}

bool TVestaTerminal::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type type = Event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    if (Watched == Output && key) {
        // Returning false passes shortcut overrides on to the output unchanged; only presses and
        // releases are redirected.
        if (type == QEvent::ShortcutOverride)
            return false;
        // Typing into the output types into the command line.
        auto *keyEvent = static_cast<QKeyEvent *>(Event);
        Input->setFocus();
        // The original is consumed by returning true, so a copy carries the key. Focus moves first
        // so that later keys go straight to the command line.
        QKeyEvent copy(keyEvent->type(), keyEvent->key(), keyEvent->modifiers(), keyEvent->text(),
                       keyEvent->isAutoRepeat(), ushort(keyEvent->count()));
        QCoreApplication::sendEvent(Input, &copy);
        return true;
    }
    if (Watched == Input && type == QEvent::KeyPress) {
        auto *keyEvent = static_cast<QKeyEvent *>(Event);
        // Both the main Return key and the keypad Enter submit; swallowing the event keeps the
        // line edit from handling it too.
        if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
            EnterPressed();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
