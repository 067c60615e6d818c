/*
 * Routes every message box through one path. MessageDlg first makes the button set effective, then
 * gives the message to the newest active TScopedMessageCapture, or else to the shower the window
 * frame set, or else prints it to stderr and returns the default result. Captures keep each
 * message and answer it from a queue of results, using the default once the queue is empty.
 * ShowNotice uses the notice shower when one is set and otherwise goes through MessageDlg.
 */
#include "platform/messages.h"
#include <algorithm>
#include <utility>
#include <cstdio>
#include <vector>

namespace {

// Active captures, newest last.
std::vector<TScopedMessageCapture *> captures;

// The shower set by the window frame, and the notice shower set by the entry window.
TMessageShower &Shower()
{
    static TMessageShower shower;
    return shower;
}

TNoticeShower &NoticeShower()
{
    static TNoticeShower shower;
    return shower;
}

struct TButtonResult {
    TMsgDlgBtn Button;
    int Result;
};

// In the order the buttons are shown.
const TButtonResult buttonResults[] = {
    {mbYes, mrYes}, {mbNo, mrNo}, {mbOK, mrOk}, {mbCancel, mrCancel}, {mbAbort, mrAbort}, {mbRetry, mrRetry},
    {mbIgnore, mrIgnore},
};

// An empty button set counts as OK alone, so every dialog has a button to answer with.
TMsgDlgButtons Effective(TMsgDlgButtons buttons)
{
    return buttons ? buttons : TMsgDlgButtons(mbOK);
}

// Labels the stderr line; mtCustom and any type not listed print as "Message".
QString TypeName(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirmation");
    case mtCustom: break;
    }
    return QStringLiteral("Message");
}

}

// Yes wins over OK, and OK over the rest, which are tried in table order: Cancel|Retry gives
// mrCancel. A set holding none of the listed buttons gives mrNone.
int DefaultMessageResult(TMsgDlgButtons Buttons)
{
    Buttons = Effective(Buttons);
    if (Buttons & mbYes)
        return mrYes;
    if (Buttons & mbOK)
        return mrOk;
    for (const TButtonResult &b : buttonResults)
        if (Buttons & b.Button)
            return b.Result;
    return mrNone;
}

int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    Buttons = Effective(Buttons);
    if (!captures.empty())
        return captures.back()->Record(Msg, DlgType, Buttons);

    const int defaultResult = DefaultMessageResult(Buttons);
    if (Shower())
        return Shower()(Msg, DlgType, Buttons, defaultResult);
    // Without a shower nobody is asked: the message goes to stderr and the default answer stands.
    std::fprintf(stderr, "%s: %s\n", qPrintable(TypeName(DlgType)), qPrintable(Msg));
    std::fflush(stderr);
    return defaultResult;
}

void SetMessageShower(TMessageShower Shower_)
{
    Shower() = std::move(Shower_);
}

void SetNoticeShower(TNoticeShower Shower_)
{
    NoticeShower() = std::move(Shower_);
}

void ShowNotice(const QString &Msg, TMsgDlgType DlgType)
{
    if (NoticeShower())
        NoticeShower()(Msg, DlgType);
    else
        MessageDlg(Msg, DlgType, mbOK);
}

void ShowMessage(const QString &Msg)
{
    MessageDlg(Msg, mtInformation, mbOK);
}

TScopedMessageCapture::TScopedMessageCapture()
{
    captures.push_back(this);
}

TScopedMessageCapture::~TScopedMessageCapture()
{
    // Removed wherever it is, so captures ended out of order still leave the right one active.
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

void TScopedMessageCapture::QueueAnswer(int ModalResult)
{
    Answers.push_back(ModalResult);
}

QStringList TScopedMessageCapture::Texts() const
{
    QStringList texts;
    for (const TCapturedMessage &m : Captured)
        texts.append(m.Text);
    return texts;
}

// Answers are used in the order they were queued, one for each message; once they run out, each
// message gets the default result.
int TScopedMessageCapture::Record(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    Captured.append({Msg, DlgType, Buttons});
    if (Answers.empty())
        return DefaultMessageResult(Buttons);
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
}
