// Dock drags: a window or dock group follows the mouse as a frame; dropped over a dock site it
// docks there, dropped anywhere else it floats at the drop point.
#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>

class QRubberBand;
class QWidget;
class TVestaDockSite;

// What can be dock-dragged: tool windows and dock groups.
class TDockClient {
public:
    virtual ~TDockClient() = default;
    // The widget that moves between dock sites and floating windows.
    virtual QWidget *DockControl() = 0;
    // Bounds in the site's canvas coordinates.
    virtual void ManualDock(TVestaDockSite *Site, const QRect &Bounds) = 0;
    // The outer rectangle of the floating window, in screen coordinates.
    virtual void ManualFloat(const QRect &ScreenRect) = 0;
};

class TDockDrag : public QObject {
    Q_OBJECT
public:
    // TopLeft: the screen position of what is dragged; it keeps its offset to the mouse.
    // DockSize: its size when docked; FloatSize: the outer size of its floating window.
    // The drag shows once the mouse has moved Threshold pixels from PressGlobal (at once for 0).
    static void Begin(TDockClient *Client, QPoint TopLeft, QSize DockSize, QSize FloatSize, QPoint PressGlobal,
                      int Threshold);
    static bool Active();
    static void Cancel();
    // The running drag, for tests.
    static TDockDrag *Current();

    bool Started() const { return FStarted; }
    // Where a drop at the last mouse position would put the window (screen coordinates), and
    // the site it would dock into.
    QRect DropRect() const;
    TVestaDockSite *Target() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TDockDrag() = default;
    ~TDockDrag() override;
    void Move(QPoint Global);
    void Drop();
    static void Finish();

    TDockClient *FClient = nullptr;
    QPointer<QWidget> FControl;
    QPoint FTopLeft;
    QSize FDockSize;
    QSize FFloatSize;
    QPoint FPress;
    QPoint FMouse;
    int FThreshold = 0;
    bool FStarted = false;
    QPointer<TVestaDockSite> FTarget;
    QRubberBand *FFrame = nullptr;
};
