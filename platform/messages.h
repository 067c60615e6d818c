// The program's one way to show a message or ask a question. Logic includes this header (it
// pulls in no widgets); tests capture the messages and answer them.
#pragma once
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes = 0x01,
    mbNo = 0x02,
    mbOK = 0x04,
    mbCancel = 0x08,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Results of MessageDlg.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// Shows a modal message box through the shower and returns the button pressed. Buttons appear in
// the order Yes, No, OK, Cancel, Abort, Retry, Ignore; no buttons means OK. Without a shower (no
// windows, or no display) the message goes to stderr and the default answer is returned.
int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
// How a message is shown: the window frame sets its box at start. It gets the buttons to offer
// (never none) and the default answer, and returns the button pressed.
using TMessageShower =
    std::function<int(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int DefaultResult)>;
void SetMessageShower(TMessageShower Shower);

// A notice the operator did not ask for (a port lost or back, a CAT or keyer error, a cluster or
// network event, a timer's failure). It must not take the keys while a contact is typed: the
// entry window sets how it is told (the status line while the entry line holds typing, else a
// box). Without a notice shower it is a message like any other.
using TNoticeShower = std::function<void(const QString &Msg, TMsgDlgType DlgType)>;
void SetNoticeShower(TNoticeShower Shower);
void ShowNotice(const QString &Msg, TMsgDlgType DlgType = mtInformation);
// How the commands show errors and ask questions; MessageDlg in the program, a capture in tests.
using TMessageFunction = std::function<int(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)>;
// An information message with OK.
void ShowMessage(const QString &Msg);
// The answer given when nobody chooses: Yes if offered, else OK, else the first button.
int DefaultMessageResult(TMsgDlgButtons Buttons);

struct TCapturedMessage {
    QString Text;
    TMsgDlgType DlgType;
    TMsgDlgButtons Buttons;
};

// While one exists, messages are recorded here instead of shown, and answered from the queue
// (the default answer when it is empty). The newest capture gets the messages; destroying it
// hands them back to the one before.
class TScopedMessageCapture {
public:
    TScopedMessageCapture();
    ~TScopedMessageCapture();
    TScopedMessageCapture(const TScopedMessageCapture &) = delete;
    TScopedMessageCapture &operator=(const TScopedMessageCapture &) = delete;

    // Answers for the next messages, in order.
    void QueueAnswer(int ModalResult);
    const QList<TCapturedMessage> &Messages() const { return Captured; }
    QStringList Texts() const;
    void Clear() { Captured.clear(); }

    // Used by MessageDlg.
    int Record(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);

private:
    QList<TCapturedMessage> Captured;
    std::deque<int> Answers;
};
