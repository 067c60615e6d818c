/*
 * Implements the dock group's placement and mouse handling. A press in the edge band, where the
 * cursor is the drag cursor, starts a dock drag through TDockDrag. A press elsewhere on a docked,
 * unlocked group picks a sizing corner that later moves resize step by step, and release ends the
 * resize. Docking reparents the group through PutIntoParent; floating moves the current host or
 * builds a new TVestaDockForm. Visibility changes reach the View menu item and the host, except
 * while TReparentGuard marks the group as being reparented.
 */
#include "frame/dock_group.h"
#include "frame/dock_host.h"
#include "frame/dock_site.h"
#include <QMouseEvent>
#include <QVBoxLayout>

TVestaDockGroup::TVestaDockGroup(QWidget *Owner) : QGroupBox(Owner), FOwner(Owner)
{
    setMouseTracking(true);
}

TVestaDockGroup::~TVestaDockGroup() = default;

TBorderIcons TVestaDockGroup::OwnerBorderIcons() const
{
    if (const auto *form = qobject_cast<const TVestaGroupForm *>(FOwner.data()))
        return form->BorderIcons;
    if (const auto *form = qobject_cast<const TSmallCaptionForm *>(FOwner.data()))
        return form->BorderIcons();
    // With a plain owner form, or an owner that is gone (a null QPointer), both casts fail and all
    // three icons are returned.
    return biSystemMenu | biMinimize | biMaximize;
}

void TVestaDockGroup::SetAlwaysOnTop(bool Value)
{
    // An unchanged value returns at once, so the host forwarding the value back to its groups ends
    // here instead of looping.
    if (Value == FAlwaysOnTop)
        return;
    FAlwaysOnTop = Value;
    if (TVestaDockForm *host = Host())
        host->SetAlwaysOnTop(Value);
}

void TVestaDockGroup::SetCaption(const QString &Value)
{
    setTitle(Value);
    if (TVestaDockForm *host = Host())
        host->ClientCaptionChanged(this, Value);
}

TVestaDockForm *TVestaDockGroup::Host() const
{
    return qobject_cast<TVestaDockForm *>(parentWidget());
}

bool TVestaDockGroup::Floating() const
{
    // A group still in its owner form or docked in a canvas has no host parent, so it is not
    // floating.
    return Host() != nullptr;
}

TVestaDockSite *TVestaDockGroup::DockSite() const
{
    return TVestaDockSite::Of(this);
}

void TVestaDockGroup::ManualDock(TVestaDockSite *Site, const QRect &Bounds)
{
    // The host it leaves releases itself.
    PutIntoParent(this, Site, Bounds);
}

void TVestaDockGroup::ManualFloat(const QRect &ScreenRect)
{
    if (TVestaDockForm *host = Host()) {
        host->move(ScreenRect.topLeft());
        return;
    }
    auto *host = new TVestaDockForm;
    host->setGeometry(ScreenRect);
    // A host refuses only a null client or one while it already holds a client; the unused host is
    // then deleted at once.
    if (!host->AddDockClient(this))
        delete host;
}

void TVestaDockGroup::OnClose()
{
    if (MenuItem)
        MenuItem->setChecked(false);
}

void TVestaDockGroup::ResetCursor()
{
    SetEdgeCursor(ecDefault);
}

void TVestaDockGroup::setVisible(bool Visible)
{
    QGroupBox::setVisible(Visible);
    // Reparenting hides and shows the group; those changes must not reach the menu item or the
    // host.
    if (TReparentGuard::Active(this))
        return;
    if (MenuItem)
        MenuItem->setChecked(Visible);
    if (TVestaDockForm *host = Host())
        host->ClientVisibilityChanged(this, Visible);
}

void TVestaDockGroup::SetEdgeCursor(TEdgeCursor Cursor)
{
    FCursor = Cursor;
    switch (Cursor) {
    case ecDefault:
        unsetCursor();
        break;
    case ecSizeNWSE:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case ecSizeNESW:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case ecDrag:
        setCursor(Qt::DragMoveCursor);
        break;
    }
}

void TVestaDockGroup::BeginDockDrag(QPoint PressGlobal, int Threshold)
{
    // The floating size is the host's outer size around UndockSize, so the floating frame gets
    // UndockSize as its client area.
    TDockDrag::Begin(this, mapToGlobal(QPoint(0, 0)), size(), TVestaDockForm::HostSizeFor(UndockSize), PressGlobal,
                     Threshold);
}

void TVestaDockGroup::mousePressEvent(QMouseEvent *Event)
{
    QGroupBox::mousePressEvent(Event);
    // The press ends here; a floating host must not take it for a caption press.
    Event->accept();
    raise();
    const QPoint p = Event->position().toPoint();
    // In the edge band a press only starts a drag; UndockSize takes the docked size first so the
    // floating host gets the same client area, and threshold 1 waits for one pixel of movement.
    if (FCursor == ecDrag) {
        if (!Locked) {
            UndockSize = size();
            if (DockDrag)
                BeginDockDrag(Event->globalPosition().toPoint(), 1);
        }
        return;
    }
    // A left press on a docked, unlocked group stores the press point and bounds and picks the
    // corner under it; scNone means no resize follows.
    if (Event->button() == Qt::LeftButton && !Floating() && !Locked) {
        PressPoint = p;
        LastBounds = TWinRect::FromQRect(geometry());
        SizingCorner = GroupSizingCorner(p.x(), p.y(), width(), height(), EdgeSize);
    }
}

void TVestaDockGroup::mouseMoveEvent(QMouseEvent *Event)
{
    QGroupBox::mouseMoveEvent(Event);
    Event->accept();
    const QPoint p = Event->position().toPoint();
    // Without a resize in progress a move only updates the edge cursor, and only on a docked,
    // unlocked group.
    if (SizingCorner == scNone) {
        if (Floating() || Locked)
            return;
        SetEdgeCursor(GroupEdgeCursor(p.x(), p.y(), width(), height(), EdgeSize));
        return;
    }
    // InResize stops a re-entrant call during setGeometry from starting a second step; each step
    // applies GroupResizeStep's bounds and adjusted press point, then keeps the bounds actually
    // taken.
    if (!InResize) {
        InResize = true;
        const int minimum = MinimumGroupExtent(EdgeSize);
        const TGroupResize step = GroupResizeStep(SizingCorner, PressPoint, LastBounds, p, QSize(minimum, minimum));
        setGeometry(step.Bounds.ToQRect());
        PressPoint = step.PressPoint;
        LastBounds = TWinRect::FromQRect(geometry());
        InResize = false;
    }
    // UndockSize follows the resized size so a later float keeps it.
    UndockSize = size();
}

void TVestaDockGroup::mouseReleaseEvent(QMouseEvent *Event)
{
    QGroupBox::mouseReleaseEvent(Event);
    Event->accept();
    if (Event->button() == Qt::LeftButton) {
        SizingCorner = scNone;
        SetEdgeCursor(ecDefault);
    }
}

TVestaGroupForm::TVestaGroupForm(QWidget *Parent) : QWidget(Parent), FGroup(new TVestaDockGroup(this))
{
    FGroup->setObjectName(QStringLiteral("Group"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FGroup);
}

TVestaGroupForm::~TVestaGroupForm()
{
    // The group may live in a host or a dock site instead of this form, so it is deleted
    // explicitly; a null QPointer makes this a no-op.
    delete FGroup.data();
}

void TVestaGroupForm::FloatGroup()
{
    FGroup->SetCaption(windowTitle());
    // Hidden first so AddDockClient keeps the new host hidden until the group is shown.
    FGroup->hide();
    FGroup->ManualFloat(QRect(pos(), size()));
}
