/*
 * Adds docking and two system-menu commands to the small caption form. Docking puts the window
 * into a site. Floating turns it back into a frameless top-level window owned by FOwner. Each menu
 * command toggles from its item's current check, and the setter re-checks that item.
 */
#include "frame/vesta_form.h"
#include "frame/dock_site.h"
#include "frame/vesta_settings.h"
#include <QMouseEvent>

TVestaForm::TVestaForm(QWidget *Owner, TVestaSettings *Settings)
    : TSmallCaptionForm(Owner, Qt::Tool | Qt::FramelessWindowHint), Settings(Settings), FOwner(Owner)
{
}

TVestaForm::~TVestaForm() = default;

void TVestaForm::SetAlwaysOnTop(bool Value)
{
    FAlwaysOnTop = ChangeAlwaysOnTop(Value, FAlwaysOnTop);
}

void TVestaForm::SetCanDock(bool Value)
{
    FCanDock = Value;
    CheckSysMenuItem(CmdDock, Value);
}

void TVestaForm::LoadSettings()
{
    if (Settings)
        Settings->LoadForm(this);
}

void TVestaForm::SaveSettings()
{
    if (Settings)
        Settings->SaveForm(this);
}

void TVestaForm::Dock(QWidget *NewDockSite, const QRect &Rect)
{
    PutIntoParent(this, NewDockSite, Rect);
}

void TVestaForm::ManualDock(TVestaDockSite *Site, const QRect &Bounds)
{
    Dock(Site, Bounds);
}

void TVestaForm::ManualFloat(const QRect &ScreenRect)
{
    // Already top-level: only the position changes, and ScreenRect's size is ignored.
    if (isWindow()) {
        move(ScreenRect.topLeft());
        return;
    }
    // Visibility is read before setParent, which hides the widget, so the shown state can be put
    // back afterwards.
    const bool shown = !isHidden();
    TReparentGuard guard(this);
    setParent(FOwner, FloatingFlags());
    setGeometry(ScreenRect);
    setVisible(shown);
}

void TVestaForm::SysCommand(int Command)
{
    switch (Command) {
    case CmdDock:
        // The item's check, not FCanDock, decides the new value; SetCanDock then writes the new
        // check.
        SetCanDock(!IsSysMenuItemChecked(CmdDock));
        return;
    case CmdAlwaysOnTop:
        SetAlwaysOnTop(!IsSysMenuItemChecked(CmdAlwaysOnTop));
        return;
    default:
        TSmallCaptionForm::SysCommand(Command);
        return;
    }
}

void TVestaForm::CaptionPress(QMouseEvent *Event)
{
    if (!FCanDock) {
        TSmallCaptionForm::CaptionPress(Event);
        return;
    }
    // The press activates the window; an active window drags at once, else after 5 pixels.
    activateWindow();
    const bool active = isWindow() && isActiveWindow();
    TDockDrag::Begin(this, mapToGlobal(QPoint(0, 0)), size(), size(), Event->globalPosition().toPoint(), active ? 0 : 5);
}
