/*
 * Implements the floating host. AddDockClient reparents one group into the host's layout under a
 * TReparentGuard, copies its caption, border icons and topmost state, and gives the host the
 * group's visibility. Afterwards visibility flows both ways: the group reports through
 * ClientVisibilityChanged, and the host's setVisible pushes its state to the clients. When the
 * last client stops being a child, the host hides and deletes itself later; FDestroying blocks
 * that path and the client updates during destruction. A caption press on an active host with
 * docking on starts a dock drag of its group.
 */
#include "frame/dock_host.h"
#include "frame/dock_drag.h"
#include "frame/dock_group.h"
#include "frame/dock_site.h"
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

QString FirstCaptionLine(const QString &Caption)
{
    // Example: "Log\nWindow" gives "Log"; a caption without CR or LF comes back whole.
    qsizetype end = Caption.size();
    for (qsizetype i = 0; i < Caption.size(); ++i)
        if (Caption[i] == QLatin1Char('\r') || Caption[i] == QLatin1Char('\n')) {
            end = i;
            break;
        }
    return Caption.left(end);
}

TVestaDockForm::TVestaDockForm() : TSmallCaptionForm(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("VestaDockForm"));
    setWindowTitle(QStringLiteral("VestaDockForm"));
    resize(268, 220);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SetDockClient(true);
}

TVestaDockForm::~TVestaDockForm()
{
    FDestroying = true;
}

QSize TVestaDockForm::HostSizeFor(QSize Client)
{
    // The frame is added on both sides and the small caption on top: with frame f and caption c, a
    // 200 by 100 client gives 200+2f by 100+2f+c.
    return Client + QSize(2 * FrameSize, 2 * FrameSize + SmallCaptionHeight(SystemCaptionHeight()));
}

void TVestaDockForm::SetAlwaysOnTop(bool Value)
{
    // ChangeAlwaysOnTop gives the value to store from the requested and current ones; the loop
    // runs over a copy because a group's call can come back into this host.
    FAlwaysOnTop = ChangeAlwaysOnTop(Value, FAlwaysOnTop);
    for (QWidget *client : QList<QWidget *>(FClients))
        if (auto *group = qobject_cast<TVestaDockGroup *>(client))
            group->SetAlwaysOnTop(FAlwaysOnTop);
}

void TVestaDockForm::SetDockClient(bool Value)
{
    FDockClient = Value;
    CheckSysMenuItem(CmdDock, Value);
}

bool TVestaDockForm::GetSiteInfo(const QWidget *) const
{
    // The client is not looked at; only an empty host accepts.
    return FClients.isEmpty();
}

bool TVestaDockForm::AddDockClient(QWidget *Client)
{
    if (!Client || !GetSiteInfo(Client))
        return false;
    auto *group = qobject_cast<TVestaDockGroup *>(Client);
    if (FClients.isEmpty())
        setWindowTitle(FirstCaptionLine(group ? group->Caption() : Client->windowTitle()));
    // The client's own hidden state decides the host's; the guard keeps the hide and show caused
    // by setParent away from the visibility handlers.
    const bool shown = !Client->isHidden();
    {
        TReparentGuard guard(Client);
        Client->setParent(this);
        layout()->addWidget(Client);
        Client->setVisible(shown);
    }
    FClients.append(Client);
    setVisible(shown);
    if (group) {
        // After taking the owner's icons and topmost state, the group is told its visibility again
        // outside the guard so its menu item agrees, and ResetCursor drops a drag cursor left from
        // docking.
        const bool topmost = group->AlwaysOnTop();
        SetBorderIcons(group->OwnerBorderIcons());
        SetAlwaysOnTop(topmost);
        group->setVisible(shown);
        group->ResetCursor();
    }
    update();
    return true;
}

void TVestaDockForm::ClientCaptionChanged(QWidget *, const QString &Caption)
{
    setWindowTitle(FirstCaptionLine(Caption));
}

void TVestaDockForm::ClientVisibilityChanged(QWidget *, bool Visible)
{
    // isHidden equal to Visible means the host's state differs from the requested one; only then
    // does it change.
    if (isHidden() == Visible)
        setVisible(Visible);
}

void TVestaDockForm::setVisible(bool Visible)
{
    TSmallCaptionForm::setVisible(Visible);
    // During destruction or a guarded reparent the clients are left alone.
    if (FDestroying || TReparentGuard::Active(this))
        return;
    for (QWidget *client : QList<QWidget *>(FClients))
        if (client->isHidden() == Visible)
            client->setVisible(Visible);
}

void TVestaDockForm::SysCommand(int Command)
{
    switch (Command) {
    case CmdDock:
        SetDockClient(!IsSysMenuItemChecked(CmdDock));
        return;
    case CmdAlwaysOnTop:
        SetAlwaysOnTop(!IsSysMenuItemChecked(CmdAlwaysOnTop));
        return;
    // Each group marked FreeOnDocksiteClose closes its owner form; when any did, the host is
    // released before the normal close runs.
    case SC_CLOSE: {
        bool ownerClosed = false;
        for (QWidget *client : QList<QWidget *>(FClients)) {
            auto *group = qobject_cast<TVestaDockGroup *>(client);
            if (group && group->FreeOnDocksiteClose && group->OwnerForm()) {
                group->OwnerForm()->close();
                ownerClosed = true;
            }
        }
        if (ownerClosed)
            Release();
        TSmallCaptionForm::SysCommand(SC_CLOSE);
        return;
    }
    default:
        TSmallCaptionForm::SysCommand(Command);
        return;
    }
}

bool TVestaDockForm::CaptionActive() const
{
    return isWindow() && isActiveWindow();
}

void TVestaDockForm::CaptionPress(QMouseEvent *Event)
{
    const QPoint global = Event->globalPosition().toPoint();
    // When minimized, empty or with docking off, a caption press only moves the window.
    if (!isMinimized() && !FClients.isEmpty() && FDockClient) {
        activateWindow();
        // A press on a host that is not active only activates it.
        if (isActiveWindow())
            if (auto *group = qobject_cast<TVestaDockGroup *>(FClients.first()))
                TDockDrag::Begin(group, pos(), group->size(), size(), global, 0);
        return;
    }
    BeginMove(global);
}

void TVestaDockForm::childEvent(QChildEvent *Event)
{
    TSmallCaptionForm::childEvent(Event);
    if (Event->type() != QEvent::ChildRemoved)
        return;
    const QObject *child = Event->child();
    // Any client leaving, by reparenting or deletion, is dropped from the list; the last one
    // leaving releases the host unless it is being destroyed.
    const qsizetype removed = FClients.removeIf([child](QWidget *client) { return static_cast<QObject *>(client) == child; });
    if (removed > 0 && FClients.isEmpty() && !FDestroying)
        Release();
}

void TVestaDockForm::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Space && Event->modifiers() == Qt::AltModifier) {
        ShowOwnSysMenu();
        return;
    }
    TSmallCaptionForm::keyPressEvent(Event);
}

void TVestaDockForm::Release()
{
    // A second call does nothing, so the host is queued for deletion only once.
    if (FReleasing)
        return;
    FReleasing = true;
    hide();
    deleteLater();
}
