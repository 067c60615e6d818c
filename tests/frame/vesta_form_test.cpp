// The tool-window base: its own system menu, caption buttons, caption press, frame resize,
// docking and floating.
#include "frame_fixture.h"
#include "platform/ini_file.h"
#include "frame/dock_drag.h"
#include "frame/vesta_form.h"
#include "frame/vesta_settings.h"
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A tool window with one key of its own, as the clock window has.
class TTestToolForm : public TVestaForm {
public:
    // Fixes the object name, title and bounds so that the tests can rely on known values, such as
    // the 240 by 110 size that a docked window keeps.
    TTestToolForm(QWidget *Owner, TVestaSettings *Settings) : TVestaForm(Owner, Settings)
    {
        setObjectName(QStringLiteral("_Clock"));
        setWindowTitle(QStringLiteral("Clock"));
        setGeometry(100, 120, 240, 110);
    }
    // Reads ShowTime after the base settings, defaulting to true, so a fresh file yields true and
    // a stored false is seen by the next window created.
    void LoadSettings() override
    {
        TVestaForm::LoadSettings();
        ShowTime = Settings->ReadBool(QStringLiteral("Clock"), QStringLiteral("ShowTime"), true);
    }
    void SaveSettings() override
    {
        TVestaForm::SaveSettings();
        Settings->WriteBool(QStringLiteral("Clock"), QStringLiteral("ShowTime"), ShowTime);
    }
    // Starts false, so the first test can tell that LoadSettings ran: on a fresh file, only the
    // load turns it true.
    bool ShowTime = false;
};

class VestaFormTest : public TFrameTest {
protected:
    void SetUp() override
    {
        TFrameTest::SetUp();
        Settings = std::make_unique<TVestaSettings>(IniName);
        // Create is used rather than a plain new; the first test expects it to have run
        // TTestToolForm's LoadSettings.
        Form = TVestaForm::Create<TTestToolForm>(Main, Settings.get());
        Form->show();
        // The tests send mouse input at caption points, which needs the window exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    void TearDown() override
    {
        // Ends any dock drag a test left active before the form it started on is deleted.
        TDockDrag::Cancel();
        // Form is a QPointer, so if a test already deleted the form, data() is null and the delete
        // does nothing.
        delete Form.data();
        TFrameTest::TearDown();
    }

    // Chooses a system-menu item as the user does: the command arrives posted.
    void Choose(int Id)
    {
        QAction *item = Form->SysMenuItem(Id);
        ASSERT_NE(item, nullptr);
        item->trigger();
        // Processing the posted command here lets the caller's expectations see its effect.
        QCoreApplication::processEvents();
    }

    // A point two pixels into the caption band, centred horizontally; SysBoxPoint is at the same
    // height at the caption's left end, over the system box.
    QPoint CaptionPoint() const { return QPoint(Form->width() / 2, Form->Caption().Top + 2); }
    QPoint SysBoxPoint() const { return QPoint(Form->Caption().Left + 2, Form->Caption().Top + 2); }
    QPoint CentreOf(THitCode Button) const
    {
        return Form->ButtonOf(Button).ToQRect().center();
    }

    std::unique_ptr<TVestaSettings> Settings;
    QPointer<TTestToolForm> Form;
};

}

TEST_F(VestaFormTest, CreateLoadsTheDescendantsSettings)
{
    EXPECT_TRUE(Form->ShowTime);
    // The key is written through a separate TIniFile to the same file; the second window then
    // reads false, so Create reads the file afresh.
    TIniFile(IniName).WriteBool(QStringLiteral("Clock"), QStringLiteral("ShowTime"), false);
    QPointer<TTestToolForm> second = TVestaForm::Create<TTestToolForm>(Main, Settings.get());
    EXPECT_FALSE(second->ShowTime);
    delete second.data();
    // A new window is dockable and not topmost, with the small caption.
    EXPECT_TRUE(Form->CanDock());
    EXPECT_TRUE(Form->IsSysMenuItemChecked(CmdDock));
    EXPECT_FALSE(Form->AlwaysOnTop());
    // The caption is half the system caption height plus one, e.g. 23 / 2 + 1 = 12, and the client
    // area starts below both the frame and the caption.
    EXPECT_EQ(Form->CaptionHeight, SystemCaptionHeight() / 2 + 1);
    EXPECT_EQ(Form->contentsRect().top(), FrameSize + Form->CaptionHeight);
    EXPECT_FALSE(Form->Lock());
    Form->SetLock(true);
    EXPECT_FALSE(Form->Lock());
}

TEST_F(VestaFormTest, AlwaysOnTopChosenTwiceReturnsToNormal)
{
    // Taken first, because switching the stay-on-top flag must leave the window at the same bounds
    // and still visible.
    const QRect bounds = Form->geometry();
    Choose(CmdAlwaysOnTop);
    EXPECT_TRUE(Form->AlwaysOnTop());
    EXPECT_TRUE(Form->IsSysMenuItemChecked(CmdAlwaysOnTop));
    EXPECT_TRUE(Form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->geometry(), bounds);
    Choose(CmdAlwaysOnTop);
    EXPECT_FALSE(Form->AlwaysOnTop());
    EXPECT_FALSE(Form->IsSysMenuItemChecked(CmdAlwaysOnTop));
    EXPECT_FALSE(Form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Form->isVisible());
    // Not topmost and asked for not topmost: only brought to the top, nothing changes.
    Form->SetAlwaysOnTop(false);
    EXPECT_FALSE(Form->AlwaysOnTop());
}

TEST_F(VestaFormTest, CaptionPressDocksOrMovesByTheDockItem)
{
    // With docking allowed, a caption press starts a dock drag at once, and a release without
    // moving ends it.
    QTest::mousePress(Form, Qt::LeftButton, {}, CaptionPoint());
    ASSERT_TRUE(TDockDrag::Active());
    QTest::mouseRelease(Form, Qt::LeftButton, {}, CaptionPoint());
    EXPECT_FALSE(TDockDrag::Active());

    // Once Dock is chosen the window can no longer dock, so the same press moves it instead: a
    // 25,15 drag shifts pos() by exactly 25,15.
    Choose(CmdDock);
    EXPECT_FALSE(Form->CanDock());
    EXPECT_FALSE(Form->IsSysMenuItemChecked(CmdDock));
    const QPoint start = Form->pos();
    QTest::mousePress(Form, Qt::LeftButton, {}, CaptionPoint());
    EXPECT_FALSE(TDockDrag::Active());
    QTest::mouseMove(Form, CaptionPoint() + QPoint(25, 15));
    QTest::mouseRelease(Form, Qt::LeftButton, {}, CaptionPoint() + QPoint(25, 15));
    EXPECT_EQ(Form->pos(), start + QPoint(25, 15));
    Choose(CmdDock);
    EXPECT_TRUE(Form->CanDock());
}

TEST_F(VestaFormTest, DoubleClickOnTheCaptionMaximisesInsteadOfDragging)
{
    Form->move(Main->geometry().bottomRight() + QPoint(10, 10)); // away from the dock site
    // Qt delivers the second press before the double click.
    QTest::mousePress(Form, Qt::LeftButton, {}, CaptionPoint());
    QTest::mouseRelease(Form, Qt::LeftButton, {}, CaptionPoint());
    // The second press still starts a drag; the double click that follows cancels it and
    // maximises, and a later double click restores.
    QTest::mousePress(Form, Qt::LeftButton, {}, CaptionPoint());
    ASSERT_TRUE(TDockDrag::Active());
    QTest::mouseDClick(Form, Qt::LeftButton, {}, CaptionPoint());
    EXPECT_FALSE(TDockDrag::Active());
    EXPECT_TRUE(Form->isMaximized());
    QTest::mouseRelease(Form, Qt::LeftButton, {}, CaptionPoint());
    QTest::mouseDClick(Form, Qt::LeftButton, {}, CaptionPoint());
    EXPECT_FALSE(Form->isMaximized());
}

TEST_F(VestaFormTest, DockDragIntoTheSiteAndOutAgain)
{
    QTest::mousePress(Form, Qt::LeftButton, {}, CaptionPoint());
    // The viewport point 150,100 of the site, mapped into form coordinates, so that the release
    // lands over DockSite1.
    const QPoint overSite = Form->mapFromGlobal(Main->DockSite1->viewport()->mapToGlobal(QPoint(150, 100)));
    QTest::mouseMove(Form, overSite);
    ASSERT_TRUE(TDockDrag::Current() && TDockDrag::Current()->Started());
    QTest::mouseRelease(Form, Qt::LeftButton, {}, overSite);
    EXPECT_EQ(TVestaDockSite::Of(Form), Main->DockSite1);
    EXPECT_FALSE(Form->isWindow());
    EXPECT_TRUE(Form->isVisible());
    // Docked, the window keeps its floating size of 240 by 110.
    EXPECT_EQ(Form->size(), QSize(240, 110));

    // Docked, the caption press drags after 5 pixels only.
    const QPoint docked = Form->pos();
    QTest::mousePress(Form, Qt::LeftButton, {}, CaptionPoint());
    ASSERT_TRUE(TDockDrag::Active());
    // A 4-pixel move stays under the threshold, so the drag is armed but not started.
    QTest::mouseMove(Form, CaptionPoint() + QPoint(4, 0));
    EXPECT_FALSE(TDockDrag::Current()->Started());
    const QPoint outside = Form->mapFromGlobal(Main->geometry().bottomRight() + QPoint(30, 30));
    QTest::mouseMove(Form, outside);
    EXPECT_TRUE(TDockDrag::Current()->Started());
    // Computed before the release: the form's global origin plus the mouse's travel from the
    // caption point, which is where the floated window's top-left must land.
    const QPoint expected = Form->mapToGlobal(QPoint(0, 0)) + (outside - CaptionPoint());
    QTest::mouseRelease(Form, Qt::LeftButton, {}, outside);
    EXPECT_TRUE(Form->isWindow());
    EXPECT_TRUE(Form->isVisible());
    // Floated again, the form is a frameless top-level window whose parent is Main.
    EXPECT_EQ(Form->parentWidget(), Main);
    EXPECT_TRUE(Form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Form->pos(), expected);
    EXPECT_NE(Form->pos(), docked);
}

TEST_F(VestaFormTest, SystemBoxOpensTheMenuEveryOtherClickUnlessTheMouseLeftIt)
{
    QMenu *menu = Form->SystemMenu();
    QTest::mousePress(Form, Qt::LeftButton, {}, SysBoxPoint());
    EXPECT_TRUE(Form->SysMenuOpen);
    EXPECT_TRUE(menu->isVisible());
    // While the menu is open the system box is drawn inverted, and hiding the menu restores it.
    EXPECT_TRUE(Form->SysBoxInverted());
    menu->hide();
    EXPECT_FALSE(Form->SysBoxInverted());

    // The next click there only clears the flag; the one after opens the menu again.
    QTest::mousePress(Form, Qt::LeftButton, {}, SysBoxPoint());
    EXPECT_FALSE(Form->SysMenuOpen);
    EXPECT_FALSE(menu->isVisible());
    QTest::mousePress(Form, Qt::LeftButton, {}, SysBoxPoint());
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // Leaving the system box in between clears the flag.
    Hover(Form, CaptionPoint());
    EXPECT_FALSE(Form->SysMenuOpen);
    QTest::mousePress(Form, Qt::LeftButton, {}, SysBoxPoint());
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(VestaFormTest, SystemMenuItemsFollowTheWindowState)
{
    // Called before each group of checks, so the items reflect the state that was just set.
    Form->UpdateSysMenuItems();
    EXPECT_TRUE(Form->SysMenuItem(SC_MOVE)->isEnabled());
    EXPECT_TRUE(Form->SysMenuItem(SC_SIZE)->isEnabled());
    EXPECT_FALSE(Form->SysMenuItem(SC_RESTORE)->isEnabled());
    EXPECT_TRUE(Form->SysMenuItem(SC_MINIMIZE)->isEnabled());
    EXPECT_TRUE(Form->SysMenuItem(CmdDock)->isEnabled());

    Form->SysCommand(SC_MAXIMIZE);
    ASSERT_TRUE(Form->isMaximized());
    Form->UpdateSysMenuItems();
    EXPECT_FALSE(Form->SysMenuItem(SC_MOVE)->isEnabled());
    EXPECT_FALSE(Form->SysMenuItem(SC_SIZE)->isEnabled());
    EXPECT_TRUE(Form->SysMenuItem(SC_RESTORE)->isEnabled());
    Form->SysCommand(SC_RESTORE);
    EXPECT_FALSE(Form->isMaximized());

    // With only the system-menu icon and no sizing, Minimize, Maximize and Size are disabled, Move
    // stays enabled, and the minimise button has an empty rectangle.
    Form->SetBorderIcons(biSystemMenu);
    Form->SetSizeable(false);
    Form->UpdateSysMenuItems();
    EXPECT_FALSE(Form->SysMenuItem(SC_MINIMIZE)->isEnabled());
    EXPECT_FALSE(Form->SysMenuItem(SC_MAXIMIZE)->isEnabled());
    EXPECT_FALSE(Form->SysMenuItem(SC_SIZE)->isEnabled());
    EXPECT_TRUE(Form->SysMenuItem(SC_MOVE)->isEnabled());
    EXPECT_TRUE(Form->ButtonOf(htMinButton).IsEmpty());
}

TEST_F(VestaFormTest, CaptionButtonsActOnlyWhenReleasedOverThemselves)
{
    // A press on Close tracks it; moving off shows it released, and a release elsewhere drops the
    // tracking without closing.
    QTest::mousePress(Form, Qt::LeftButton, {}, CentreOf(htClose));
    EXPECT_EQ(Form->TrackedButton(), htClose);
    EXPECT_TRUE(Form->TrackedButtonPressed());
    QTest::mouseMove(Form, CaptionPoint());
    EXPECT_FALSE(Form->TrackedButtonPressed());
    QTest::mouseRelease(Form, Qt::LeftButton, {}, CaptionPoint());
    EXPECT_EQ(Form->TrackedButton(), htNowhere);
    EXPECT_TRUE(Form->isVisible());

    QTest::mouseClick(Form, Qt::LeftButton, {}, CentreOf(htMaxButton));
    EXPECT_TRUE(Form->isMaximized());
    QTest::mouseClick(Form, Qt::LeftButton, {}, CentreOf(htMaxButton));
    EXPECT_FALSE(Form->isMaximized());

    QTest::mousePress(Form, Qt::LeftButton, {}, CentreOf(htClose));
    QTest::mouseMove(Form, CaptionPoint());
    // Moving back over Close shows it pressed again, so the release there closes the window.
    QTest::mouseMove(Form, CentreOf(htClose));
    EXPECT_TRUE(Form->TrackedButtonPressed());
    QTest::mouseRelease(Form, Qt::LeftButton, {}, CentreOf(htClose));
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(VestaFormTest, FrameEdgesResizeDownToTheMinimum)
{
    const QRect start = Form->geometry();
    // One pixel inside the left frame, halfway down, where the cursor becomes the horizontal
    // resize shape.
    const QPoint left(1, start.height() / 2);
    Hover(Form, left);
    EXPECT_EQ(Form->cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(Form, Qt::LeftButton, {}, left);
    QTest::mouseMove(Form, left + QPoint(-30, 0));
    // Dragging the left edge 30 pixels left grows the window leftward and keeps the right edge.
    EXPECT_EQ(Form->geometry(), start.adjusted(-30, 0, 0, 0));
    QTest::mouseMove(Form, left + QPoint(1000, 0));
    const QSize minimum = MinTrackSize(Form->Style(), Form->CaptionHeight, true);
    // A 1000-pixel drag right hits the minimum track size: the right edge stays at start.right()
    // and the left becomes start.right() + 1 - minimum width; e.g. a start of 100..339 with a
    // minimum of 112 gives x 228.
    EXPECT_EQ(Form->geometry(), QRect(start.right() + 1 - minimum.width(), start.top(), minimum.width(), start.height()));
    QTest::mouseRelease(Form, Qt::LeftButton, {}, left + QPoint(1000, 0));
}
