// Frame geometry without windows: caption, buttons, hit-test, resizing, clamp, glyphs.
#include "frame/small_caption_form.h"
#include "frame/window_geometry.h"
#include "frame_fixture.h"
#include <gtest/gtest.h>

namespace {

const TWindowStyle kFull = wsSysMenu | wsMinimizeBox | wsMaximizeBox | wsThickFrame | wsBorder;

}

TEST(WindowGeometry, SmallCaptionIsHalfTheSystemCaptionPlusOne)
{
    EXPECT_EQ(SmallCaptionHeight(18), 10);
    EXPECT_EQ(SmallCaptionHeight(19), 10);
    EXPECT_EQ(SmallCaptionHeight(24), 13);
    EXPECT_EQ(SmallCaptionHeight(38), 20);
    // Bold only from a small caption 20 high.
    EXPECT_FALSE(CaptionFont(19).bold());
    EXPECT_TRUE(CaptionFont(20).bold());
    EXPECT_EQ(CaptionFont(10).pixelSize(), 7);
}

TEST(WindowGeometry, CaptionAndButtonsOfASizeableWindow)
{
    const TWinRect window{0, 0, 200, 100};
    const TWinRect caption = CaptionRect(window, kFull, 10);
    EXPECT_EQ(caption, (TWinRect{4, 4, 196, 14}));
    EXPECT_EQ(ClientRect(window, kFull, 10), (TWinRect{4, 14, 196, 96}));
    // Buttons are one caption height apart and one pixel narrower: 9 wide for a caption of 10.
    EXPECT_EQ(CloseButtonRect(caption, kFull, 10), (TWinRect{187, 4, 196, 14}));
    EXPECT_EQ(MaxButtonRect(caption, kFull, 10), (TWinRect{177, 4, 186, 14}));
    EXPECT_EQ(MinButtonRect(caption, kFull, 10), (TWinRect{167, 4, 176, 14}));
    EXPECT_EQ(SysBoxRect(caption, kFull, 10, true), (TWinRect{4, 4, 13, 13}));
    EXPECT_TRUE(SysBoxRect(caption, kFull, 10, false).IsEmpty());
    EXPECT_EQ(CaptionTextBand(caption, kFull, 10), (TWinRect{14, 4, 166, 13}));

    // Without a system menu the maximise button is the rightmost and there is no close button.
    const TWindowStyle noSysMenu = wsMinimizeBox | wsMaximizeBox | wsBorder;
    const TWinRect thin = CaptionRect(window, noSysMenu, 10);
    EXPECT_EQ(thin, (TWinRect{1, 1, 199, 11}));
    EXPECT_TRUE(CloseButtonRect(thin, noSysMenu, 10).IsEmpty());
    EXPECT_EQ(MaxButtonRect(thin, noSysMenu, 10), (TWinRect{190, 1, 199, 11}));
    EXPECT_EQ(MinButtonRect(thin, noSysMenu, 10), (TWinRect{180, 1, 189, 11}));
    EXPECT_TRUE(SysBoxRect(thin, noSysMenu, 10, true).IsEmpty());
    // A dialog frame is inset by the dialog frame and a border.
    EXPECT_EQ(CaptionRect(window, wsModalFrame, 10).Left, 4);
}

TEST(WindowGeometry, HitTest)
{
    const TWinRect window{0, 0, 200, 100};
    struct TCase {
        QPoint Point;
        THitCode Expected;
        THitCode Host; // the client area drags a floating host
    };
    const TCase cases[] = {
        {{100, 8}, htCaption, htCaption},     {{6, 8}, htSysMenu, htSysMenu},
        {{170, 8}, htMinButton, htMinButton}, {{180, 8}, htMaxButton, htMaxButton},
        {{190, 8}, htClose, htClose},         {{176, 8}, htCaption, htCaption}, // between two buttons
        {{100, 50}, htClient, htCaption},     {{1, 50}, htLeft, htLeft},
        {{198, 50}, htRight, htRight},        {{100, 1}, htTop, htTop},
        {{100, 98}, htBottom, htBottom},      {{1, 1}, htTopLeft, htTopLeft},
        {{10, 1}, htTopLeft, htTopLeft},      {{199, 99}, htBottomRight, htBottomRight},
        {{199, 90}, htBottomRight, htBottomRight}, {{1, 99}, htBottomLeft, htBottomLeft},
        {{198, 2}, htTopRight, htTopRight},   {{300, 50}, htNowhere, htNowhere},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Point.x() << "," << c.Point.y());
        EXPECT_EQ(SmallCaptionHitTest(window, kFull, 10, true, c.Point, false), c.Expected);
        EXPECT_EQ(SmallCaptionHitTest(window, kFull, 10, true, c.Point, true), c.Host);
    }
    // Without the system box its place is caption; a fixed frame has no sizing edges.
    EXPECT_EQ(SmallCaptionHitTest(window, kFull, 10, false, {6, 8}, false), htCaption);
    EXPECT_EQ(SmallCaptionHitTest(window, wsSysMenu | wsBorder, 10, true, {0, 50}, false), htNowhere);
    EXPECT_EQ(SmallCaptionHitTest(window, wsSysMenu | wsBorder, 10, true, {1, 50}, false), htClient);
}

TEST(WindowGeometry, FrameResizeKeepsTheOppositeEdgeAndTheMinimum)
{
    const TWinRect start = TWinRect::FromBounds(100, 100, 300, 200);
    const QSize minimum(60, 20);
    EXPECT_EQ(FrameResize(htRight, start, {25, 40}, minimum), TWinRect::FromBounds(100, 100, 325, 200));
    EXPECT_EQ(FrameResize(htBottomRight, start, {-10, 15}, minimum), TWinRect::FromBounds(100, 100, 290, 215));
    EXPECT_EQ(FrameResize(htTopLeft, start, {20, -30}, minimum), TWinRect::FromBounds(120, 70, 280, 230));
    // Shrinking past the minimum stops there, the opposite edge staying put.
    EXPECT_EQ(FrameResize(htLeft, start, {500, 0}, minimum), TWinRect::FromBounds(340, 100, 60, 200));
    EXPECT_EQ(FrameResize(htBottom, start, {0, -500}, minimum), TWinRect::FromBounds(100, 100, 300, 20));

    // The smallest host: system box, two buttons and two caption heights wide, frame and caption high.
    EXPECT_EQ(MinTrackSize(kFull, 10, true), QSize(9 + 9 + 9 + 20, 2 * FrameSize + 9));
    EXPECT_EQ(MinTrackSize(wsSysMenu | wsThickFrame, 10, true), QSize(9 + 20, 2 * FrameSize + 9));
}

TEST(WindowGeometry, DesktopClamp)
{
    const QSize desktop(1920, 1080);
    struct TCase {
        int Left, Top, Width, Height;
        QPoint Expected;
    };
    const TCase cases[] = {
        {3000, 100, 300, 200, {1620, 100}}, // left edge beyond the desktop: back by the width
        {1900, 100, 400, 200, {1900, 100}}, // starts on the desktop: left where it is
        {1920, 100, 400, 200, {1920, 100}}, // on the edge is not beyond it
        {-5, -7, 300, 200, {0, 0}},         // negative top and left
        {-20, 5000, 268, 220, {0, 860}},    // below the desktop: back by the height
        {2500, 100, 2600, 200, {0, 100}},   // wider than the desktop: never a negative left
        {100, 1500, 300, 1200, {100, 0}},   // higher than the desktop: never a negative top
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Left << "," << c.Top);
        EXPECT_EQ(ClampToDesktop(c.Left, c.Top, c.Width, c.Height, desktop), c.Expected);
    }
}

TEST(WindowGeometry, GroupEdgeBand)
{
    // A group 200 x 100 with an edge band of 10.
    struct TCase {
        int X, Y;
        TEdgeCursor Cursor;
        TSizingCorner Corner;
    };
    const TCase cases[] = {
        {2, 3, ecSizeNWSE, scTopLeft},      {2, 95, ecSizeNESW, scBottomLeft},
        {2, 50, ecDrag, scNone},            {197, 3, ecSizeNESW, scTopRight},
        {197, 98, ecSizeNWSE, scBottomRight}, {197, 50, ecDrag, scNone},
        {100, 2, ecDrag, scNone},           {100, 95, ecDrag, scNone},
        {100, 50, ecDefault, scNone},       {10, 10, ecDefault, scNone}, // the band ends before E
        {190, 90, ecDefault, scNone},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(GroupEdgeCursor(c.X, c.Y, 200, 100, 10), c.Cursor);
        EXPECT_EQ(GroupSizingCorner(c.X, c.Y, 200, 100, 10), c.Corner);
    }
}

TEST(WindowGeometry, GroupResizeStep)
{
    const TWinRect bounds = TWinRect::FromBounds(50, 40, 200, 100);
    const QSize minimum(30, 30);

    // Top-left: the group moves with the mouse, so the press point stays.
    TGroupResize step = GroupResizeStep(scTopLeft, {2, 3}, bounds, {7, 5}, minimum);
    EXPECT_EQ(step.Bounds, TWinRect::FromBounds(55, 42, 195, 98));
    EXPECT_EQ(step.PressPoint, QPoint(2, 3));

    // Bottom-right: the press point follows the mouse.
    step = GroupResizeStep(scBottomRight, {197, 98}, bounds, {201, 100}, minimum);
    EXPECT_EQ(step.Bounds, TWinRect::FromBounds(50, 40, 204, 102));
    EXPECT_EQ(step.PressPoint, QPoint(201, 100));

    step = GroupResizeStep(scTopRight, {197, 3}, bounds, {187, 13}, minimum);
    EXPECT_EQ(step.Bounds, TWinRect::FromBounds(50, 50, 190, 90));
    EXPECT_EQ(step.PressPoint, QPoint(187, 3));

    step = GroupResizeStep(scBottomLeft, {2, 98}, bounds, {-8, 90}, minimum);
    EXPECT_EQ(step.Bounds, TWinRect::FromBounds(40, 40, 210, 92));
    EXPECT_EQ(step.PressPoint, QPoint(2, 90));

    // Dragged past the minimum: the far edges stay, the size stops at the minimum.
    step = GroupResizeStep(scTopLeft, {2, 3}, bounds, {400, 300}, minimum);
    EXPECT_EQ(step.Bounds, TWinRect::FromBounds(220, 110, 30, 30));
    step = GroupResizeStep(scBottomRight, {197, 98}, bounds, {-100, -100}, minimum);
    EXPECT_EQ(step.Bounds, TWinRect::FromBounds(50, 40, 30, 30));
    // The press point moved with the edge, not with the mouse: the edge follows again as soon
    // as the mouse comes back to it.
    EXPECT_EQ(step.PressPoint, QPoint(27, 28));
    step = GroupResizeStep(scBottomRight, step.PressPoint, step.Bounds, {37, 28}, minimum);
    EXPECT_EQ(step.Bounds, TWinRect::FromBounds(50, 40, 40, 30));

    EXPECT_EQ(MinimumGroupExtent(10), 30);
}

TEST(WindowGeometry, CaptionButtonPaint)
{
    // Caption 10 high on a system caption of 18: a released button 9 wide.
    const TWinRect button{167, 4, 176, 14};
    const TButtonPaint released = CaptionButtonPaint(button, false, 10, 18);
    EXPECT_EQ(released.Fills.front().Rect, (TWinRect{166, 4, 167, 14})); // separator column
    EXPECT_EQ(released.Fills.front().Colour, bcWindowFrame);
    EXPECT_EQ(released.Fills[1].Rect, (TWinRect{167, 4, 176, 13})); // face, bottom row off
    EXPECT_EQ(released.Fills.size(), 6u);
    EXPECT_EQ(released.GlyphArea, (TWinRect{168, 5, 175, 12}));

    const TButtonPaint pressed = CaptionButtonPaint(button, true, 10, 18);
    EXPECT_EQ(pressed.Fills.size(), 4u);
    EXPECT_EQ(pressed.GlyphArea, (TWinRect{169, 6, 176, 13}));

    // A caption above 20 draws a second shadow line and a bevel of 2.
    const TButtonPaint large = CaptionButtonPaint({100, 0, 120, 21}, false, 21, 40);
    EXPECT_EQ(large.Fills.size(), 8u);
    EXPECT_EQ(large.GlyphArea, (TWinRect{101, 1, 118, 18}));
    // A glyph area wider than half the system caption shrinks.
    EXPECT_EQ(CaptionButtonPaint({100, 0, 120, 21}, false, 21, 30).GlyphArea, (TWinRect{103, 3, 116, 16}));
}

TEST(WindowGeometry, ButtonGlyphs)
{
    const TWinRect area{168, 5, 175, 12}; // 7 x 7, centre column 172, three rows
    const std::vector<TWinRect> up = ButtonGlyph(area, gkUpTriangle);
    ASSERT_EQ(up.size(), 3u);
    EXPECT_EQ(up[0], (TWinRect{171, 7, 172, 8}));
    EXPECT_EQ(up[1], (TWinRect{170, 8, 173, 9}));
    EXPECT_EQ(up[2], (TWinRect{169, 9, 174, 10}));

    const std::vector<TWinRect> down = ButtonGlyph(area, gkDownTriangle);
    ASSERT_EQ(down.size(), 3u);
    EXPECT_EQ(down[0], (TWinRect{169, 8, 174, 9}));
    EXPECT_EQ(down[2], (TWinRect{171, 10, 172, 11}));

    const std::vector<TWinRect> restore = ButtonGlyph(area, gkRestore);
    ASSERT_EQ(restore.size(), 6u);
    EXPECT_EQ(restore[0].Top, 4);
    EXPECT_EQ(restore[3].Top, 8);

    const std::vector<TWinRect> cross = ButtonGlyph(area, gkCross);
    ASSERT_EQ(cross.size(), 8u);
    EXPECT_EQ(cross[0], (TWinRect{169, 6, 171, 8}));
    EXPECT_EQ(cross[1], (TWinRect{172, 6, 174, 8}));

    const TSysBoxBar bar = SysBoxBar({4, 4, 13, 13}, 10);
    EXPECT_EQ(bar.Shadow, (TWinRect{7, 8, 12, 11}));
    EXPECT_EQ(bar.Bar, (TWinRect{6, 7, 11, 10}));
    EXPECT_EQ(bar.Inside, (TWinRect{7, 8, 10, 9}));
    EXPECT_TRUE(SysBoxBar({4, 4, 7, 7}, 4).Bar.IsEmpty());
}
