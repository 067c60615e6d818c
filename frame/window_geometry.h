// Geometry of the window frame, kept apart from the windows so that it is tested without them:
// the small caption and its buttons, hit-testing, the drawing of the caption buttons and their
// glyphs, edge resizing of frameless windows and of dock groups, and the desktop clamp of
// restored placements.
//
// Rectangles are TWinRect: Right and Bottom lie just outside, as the drawing arithmetic counts
// them. All of them are in the window's own coordinates (0, 0 is the outer top-left corner).
#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

struct TWinRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(QPoint p) const { return p.x() >= Left && p.x() < Right && p.y() >= Top && p.y() < Bottom; }
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    static TWinRect FromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    static TWinRect FromBounds(int Left, int Top, int Width, int Height) { return {Left, Top, Left + Width, Top + Height}; }
    bool operator==(const TWinRect &) const = default;
};

// The parts of a window's style that the caption routines look at.
enum TWindowStyleBit : unsigned {
    wsSysMenu = 0x01,     // close button and system box
    wsMinimizeBox = 0x02,
    wsMaximizeBox = 0x04,
    wsThickFrame = 0x08,  // sizeable frame
    wsModalFrame = 0x10,  // dialog frame
    wsBorder = 0x20,      // thin border
};
using TWindowStyle = unsigned;

// Frame widths of a sizeable window, of a dialog frame and of a thin border.
constexpr int FrameSize = 4;
constexpr int DlgFrameSize = 3;
constexpr int BorderSize = 1;
// How far along an edge of a sizeable frame the corner grips reach.
constexpr int CornerGripSize = 16;

// Height of the small caption: half the system caption plus one.
int SmallCaptionHeight(int SystemCaptionHeight);
// Width of the frame on each side for the style.
int FrameInset(TWindowStyle Style);

// The caption strip: the window inset by the frame, CaptionHeight high.
TWinRect CaptionRect(const TWinRect &Window, TWindowStyle Style, int CaptionHeight);
// The client area: inside the frame and below the caption.
TWinRect ClientRect(const TWinRect &Window, TWindowStyle Style, int CaptionHeight);
// Button Position 1 is the rightmost.
TWinRect ButtonRect(const TWinRect &Caption, int Position, int CaptionHeight);
TWinRect CloseButtonRect(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight);
TWinRect MaxButtonRect(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight);
TWinRect MinButtonRect(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight);
TWinRect SysBoxRect(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight, bool ShowSysBox);
// Where the caption text goes: the strip less the boxes at both ends and less its bottom row.
TWinRect CaptionTextBand(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight);

enum THitCode {
    htNowhere,
    htClient,
    htCaption,
    htSysMenu,
    htMinButton,
    htMaxButton,
    htClose,
    htLeft,
    htRight,
    htTop,
    htTopLeft,
    htTopRight,
    htBottom,
    htBottomLeft,
    htBottomRight,
};
// What the window system would answer without the small caption: the edges of a sizeable
// frame, the client area, and nowhere for the caption strip and a fixed frame.
THitCode FrameHitTest(const TWinRect &Window, TWindowStyle Style, int CaptionHeight, QPoint Point);
// The small caption's answer on top of FrameHitTest: nowhere inside the caption strip becomes the
// caption, and the system box and the buttons are told apart. ClientIsCaption makes the client
// area drag the window (the floating host).
THitCode SmallCaptionHitTest(const TWinRect &Window, TWindowStyle Style, int CaptionHeight, bool ShowSysBox,
                             QPoint Point, bool ClientIsCaption);
bool IsSizingHit(THitCode Hit);

// Edge resizing of a frameless window: Start moved by Delta on the edges named by Hit, never
// smaller than Minimum (the opposite edge stays put).
TWinRect FrameResize(THitCode Hit, const TWinRect &Start, QPoint Delta, QSize Minimum);
// The smallest floating host: room for the system box, two buttons and two caption heights, and
// for the frame and the caption.
QSize MinTrackSize(TWindowStyle Style, int CaptionHeight, bool ShowSysBox);

// Drawing of a caption button: what is filled with which colour, then the glyph area.
enum TButtonColour { bcWindowFrame, bcFace, bcShadow, bcHighlight };
struct TButtonFill {
    TWinRect Rect;
    TButtonColour Colour;
};
struct TButtonPaint {
    std::vector<TButtonFill> Fills;
    TWinRect GlyphArea;
};
TButtonPaint CaptionButtonPaint(const TWinRect &Button, bool Pressed, int CaptionHeight, int SystemCaptionHeight);

enum TGlyphKind { gkUpTriangle, gkDownTriangle, gkRestore, gkCross };
// The black pixels of a glyph, as rectangles.
std::vector<TWinRect> ButtonGlyph(const TWinRect &Area, TGlyphKind Kind);

// The bar in the system box: a grey shadow, the black bar and its white inside.
struct TSysBoxBar {
    TWinRect Shadow, Bar, Inside;
};
// Empty rectangles when the caption is too low for a bar.
TSysBoxBar SysBoxBar(const TWinRect &Box, int CaptionHeight);

// Dock groups: the band along the edges where a press starts a dock drag, and the corners where
// it starts a resize.
enum TEdgeCursor { ecDefault, ecSizeNWSE, ecSizeNESW, ecDrag };
TEdgeCursor GroupEdgeCursor(int X, int Y, int Width, int Height, int EdgeSize);
enum TSizingCorner { scNone, scTopLeft, scTopRight, scBottomLeft, scBottomRight };
TSizingCorner GroupSizingCorner(int X, int Y, int Width, int Height, int EdgeSize);
// The smallest size a corner drag leaves a group: both corners of a side stay apart.
int MinimumGroupExtent(int EdgeSize);

struct TGroupResize {
    TWinRect Bounds;  // in the parent's coordinates
    QPoint PressPoint;
};
// One resize step: Press and Last are the press point (group coordinates) and the bounds after
// the previous step, Mouse is the mouse in group coordinates. The edge under the mouse follows
// it; the press point moves with the right and bottom edges, since the mouse position is taken
// relative to the group, which moves with its left and top edges.
TGroupResize GroupResizeStep(TSizingCorner Corner, QPoint Press, const TWinRect &Last, QPoint Mouse, QSize Minimum);

// The desktop clamp of restored placements: a negative top or left becomes 0, a left or top
// edge beyond the desktop moves the window back by its own size, and neither ends negative.
// Only the left and top edges are compared.
QPoint ClampToDesktop(int Left, int Top, int Width, int Height, QSize Desktop);

// A restored window whose caption strip (its top CaptionHeight pixels, at least twice as wide
// as high) lies on none of the screens (a monitor unplugged, a smaller screen) moves fully onto the nearest screen, or to that
// screen's top left when larger than it; any other keeps Bounds' place. Without screens nothing
// moves.
QPoint FitCaptionOnScreens(const QRect &Bounds, int CaptionHeight, const QList<QRect> &Screens);
