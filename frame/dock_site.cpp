/*
 * Implements dock sites and the reparent guard. Each site adds itself to a static list used by
 * Find, At and Of; the list holds QPointers, so a destroyed site reads as null. A site filters the
 * events of its canvas and of the canvas's widget children, and a move, resize, show, hide or
 * removal recomputes the canvas size. The guard keeps a static stack of controls being reparented,
 * which the frame's visibility handlers check through Active.
 */
#include "frame/dock_site.h"
#include <QChildEvent>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

QList<QPointer<TVestaDockSite>> &Sites()
{
    static QList<QPointer<TVestaDockSite>> sites;
    return sites;
}

std::vector<const QWidget *> &Guarded()
{
    static std::vector<const QWidget *> controls;
    return controls;
}

}

TVestaDockSite::TVestaDockSite(QWidget *Parent) : QScrollArea(Parent), FCanvas(new QWidget)
{
    FCanvas->setObjectName(QStringLiteral("DockSiteCanvas"));
    // The canvas size comes from UpdateExtent, not from the scroll area.
    setWidgetResizable(false);
    setWidget(FCanvas);
    FCanvas->installEventFilter(this);
    Sites().append(this);
}

TVestaDockSite::~TVestaDockSite()
{
    Sites().removeAll(this);
}

TVestaDockSite *TVestaDockSite::Find(const QString &Name)
{
    if (Name.isEmpty())
        return nullptr;
    for (const QPointer<TVestaDockSite> &site : Sites())
        if (site && site->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return site;
    return nullptr;
}

TVestaDockSite *TVestaDockSite::At(QPoint Global, const QWidget *Dragged)
{
    for (const QPointer<TVestaDockSite> &site : Sites()) {
        // Hidden sites and sites inside the dragged widget are skipped so a group cannot dock into
        // itself; the first registered site whose viewport holds the point wins.
        if (!site || !site->isVisible())
            continue;
        if (Dragged && (site == Dragged || Dragged->isAncestorOf(site)))
            continue;
        const QWidget *view = site->viewport();
        if (view->rect().contains(view->mapFromGlobal(Global)))
            return site;
    }
    return nullptr;
}

TVestaDockSite *TVestaDockSite::Of(const QWidget *Control)
{
    if (!Control)
        return nullptr;
    // Only a control whose direct parent is a site's canvas counts as docked.
    const QWidget *parent = Control->parentWidget();
    if (!parent)
        return nullptr;
    for (const QPointer<TVestaDockSite> &site : Sites())
        if (site && site->FCanvas == parent)
            return site;
    return nullptr;
}

bool TVestaDockSite::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FCanvas) {
        if (Event->type() == QEvent::ChildAdded) {
            // New widget children get this filter too, so their own moves and resizes update the
            // extent.
            QObject *child = static_cast<QChildEvent *>(Event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        } else if (Event->type() == QEvent::ChildRemoved) {
            UpdateExtent();
        }
    } else if (Watched->isWidgetType() && static_cast<QWidget *>(Watched)->parentWidget() == FCanvas) {
        switch (Event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            UpdateExtent();
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(Watched, Event);
}

void TVestaDockSite::resizeEvent(QResizeEvent *Event)
{
    QScrollArea::resizeEvent(Event);
    UpdateExtent();
}

void TVestaDockSite::UpdateExtent()
{
    QRect used;
    for (QObject *child : FCanvas->children())
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isHidden())
            used |= static_cast<QWidget *>(child)->geometry();
    QSize size = viewport()->size();
    // Example: a 300 by 200 viewport and one child at (250, 50) sized 100 by 40 give a canvas of
    // 350 by 200; with no visible child the canvas matches the viewport.
    if (!used.isNull())
        size = size.expandedTo(QSize(used.right() + 1, used.bottom() + 1));
    if (FCanvas->size() != size)
        FCanvas->resize(size);
}

bool PutIntoParent(QWidget *Control, QWidget *Target, const QRect &Bounds)
{
    if (!Control || !Target)
        return false;
    QWidget *parent = Target;
    if (auto *site = qobject_cast<TVestaDockSite *>(Target))
        parent = site->Canvas();
    // Docking into the control itself or a descendant would make a parent loop.
    if (parent == Control || Control->isAncestorOf(parent))
        return false;
    const bool shown = !Control->isHidden();
    {
        TReparentGuard guard(Control);
        // A window whose owner is the target becomes its child too.
        if (Control->parentWidget() != parent || Control->isWindow())
            Control->setParent(parent, Control->windowFlags() & ~Qt::WindowType_Mask);
        Control->setGeometry(Bounds);
        // setParent hides the control, so its earlier state is restored here, still inside the
        // guard.
        Control->setVisible(shown);
    }
    return true;
}

TReparentGuard::TReparentGuard(const QWidget *Control) : FControl(Control)
{
    Guarded().push_back(Control);
}

TReparentGuard::~TReparentGuard()
{
    auto &controls = Guarded();
    // Only the newest matching entry is removed, so nested guards of one control unwind in order.
    const auto at = std::find(controls.rbegin(), controls.rend(), FControl);
    if (at != controls.rend())
        controls.erase(std::next(at).base());
}

bool TReparentGuard::Active(const QWidget *Control)
{
    const auto &controls = Guarded();
    return std::find(controls.begin(), controls.end(), Control) != controls.end();
}

QString ParentControlName(const QWidget *Control)
{
    if (const TVestaDockSite *site = TVestaDockSite::Of(Control))
        return site->objectName();
    // Outside a site the direct parent's name is used; a null control or one without a parent
    // gives an empty string.
    if (const QWidget *parent = Control ? Control->parentWidget() : nullptr)
        return parent->objectName();
    return QString();
}
