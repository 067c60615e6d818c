// Dock groups: the program's main working windows are not shown as windows of their own. Each
// such form holds one TVestaDockGroup, a group box named "Group" that carries all its controls;
// at start the group floats out of its hidden form into a TVestaDockForm host, and from then on
// it lives in such a host or docked in the main window's dock site "DockSite1". A docked group
// floats when its edge band is dragged, and is resized by its corners.
#pragma once
#include "frame/dock_drag.h"
#include "frame/small_caption_form.h"
#include "frame/window_geometry.h"
#include <QAction>
#include <QGroupBox>
#include <QPointer>

class TVestaDockForm;
class TVestaDockSite;

class TVestaDockGroup : public QGroupBox, public TDockClient {
    Q_OBJECT
public:
    // Owner: the form that holds the group; the group starts inside it.
    explicit TVestaDockGroup(QWidget *Owner);
    ~TVestaDockGroup() override;

    // Turns the edge drag and the corner resize off.
    bool Locked = false;
    // Width of the band along each edge where the mouse starts a dock drag or a resize.
    int EdgeSize = 5;
    // The section of the group's placement in the main INI file.
    QString IniSection;
    // The corner being dragged, the resize step in progress, the press point (group
    // coordinates) and the bounds after the last step.
    TSizingCorner SizingCorner = scNone;
    bool InResize = false;
    QPoint PressPoint;
    TWinRect LastBounds;
    // The main window's View menu item that mirrors the group's visibility.
    QPointer<QAction> MenuItem;
    // Closing the floating host by its close command also closes the owner form.
    bool FreeOnDocksiteClose = false;
    // Dock drags from the edge band; off, the edge band only changes the cursor.
    bool DockDrag = true;
    // Size of the floating host's client area when the group floats out of a dock site.
    QSize UndockSize;

    QWidget *OwnerForm() const { return FOwner; }
    // The border icons of the owner form (all of them for a plain form).
    TBorderIcons OwnerBorderIcons() const;

    bool AlwaysOnTop() const { return FAlwaysOnTop; }
    // Forwarded to a floating host.
    void SetAlwaysOnTop(bool Value);

    QString Caption() const { return title(); }
    // The host shows the first line as its caption.
    void SetCaption(const QString &Value);

    // In a floating host.
    bool Floating() const;
    TVestaDockForm *Host() const;
    TVestaDockSite *DockSite() const;
    TEdgeCursor EdgeCursor() const { return FCursor; }

    QWidget *DockControl() override { return this; }
    void ManualDock(TVestaDockSite *Site, const QRect &Bounds) override;
    // Floats into a new host with this outer rectangle, or moves the host it is in.
    void ManualFloat(const QRect &ScreenRect) override;

    // Unchecks the menu item.
    void OnClose();
    // Back to the normal cursor; a floating group is not tracked over its edges, so it must not
    // keep the drag cursor.
    void ResetCursor();

    void setVisible(bool Visible) override;

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    void SetEdgeCursor(TEdgeCursor Cursor);
    void BeginDockDrag(QPoint PressGlobal, int Threshold);

    QPointer<QWidget> FOwner;
    bool FAlwaysOnTop = false;
    TEdgeCursor FCursor = ecDefault;
};

// A form that owns a dock group. The form itself is never shown; its group fills it until the
// creation protocol floats the group out.
class TVestaGroupForm : public QWidget {
    Q_OBJECT
public:
    explicit TVestaGroupForm(QWidget *Parent = nullptr);
    // Frees the group wherever it lives; its host then releases itself.
    ~TVestaGroupForm() override;

    TVestaDockGroup *Group() const { return FGroup; }
    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;

    // First step of the creation protocol: the group takes the form's caption, is hidden and
    // floats into a new host at the form's bounds. LoadDockGroup follows.
    void FloatGroup();

private:
    QPointer<TVestaDockGroup> FGroup;
};
