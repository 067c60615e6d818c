/*
 * Shows platform messages in a modal Qt message box, but only when a real display exists.
 * InstallMessageBox checks the application object and platform name, and only then registers
 * ShowMessageBox as the shower. ShowMessageBox walks the button table twice: once to add the
 * requested buttons and mark the default, and once to turn the pressed standard button back into a
 * result code.
 */
#include "frame/message_box.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// One row ties a button flag to its Qt standard button and the result code returned when it is
// pressed.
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

bool HasDisplay()
{
    // A QCoreApplication or plain QGuiApplication fails this cast, so a run without widgets counts
    // as having no display.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms show nothing, so a modal box there would wait for an
    // answer no one can give.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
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

int ShowMessageBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int DefaultResult)
{
    QMessageBox box(IconOf(DlgType), QGuiApplication::applicationDisplayName(), Msg, QMessageBox::NoButton,
                    QApplication::activeWindow());
    for (const TButtonMap &b : buttonMap) {
        if (!(Buttons & b.Button))
            continue;
        QPushButton *button = box.addButton(b.Standard);
        // Only an added button can become the default; a DefaultResult whose button is not in
        // Buttons marks none.
        if (b.Result == DefaultResult)
            box.setDefaultButton(button);
    }
    box.exec();
    // A box closed without a button yields a value that matches no row, so both loops fall through
    // to Cancel.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const TButtonMap &b : buttonMap)
        if (b.Standard == pressed)
            return b.Result;
    return mrCancel; // closed without a button
}

void InstallMessageBox()
{
    if (HasDisplay())
        SetMessageShower(ShowMessageBox);
}
