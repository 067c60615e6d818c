// The chat window: lines of the station network's chat, and a line to send. A station's own
// line shows only when its broadcast comes back. Received text is shown as plain text.
#pragma once
#include "frame/vesta_form.h"
#include <QElapsedTimer>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class ITone;

class T_ChatForm : public TVestaForm {
    Q_OBJECT
public:
    T_ChatForm(QWidget *Owner, TVestaSettings *Settings);
    ~T_ChatForm() override;

    QPlainTextEdit *Memo1 = nullptr;
    QLineEdit *MessageEdit = nullptr;
    // Memo1 keeps the newest lines; a longer line goes on over several.
    static constexpr int MaxLines = 1000;
    static constexpr int MaxLineLength = 2048;
    // At most one tone for new lines within this time.
    static constexpr int MinToneIntervalMs = 1000;
    // Milliseconds of a steady clock; a monotonic clock when empty.
    std::function<qint64()> NowMs;

    // Sends a message of a kind through the station network.
    std::function<void(int Kind, const QString &Text)> Send;
    // [Network] Nickname and SoundOnNewMessage.
    std::function<QString()> Nickname;
    std::function<bool()> SoundOnNewMessage;
    // The tone output; null: the program's.
    ITone *Tone = nullptr;
    // Called when the window closes (it is freed afterwards).
    std::function<void()> OnClosed;

    // "<hh:mm>nickname: text" (UTC) as a chat message.
    void SendChatText(const QString &Text);
    void ShowIncomingMessage(const QString &Text);
    // Enter in the edit: the line goes out and the edit is cleared.
    void MessageEditEnter();
    void ChatWindowDblClick();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    QElapsedTimer FClock;
    qint64 FLastToneMs = 0;
    bool FToneSounded = false;
};
