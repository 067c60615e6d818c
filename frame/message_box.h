// The box through which the platform's message function shows its messages.
#pragma once
#include "platform/messages.h"

// Sets the message box as the platform's message shower. Does nothing without a display
// (offscreen or minimal platform, or no QApplication): messages then go to stderr.
void InstallMessageBox();

// The modal box over the active window, titled with the application name: the buttons in the
// order Yes, No, OK, Cancel, Abort, Retry, Ignore, the default one marked. Returns the button
// pressed (Cancel when closed without one).
int ShowMessageBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int DefaultResult);
