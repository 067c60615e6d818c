#include "platform/messages.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Active captures, newest last.
std::vector<TScopedMessageCapture *> captures;

struct TButtonMap {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;
    int Result;
};

// In the order the buttons are shown.
const TButtonMap buttonMap[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

TMsgDlgButtons Effective(TMsgDlgButtons buttons)
{
    return buttons ? buttons : TMsgDlgButtons(mbOK);
}

bool HasDisplay()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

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

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

}

int DefaultMessageResult(TMsgDlgButtons Buttons)
{
    Buttons = Effective(Buttons);
    if (Buttons & mbYes)
        return mrYes;
    if (Buttons & mbOK)
        return mrOk;
    for (const TButtonMap &b : buttonMap)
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
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(TypeName(DlgType)), qPrintable(Msg));
        std::fflush(stderr);
        return defaultResult;
    }

    QMessageBox box(IconOf(DlgType), QGuiApplication::applicationDisplayName(), Msg, QMessageBox::NoButton,
                    QApplication::activeWindow());
    for (const TButtonMap &b : buttonMap) {
        if (!(Buttons & b.Button))
            continue;
        QPushButton *button = box.addButton(b.Standard);
        if (b.Result == defaultResult)
            box.setDefaultButton(button);
    }
    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const TButtonMap &b : buttonMap)
        if (b.Standard == pressed)
            return b.Result;
    return mrCancel; // closed without a button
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

int TScopedMessageCapture::Record(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    Captured.append({Msg, DlgType, Buttons});
    if (Answers.empty())
        return DefaultMessageResult(Buttons);
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
}
