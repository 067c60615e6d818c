// The small self-drawn caption shared by the tool windows and the floating hosts: a frameless
// window draws its own frame and a caption half the normal height with a system box at the
// left and minimise, maximise and close buttons at the right, opens its own system menu, and
// moves and resizes itself by the mouse.
#pragma once
#include "frame/window_geometry.h"
#include <QFlags>
#include <QFont>
#include <QWidget>

class QAction;
class QMenu;

enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBorderIcons)

// Commands of the system menu.
enum TSysCommand {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
    CmdDock = 1025,
    CmdAlwaysOnTop = 1040,
};

// Height of a normal window caption in the current style.
int SystemCaptionHeight();
// The caption text font: a sans-serif character CaptionHeight - 3 pixels high, bold only from a
// caption height of 20.
QFont CaptionFont(int CaptionHeight);

class TSmallCaptionForm : public QWidget {
    Q_OBJECT
public:
    TSmallCaptionForm(QWidget *Parent, Qt::WindowFlags Flags);
    ~TSmallCaptionForm() override;

    // Set after a click on the system box opened the menu, so that the next click there closes
    // rather than reopens it; any hit-test elsewhere clears it.
    bool SysMenuOpen = false;
    int CaptionHeight;
    bool ShowSysBox = true;

    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Icons);
    bool Sizeable() const { return FSizeable; }
    void SetSizeable(bool Value);
    TWindowStyle Style() const;

    TWinRect WindowRect() const { return TWinRect::FromQRect(rect()); }
    TWinRect Caption() const;
    // The caption button of a hit code (minimise, maximise or close).
    TWinRect ButtonOf(THitCode Hit) const;
    // The outer size that gives a client area of Client.
    QSize OuterSize(QSize Client) const;

    // The answer to where Local (widget coordinates) lies; clears SysMenuOpen unless it is the
    // system box.
    THitCode HitTest(QPoint Local);

    QMenu *SystemMenu() const { return FSystemMenu; }
    QAction *SysMenuItem(int Id) const;
    bool IsSysMenuItemChecked(int Id) const;
    void CheckSysMenuItem(int Id, bool Checked);
    // Opens the system menu just below the caption at the left edge of the client area; false
    // (and nothing) without a system menu.
    bool ShowOwnSysMenu();
    void UpdateSysMenuItems();

    // A menu choice arrives later, as a posted command.
    void PostSysCommand(int Command);
    // Carries out a system command at once.
    virtual void SysCommand(int Command);

    // Whether the window is placed topmost (remembered while it is docked).
    bool Topmost() const { return FTopmost; }

    // For tests: the button held down and whether it is drawn pressed, and the system box state.
    THitCode TrackedButton() const { return FTrack == tkButton ? FTrackHit : htNowhere; }
    bool TrackedButtonPressed() const { return FTrack == tkButton && FTrackPressed; }
    bool SysBoxInverted() const { return FSysBoxInverted; }

protected:
    // A left press on the caption; without an override the window moves with the mouse.
    virtual void CaptionPress(QMouseEvent *Event);
    // Whether the caption is drawn active, and whether the docked colours apply then.
    virtual bool CaptionActive() const;
    virtual bool DockedColours() const;
    // The client area counts as caption (the floating host is dragged by it).
    virtual bool ClientIsCaption() const { return false; }
    QSize MinimumTrackSize() const;
    // Places the window topmost or not, keeping its rectangle and its shown state.
    void ApplyTopmost(bool Topmost);
    // The "Always On Top" command: puts the window on top or takes it off; taking off a window
    // that is not on top only raises it. Returns the state the window keeps (Current unchanged
    // when only raised) and checks the menu item by it.
    bool ChangeAlwaysOnTop(bool Value, bool Current);
    // Window flags of the frameless window when it floats.
    Qt::WindowFlags FloatingFlags() const;
    // Moves the window with the mouse until the button is released.
    void BeginMove(QPoint Global);

    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    enum TTrack { tkNone, tkButton, tkMove, tkResize, tkMenuMove, tkMenuSize };

    void UpdateMargins();
    void DrawCaption(class QPainter &Painter, bool HasSysMenu, bool HasMinBox, bool Active, bool HasMaxBox);
    void DrawSysBox(QPainter &Painter, bool Inverted);
    void DrawCaptionButton(QPainter &Painter, int Which, bool Pressed);
    void DrawFrame(QPainter &Painter);
    void UpdateHoverCursor(THitCode Hit);
    void EndTracking();

    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    bool FSizeable = true;
    QMenu *FSystemMenu;
    bool FSysBoxInverted = false;
    bool FTopmost = false;
    TTrack FTrack = tkNone;
    THitCode FTrackHit = htNowhere;
    bool FTrackPressed = false;
    QPoint FPressGlobal;
    QRect FStartGeometry;
};
