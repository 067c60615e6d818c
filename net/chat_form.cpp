/*
 * Runs the chat window. Outgoing text is stamped with the UTC time and nickname and handed to Send
 * as a chat message. Incoming text is wrapped and appended to a memo capped at MaxLines blocks; it
 * asks for attention when the window is inactive and plays a short tone at most once per
 * MinToneIntervalMs. Enter in the edit sends the line, and a double click in the edit or the memo
 * sends "Roger".
 */
#include "net/chat_form.h"
#include "core/common.h"
#include "frame/handler_guard.h"
#include "net/network_communication.h"
#include "platform/tone.h"
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

T_ChatForm::T_ChatForm(QWidget *Owner, TVestaSettings *Settings) : TVestaForm(Owner, Settings)
{
    setObjectName(QStringLiteral("_ChatForm"));
    setWindowTitle(QStringLiteral("Chat Window"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(320, 240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The oldest blocks are dropped beyond MaxLines. Wrapping in ShowIncomingMessage keeps each
    // block bounded too.
    Memo1->setMaximumBlockCount(MaxLines);
    MessageEdit = new QLineEdit(this);
    MessageEdit->setObjectName(QStringLiteral("MessageEdit"));
    layout->addWidget(Memo1, 1);
    layout->addWidget(MessageEdit);
    MessageEdit->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    // This clock is the fallback for tone spacing when NowMs is unset.
    FClock.start();
}

T_ChatForm::~T_ChatForm() = default;

void T_ChatForm::SendChatText(const QString &Text)
{
    // For example, "hello" from nickname "op" at 14:05 UTC becomes "<14:05>op: hello".
    const QString line = QLatin1Char('<') + UTCNow().time().toString(QStringLiteral("HH:mm")) + QLatin1Char('>') +
                         (Nickname ? Nickname() : QString()) + QStringLiteral(": ") + Text;
    if (Send)
        Send(nmChat, line);
}

void T_ChatForm::ShowIncomingMessage(const QString &Text)
{
    // Plain text: markup from a peer is shown as it is. A line is broken after MaxLineLength
    // characters, so that the line count bounds what the memo holds.
    QString text;
    // The reserve allows one extra character for each forced break.
    text.reserve(Text.size() + Text.size() / MaxLineLength);
    int run = 0;
    for (const QChar c : Text) {
        const bool lineEnd = c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
        // A break is inserted before the next character once a run reaches MaxLineLength, and line
        // ends restart the count. For example, 5000 characters without a newline become lines of
        // 2048, 2048 and 904.
        if (!lineEnd && run == MaxLineLength) {
            text += QLatin1Char('\n');
            run = 0;
        }
        text += c;
        run = lineEnd ? 0 : run + 1;
    }
    Memo1->appendPlainText(text);
    if (!isActiveWindow())
        QApplication::alert(window());
    // A burst of lines sounds once.
    const qint64 now = NowMs ? NowMs() : FClock.elapsed();
    // The tone sounds when the setting allows it, or the setting is unset, and either no tone has
    // played yet or the last one was at least MinToneIntervalMs ago.
    if ((!SoundOnNewMessage || SoundOnNewMessage()) && (!FToneSounded || now - FLastToneMs >= MinToneIntervalMs)) {
        FToneSounded = true;
        FLastToneMs = now;
        (Tone ? *Tone : ToneOutput()).Play({{1100, 30}});
    }
}

void T_ChatForm::MessageEditEnter()
{
    SendChatText(MessageEdit->text());
    // The edit is cleared only after the text has been handed to Send.
    MessageEdit->clear();
}

void T_ChatForm::ChatWindowDblClick()
{
    // Shows whether the edit takes Tab focus, then sends "Roger".
    ShowMessage(QStringLiteral("TabStop: ") + QString::number(MessageEdit->focusPolicy() & Qt::TabFocus ? 1 : 0));
    SendChatText(QStringLiteral("Roger"));
}

bool T_ChatForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == MessageEdit && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { MessageEditEnter(); });
            return true;
        }
    }
    // A double click in either the edit or the memo's viewport sends "Roger" and is consumed.
    if (Event->type() == QEvent::MouseButtonDblClick && (Watched == MessageEdit || Watched == Memo1->viewport())) {
        Guarded([this] { ChatWindowDblClick(); });
        return true;
    }
    return TVestaForm::eventFilter(Watched, Event);
}

void T_ChatForm::closeEvent(QCloseEvent *Event)
{
    // Settings are saved before OnClosed runs; WA_DeleteOnClose frees the form afterwards.
    Guarded([this] { SaveSettings(); });
    if (OnClosed)
        OnClosed();
    TVestaForm::closeEvent(Event);
}
