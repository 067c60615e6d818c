/*
 * Pure functions over TWinRect for a frame the program draws itself. The style bits give the frame
 * inset and the caption strip; buttons sit right to left in caption-height squares; hit-testing
 * lays the small caption's parts over a plain frame test. The painting routines return lists of
 * coloured rectangles instead of drawing, and the caller paints them in order. The dock-group
 * helpers, resize steps and placement clamps take only numbers and screen rectangles, so no call
 * depends on an earlier one except through the values passed back in.
 */
#include "frame/window_geometry.h"
#include <algorithm>

int SmallCaptionHeight(int SystemCaptionHeight)
{
    // A system caption of 23 gives 12.
    return SystemCaptionHeight / 2 + 1;
}

int FrameInset(TWindowStyle Style)
{
    // The first matching bit wins, so a thick frame overrides a modal frame or border bit; a
    // dialog frame alone insets 3 + 1 = 4.
    if (Style & wsThickFrame)
        return FrameSize;
    if (Style & wsModalFrame)
        return DlgFrameSize + BorderSize;
    if (Style & wsBorder)
        return BorderSize;
    return 0;
}

TWinRect CaptionRect(const TWinRect &Window, TWindowStyle Style, int CaptionHeight)
{
    const int inset = FrameInset(Style);
    TWinRect r{Window.Left + inset, Window.Top + inset, Window.Right - inset, 0};
    r.Bottom = r.Top + CaptionHeight;
    return r;
}

TWinRect ClientRect(const TWinRect &Window, TWindowStyle Style, int CaptionHeight)
{
    const int inset = FrameInset(Style);
    // With a thick frame and caption 12 in a 0..200 window, the client runs from (4, 16) to (196,
    // 196).
    return {Window.Left + inset, Window.Top + inset + CaptionHeight, Window.Right - inset, Window.Bottom - inset};
}

TWinRect ButtonRect(const TWinRect &Caption, int Position, int CaptionHeight)
{
    TWinRect r = Caption;
    // Each earlier position shifts the button one caption height left, and the +1 makes it one
    // pixel narrower than CaptionHeight. With caption Right 196 and height 12, position 1 spans
    // 185..196 and position 2 spans 173..184, leaving column 184 free; that is where
    // CaptionButtonPaint draws its separator.
    r.Right = r.Right - (Position - 1) * CaptionHeight;
    r.Left = r.Right - CaptionHeight + 1;
    return r;
}

TWinRect CloseButtonRect(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight)
{
    // A default TWinRect has zero width and contains no point, so an absent button adds nothing in
    // MinTrackSize and never matches in SmallCaptionHitTest.
    if (!(Style & wsSysMenu))
        return {};
    return ButtonRect(Caption, 1, CaptionHeight);
}

TWinRect MaxButtonRect(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight)
{
    if (!(Style & wsMaximizeBox))
        return {};
    // The close button takes position 1 when present, so maximise sits to its left.
    return ButtonRect(Caption, (Style & wsSysMenu) ? 2 : 1, CaptionHeight);
}

TWinRect MinButtonRect(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight)
{
    if (!(Style & wsMinimizeBox))
        return {};
    // Counts the buttons to its right: with close and maximise both present it is position 3.
    const int position = 1 + ((Style & wsMaximizeBox) ? 1 : 0) + ((Style & wsSysMenu) ? 1 : 0);
    return ButtonRect(Caption, position, CaptionHeight);
}

TWinRect SysBoxRect(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight, bool ShowSysBox)
{
    if (!(Style & wsSysMenu) || !ShowSysBox)
        return {};
    TWinRect r = Caption;
    // The box sits at the caption's left end, CaptionHeight - 1 wide and one row shorter than the
    // caption.
    r.Right = r.Left + CaptionHeight - 1;
    r.Bottom -= 1;
    return r;
}

TWinRect CaptionTextBand(const TWinRect &Caption, TWindowStyle Style, int CaptionHeight)
{
    TWinRect r = Caption;
    if (Style & wsSysMenu) {
        // The system menu reserves a square at each end, the left one whether or not the box is
        // shown.
        r.Left += CaptionHeight;
        r.Right -= CaptionHeight;
    }
    if (Style & wsMaximizeBox)
        r.Right -= CaptionHeight;
    if (Style & wsMinimizeBox)
        r.Right -= CaptionHeight;
    r.Bottom -= 1;
    return r;
}

THitCode FrameHitTest(const TWinRect &Window, TWindowStyle Style, int CaptionHeight, QPoint Point)
{
    if (!Window.Contains(Point))
        return htNowhere;
    const int x = Point.x();
    const int y = Point.y();
    // Only a sizeable frame has edges to grab. Other styles fall through to the client test, so
    // their frame and caption give htNowhere.
    if (Style & wsThickFrame) {
        const int f = FrameSize;
        const bool left = x < Window.Left + f;
        const bool right = x >= Window.Right - f;
        const bool top = y < Window.Top + f;
        const bool bottom = y >= Window.Bottom - f;
        if (left || right || top || bottom) {
            // A frame point within 16 pixels of a corner, along either edge, becomes a diagonal
            // grip. At x = 2, y = 10 in a window at 0,0, left and nearTop both hold, giving
            // htTopLeft.
            const bool nearLeft = x < Window.Left + CornerGripSize;
            const bool nearRight = x >= Window.Right - CornerGripSize;
            const bool nearTop = y < Window.Top + CornerGripSize;
            const bool nearBottom = y >= Window.Bottom - CornerGripSize;
            if ((top && nearLeft) || (left && nearTop))
                return htTopLeft;
            if ((top && nearRight) || (right && nearTop))
                return htTopRight;
            if ((bottom && nearLeft) || (left && nearBottom))
                return htBottomLeft;
            if ((bottom && nearRight) || (right && nearBottom))
                return htBottomRight;
            if (left)
                return htLeft;
            if (right)
                return htRight;
            // Only top or bottom can remain here.
            return top ? htTop : htBottom;
        }
    }
    if (ClientRect(Window, Style, CaptionHeight).Contains(Point))
        return htClient;
    return htNowhere;
}

THitCode SmallCaptionHitTest(const TWinRect &Window, TWindowStyle Style, int CaptionHeight, bool ShowSysBox,
                             QPoint Point, bool ClientIsCaption)
{
    THitCode hit = FrameHitTest(Window, Style, CaptionHeight, Point);
    // For the floating host, dragging anywhere in the client moves the window.
    if (hit == htClient && ClientIsCaption)
        hit = htCaption;
    const TWinRect caption = CaptionRect(Window, Style, CaptionHeight);
    // A point the frame test found nowhere, inside the caption strip, is refined: the system box
    // is tried first, then the buttons from left to right, and anything else stays caption.
    if (hit == htNowhere && caption.Contains(Point)) {
        hit = htCaption;
        if (SysBoxRect(caption, Style, CaptionHeight, ShowSysBox).Contains(Point))
            hit = htSysMenu;
        else if (MinButtonRect(caption, Style, CaptionHeight).Contains(Point))
            hit = htMinButton;
        else if (MaxButtonRect(caption, Style, CaptionHeight).Contains(Point))
            hit = htMaxButton;
        else if (CloseButtonRect(caption, Style, CaptionHeight).Contains(Point))
            hit = htClose;
    }
    return hit;
}

bool IsSizingHit(THitCode Hit)
{
    // Relies on the enum order, where the eight sizing codes run contiguously from htLeft to
    // htBottomRight.
    return Hit >= htLeft && Hit <= htBottomRight;
}

TWinRect FrameResize(THitCode Hit, const TWinRect &Start, QPoint Delta, QSize Minimum)
{
    TWinRect r = Start;
    const bool left = Hit == htLeft || Hit == htTopLeft || Hit == htBottomLeft;
    const bool right = Hit == htRight || Hit == htTopRight || Hit == htBottomRight;
    const bool top = Hit == htTop || Hit == htTopLeft || Hit == htTopRight;
    const bool bottom = Hit == htBottom || Hit == htBottomLeft || Hit == htBottomRight;
    // The moving edge is clamped so the rectangle keeps the minimum size. With Start 0..100,
    // Minimum width 40 and a left drag of +80, Left stops at 60.
    if (left)
        r.Left = std::min(Start.Left + Delta.x(), Start.Right - Minimum.width());
    if (right)
        r.Right = std::max(Start.Right + Delta.x(), Start.Left + Minimum.width());
    if (top)
        r.Top = std::min(Start.Top + Delta.y(), Start.Bottom - Minimum.height());
    if (bottom)
        r.Bottom = std::max(Start.Bottom + Delta.y(), Start.Top + Minimum.height());
    return r;
}

QSize MinTrackSize(TWindowStyle Style, int CaptionHeight, bool ShowSysBox)
{
    // A 1000-square window only serves to obtain rectangles whose widths depend on the style
    // alone.
    const TWinRect window{0, 0, 1000, 1000};
    const TWinRect caption = CaptionRect(window, Style, CaptionHeight);
    // Absent parts add nothing. With every box present and caption 12, this gives 11 + 11 + 11 +
    // 24 = 57.
    const int width = SysBoxRect(caption, Style, CaptionHeight, ShowSysBox).Width()
        + MinButtonRect(caption, Style, CaptionHeight).Width() + MaxButtonRect(caption, Style, CaptionHeight).Width()
        + 2 * CaptionHeight;
    // This uses FrameSize whatever the style; caption 12 gives a height of 19.
    return QSize(width, 2 * FrameSize + CaptionHeight - 1);
}

TButtonPaint CaptionButtonPaint(const TWinRect &Button, bool Pressed, int CaptionHeight, int SystemCaptionHeight)
{
    TButtonPaint paint;
    // Bevel thickness: 1 pixel below caption height 20, 2 from 20 up.
    const int b = CaptionHeight < 20 ? 1 : 2;
    // The separator just left of the button, over its full height.
    paint.Fills.push_back({{Button.Left - 1, Button.Top, Button.Left, Button.Bottom}, bcWindowFrame});
    TWinRect face = Button;
    face.Bottom -= 1;
    paint.Fills.push_back({face, bcFace});
    TWinRect glyph;
    // A pressed button gets shadow on its top and left, and its glyph area shifts down and right
    // by twice the bevel. A raised one gets highlight top-left and shadow bottom-right, with the
    // shadow doubled above caption height 20.
    if (Pressed) {
        paint.Fills.push_back({{face.Left, face.Top, face.Left + b, face.Bottom}, bcShadow});
        paint.Fills.push_back({{face.Left, face.Top, face.Right, face.Top + b}, bcShadow});
        glyph = {face.Left + 2 * b, face.Top + 2 * b, face.Right, face.Bottom};
    } else {
        paint.Fills.push_back({{face.Left, face.Top, face.Left + 1, face.Bottom}, bcHighlight});
        paint.Fills.push_back({{face.Left, face.Top, face.Right, face.Top + 1}, bcHighlight});
        paint.Fills.push_back({{face.Right - 1, face.Top, face.Right, face.Bottom}, bcShadow});
        paint.Fills.push_back({{face.Left, face.Bottom - 1, face.Right, face.Bottom}, bcShadow});
        if (CaptionHeight > 20) {
            paint.Fills.push_back({{face.Right - 2, face.Top + 1, face.Right - 1, face.Bottom}, bcShadow});
            paint.Fills.push_back({{face.Left + 1, face.Bottom - 2, face.Right, face.Bottom - 1}, bcShadow});
        }
        glyph = {face.Left + 1, face.Top + 1, face.Right - b, face.Bottom - b};
    }
    // When the glyph is at least half the system caption wide (d < 1), it shrinks on each side by
    // 1 - d / 2. With system caption 23 and a glyph 14 wide, d = -3 and grow = -2, so the area
    // becomes 10 wide.
    const int d = SystemCaptionHeight / 2 - glyph.Width();
    if (d < 1) {
        const int grow = d / 2 - 1; // negative: the area shrinks
        glyph = {glyph.Left - grow, glyph.Top - grow, glyph.Right + grow, glyph.Bottom + grow};
    }
    paint.GlyphArea = glyph;
    return paint;
}

namespace {

// Row y filled from column c - i up to, not including, c + i - 1.
void TriangleRow(std::vector<TWinRect> &rows, int c, int i, int y)
{
    // Row i is 2i - 1 pixels wide, so each row down adds one pixel on each side; i = 1 gives the
    // single pixel at c - 1.
    if (c + i - 1 > c - i)
        rows.push_back({c - i, y, c + i - 1, y + 1});
}

}

std::vector<TWinRect> ButtonGlyph(const TWinRect &Area, TGlyphKind Kind)
{
    std::vector<TWinRect> pixels;
    const int l = Area.Left, t = Area.Top, r = Area.Right, b = Area.Bottom;
    // The glyph has n rows, half the area's height. For an area 0..10 by 0..10, n = 5 and c = 5,
    // so the rows widen from column 4 alone to columns 0..8.
    const int n = (b - t) / 2;
    const int c = l + (r - l + 1) / 2;
    switch (Kind) {
    case gkUpTriangle: {
        // The tip sits a quarter of the height below the top and rows widen downwards; the down
        // triangle mirrors this from the bottom.
        const int y = t + (b - t - 1) / 4;
        for (int i = 1; i <= n; ++i)
            TriangleRow(pixels, c, i, y + i);
        break;
    }
    case gkDownTriangle: {
        const int y = b - (b - t - 1) / 4;
        for (int i = n; i >= 1; --i)
            TriangleRow(pixels, c, i, y - i);
        break;
    }
    case gkRestore: {
        // An up triangle sits over a down one. The second starts 2 * (n + 1) rows below, which
        // leaves one empty row between the two widest rows.
        const int y = t + (b - t - 1) / 8 - 2;
        for (int i = 1; i <= n; ++i)
            TriangleRow(pixels, c, i, y + i);
        const int y2 = y + 2 * (n + 1);
        for (int i = n; i >= 1; --i)
            TriangleRow(pixels, c, i, y2 - i);
        break;
    }
    case gkCross: {
        const int h = b - t;
        // Two diagonals of 2 by 2 squares, one from each top corner, each step one pixel down and
        // inward, h - 3 steps long.
        for (int i = 1; i <= h - 3; ++i) {
            pixels.push_back({l + i, t + i, l + i + 2, t + i + 2});
            pixels.push_back({r - i - 2, t + i, r - i, t + i + 2});
        }
        break;
    }
    }
    return pixels;
}

TSysBoxBar SysBoxBar(const TWinRect &Box, int CaptionHeight)
{
    // At caption height 4 or less there is no room for a bar.
    if (CaptionHeight <= 4)
        return {};
    TSysBoxBar bar;
    // The shadow is 3 rows high from the box's middle. The black bar is that rectangle one pixel
    // up and left, and its inside is the bar less one pixel all round, a single white row.
    const int top = Box.Top + (CaptionHeight - 1) / 2;
    bar.Shadow = {Box.Left + 3, top, Box.Right - 1, top + 3};
    bar.Bar = {bar.Shadow.Left - 1, bar.Shadow.Top - 1, bar.Shadow.Right - 1, bar.Shadow.Bottom - 1};
    bar.Inside = {bar.Bar.Left + 1, bar.Bar.Top + 1, bar.Bar.Right - 1, bar.Bar.Bottom - 1};
    return bar;
}

TEdgeCursor GroupEdgeCursor(int X, int Y, int Width, int Height, int EdgeSize)
{
    const int e = EdgeSize;
    // The corners of the EdgeSize band give diagonal cursors: top-left and bottom-right share
    // NWSE, the other two share NESW. The rest of the band drags and the interior is default.
    if (X < e) {
        if (Y < e)
            return ecSizeNWSE;
        if (Y > Height - e)
            return ecSizeNESW;
        return ecDrag;
    }
    if (X > Width - e) {
        if (Y < e)
            return ecSizeNESW;
        if (Y > Height - e)
            return ecSizeNWSE;
        return ecDrag;
    }
    if (Y < e || Y > Height - e)
        return ecDrag;
    return ecDefault;
}

TSizingCorner GroupSizingCorner(int X, int Y, int Width, int Height, int EdgeSize)
{
    const int e = EdgeSize;
    // Uses the same bands as GroupEdgeCursor, so a corner showing a diagonal cursor is exactly a
    // corner that starts a resize; the plain edges give scNone.
    if (X < e) {
        if (Y < e)
            return scTopLeft;
        if (Y > Height - e)
            return scBottomLeft;
    } else if (X > Width - e) {
        if (Y < e)
            return scTopRight;
        if (Y > Height - e)
            return scBottomRight;
    }
    return scNone;
}

int MinimumGroupExtent(int EdgeSize)
{
    // EdgeSize 5 gives 20: two corner bands of 5 and 10 between them.
    return 2 * EdgeSize + 10;
}

TGroupResize GroupResizeStep(TSizingCorner Corner, QPoint Press, const TWinRect &Last, QPoint Mouse, QSize Minimum)
{
    const int dx = Mouse.x() - Press.x();
    const int dy = Mouse.y() - Press.y();
    const int w0 = Last.Width();
    const int h0 = Last.Height();
    const bool leftMoves = Corner == scTopLeft || Corner == scBottomLeft;
    const bool topMoves = Corner == scTopLeft || Corner == scTopRight;
    const bool rightMoves = Corner == scTopRight || Corner == scBottomRight;
    const bool bottomMoves = Corner == scBottomLeft || Corner == scBottomRight;

    int left = Last.Left, top = Last.Top, width = w0, height = h0;
    if (leftMoves) {
        left += dx;
        width -= dx;
    }
    if (rightMoves)
        width += dx;
    if (topMoves) {
        top += dy;
        height -= dy;
    }
    if (bottomMoves)
        height += dy;

    // Never smaller than the minimum; the edge that does not follow the mouse stays put.
    if (width < Minimum.width()) {
        // On a left-moving drag past the minimum, with Last.Right 100 and Minimum width 20, left
        // becomes 80 whatever dx is.
        width = Minimum.width();
        if (leftMoves)
            left = Last.Right - width;
    }
    if (height < Minimum.height()) {
        height = Minimum.height();
        if (topMoves)
            top = Last.Bottom - height;
    }

    TGroupResize step;
    step.Bounds = TWinRect::FromBounds(left, top, width, height);
    step.PressPoint = Press;
    // For scBottomRight with Last 0,0,100,80, Press (98, 78) and Mouse (108, 73), the size becomes
    // 110 by 75 and the press point becomes (108, 73), so the next step measures from there.
    if (rightMoves)
        step.PressPoint.rx() += width - w0;
    if (bottomMoves)
        step.PressPoint.ry() += height - h0;
    return step;
}

QPoint FitCaptionOnScreens(const QRect &Bounds, int CaptionHeight, const QList<QRect> &Screens)
{
    // A caption height below 1 is taken as 1, so the strip is never empty.
    const QRect caption(Bounds.topLeft(), QSize(Bounds.width(), std::max(1, CaptionHeight)));
    const QRect *nearest = nullptr;
    qint64 nearestDistance = 0;
    // Reachable: the caption's whole height and a part wide enough to take with the mouse.
    const int grip = std::min(Bounds.width(), 2 * caption.height());
    for (const QRect &screen : Screens) {
        const QRect shown = screen.intersected(caption);
        // The first single screen showing all the caption's rows and a grip-wide part keeps the
        // window in place. Caption 12 on a 300-wide window needs 12 rows and 24 columns on one
        // screen.
        if (!shown.isEmpty() && shown.height() >= caption.height() && shown.width() >= grip)
            return Bounds.topLeft();
        // Squared distance between the caption's centre and the screen.
        const QPoint centre = caption.center();
        // Each axis distance is zero when the centre lies within the screen's span; QRect's
        // right() and bottom() are the last pixel inside.
        const qint64 dx = centre.x() < screen.left() ? screen.left() - centre.x()
                          : centre.x() > screen.right() ? centre.x() - screen.right() : 0;
        const qint64 dy = centre.y() < screen.top() ? screen.top() - centre.y()
                          : centre.y() > screen.bottom() ? centre.y() - screen.bottom() : 0;
        const qint64 distance = dx * dx + dy * dy;
        // The strict comparison keeps the earliest screen on ties.
        if (!nearest || distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    // Reached only with an empty Screens list.
    if (!nearest)
        return Bounds.topLeft();
    // First left enough for the right edge to fit, then never left of the screen's left, which
    // wins for a wider window. On a screen 0..1920, a window 400 wide at 1800 moves to 1520.
    const int left = std::max(nearest->left(), std::min(Bounds.left(), nearest->left() + nearest->width() - Bounds.width()));
    const int top = std::max(nearest->top(), std::min(Bounds.top(), nearest->top() + nearest->height() - Bounds.height()));
    return QPoint(left, top);
}

QPoint ClampToDesktop(int Left, int Top, int Width, int Height, QSize Desktop)
{
    if (Top < 0)
        Top = 0;
    if (Left < 0)
        Left = 0;
    // Only a left edge beyond the desktop moves back: with desktop 1920 and width 400, left 2000
    // becomes 1520, while left 1800 stays.
    if (Left > Desktop.width())
        Left = Desktop.width() - Width;
    if (Top > Desktop.height())
        Top = Desktop.height() - Height;
    // A window larger than the desktop would end up with a negative edge.
    return QPoint(std::max(0, Left), std::max(0, Top));
}
