/*
 * Runs one mouse drag of a dock client at a time, held in a file-level pointer. Begin records the
 * client's geometry and installs an application-wide event filter; mouse moves then show a rubber
 * band where the client would land, docked size over a dock site and floating size elsewhere. The
 * release docks or floats the client and deletes the drag, and any new Begin cancels the one
 * before.
 */
#include "frame/dock_drag.h"
#include "frame/dock_site.h"
#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>
#include <cstdlib>

namespace {

TDockDrag *running = nullptr;

}

void TDockDrag::Begin(TDockClient *Client, QPoint TopLeft, QSize DockSize, QSize FloatSize, QPoint PressGlobal,
                      int Threshold)
{
    // An earlier drag ends without docking or floating its client.
    Cancel();
    auto *drag = new TDockDrag;
    drag->FClient = Client;
    drag->FControl = Client->DockControl();
    drag->FTopLeft = TopLeft;
    drag->FDockSize = DockSize;
    drag->FFloatSize = FloatSize;
    drag->FPress = PressGlobal;
    drag->FMouse = PressGlobal;
    drag->FThreshold = Threshold;
    running = drag;
    qApp->installEventFilter(drag);
    // With no threshold the frame appears at once, before any movement.
    if (Threshold <= 0)
        drag->Move(PressGlobal);
}

bool TDockDrag::Active()
{
    return running != nullptr;
}

TDockDrag *TDockDrag::Current()
{
    return running;
}

void TDockDrag::Cancel()
{
    Finish();
}

void TDockDrag::Finish()
{
    TDockDrag *drag = running;
    // running is cleared before the delete, so Active() is already false while the drag is
    // destroyed.
    running = nullptr;
    if (drag) {
        qApp->removeEventFilter(drag);
        delete drag;
    }
}

TDockDrag::~TDockDrag()
{
    delete FFrame;
}

TVestaDockSite *TDockDrag::Target() const
{
    return FTarget;
}

QRect TDockDrag::DropRect() const
{
    // The frame keeps the press offset: TopLeft (100,100), press (110,105), mouse (150,125) gives
    // (140,120).
    const QPoint topLeft = FTopLeft + (FMouse - FPress);
    return QRect(topLeft, FTarget ? FDockSize : FFloatSize);
}

void TDockDrag::Move(QPoint Global)
{
    FMouse = Global;
    if (!FStarted) {
        const QPoint moved = Global - FPress;
        // Within the threshold on both axes nothing shows: with 4, a move of (3,-3) waits and
        // (4,0) starts the drag.
        if (FThreshold > 0 && std::abs(moved.x()) < FThreshold && std::abs(moved.y()) < FThreshold)
            return;
        FStarted = true;
        FFrame = new QRubberBand(QRubberBand::Rectangle);
    }
    // The target is found again on each move, so the frame size switches as the mouse crosses dock
    // sites.
    FTarget = TVestaDockSite::At(Global, FControl);
    FFrame->setGeometry(DropRect());
    FFrame->show();
}

void TDockDrag::Drop()
{
    if (!FControl)
        return;
    const QRect rect = DropRect();
    if (FTarget)
        FClient->ManualDock(FTarget, QRect(FTarget->Canvas()->mapFromGlobal(rect.topLeft()), rect.size()));
    else
        FClient->ManualFloat(rect);
}

bool TDockDrag::eventFilter(QObject *Watched, QEvent *Event)
{
    // Widgets only: the window-level events must pass so that Qt keeps its own mouse state.
    if (!Watched->isWidgetType())
        return false;
    switch (Event->type()) {
    case QEvent::MouseMove:
        if (!FControl) {
            Finish();
            return false;
        }
        Move(static_cast<QMouseEvent *>(Event)->globalPosition().toPoint());
        // Moves are swallowed during the drag, so widgets under the mouse do not see them.
        return true;
    case QEvent::MouseButtonRelease: {
        const bool started = FStarted;
        FMouse = static_cast<QMouseEvent *>(Event)->globalPosition().toPoint();
        if (started) {
            // The target is taken at the release point, not from the last move.
            FTarget = TVestaDockSite::At(FMouse, FControl);
            Drop();
        }
        Finish(); // deletes this
        // A click that never became a drag reaches the widget as usual.
        return started;
    }
    default:
        return false;
    }
}
