// Gives a window of the program the keyboard on the operator's behalf, after a click or key of
// theirs in another window of the program. A window manager's focus-stealing prevention can
// refuse a window's own request (the operator "just used" the clicked window); on X11 under a
// window manager the request goes as the user's own (source indication 2, as a pager sends it).
// Without a window manager, or off X11, the window's ordinary activation request.
#pragma once

class QWindow;

void ActivateForOperator(QWindow *Window);
