// Dock groups and their floating hosts: corner resize, edge drags, docking and floating,
// visibility, captions and always-on-top between group and host.
#include "frame_fixture.h"
#include "frame/dock_drag.h"
#include "frame/dock_group.h"
#include "frame/dock_host.h"
#include <QAction>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a fresh group form whose group is floated into its own hidden host. Drag state in
// TDockDrag is static, so TearDown cancels any drag left running, as when an ASSERT ends a test
// between press and release, before the group is destroyed.
class DockGroupTest : public TFrameTest {
protected:
    void SetUp() override
    {
        TFrameTest::SetUp();
        Form = std::make_unique<TVestaGroupForm>();
        // Set before FloatGroup, which is when the host is made: the first test expects the host
        // at these bounds with this title.
        Form->setWindowTitle(QStringLiteral("Keyer status"));
        Form->setGeometry(300, 200, 260, 150);
        Group = Form->Group();
        Group->IniSection = QStringLiteral("KeyerStatus");
        Form->FloatGroup();
    }
    void TearDown() override
    {
        TDockDrag::Cancel();
        Form.reset();
        TFrameTest::TearDown();
    }

    // Docked into the main window's site at Bounds, shown, with an edge band of 10.
    void DockAt(const QRect &Bounds)
    {
        Group->ManualDock(Main->DockSite1, Bounds);
        Group->show();
        // Widened after docking from the floating band of 5; FlushDeletes then runs the
        // deleteLater of the released host.
        Group->EdgeSize = 10;
        FlushDeletes();
    }

    std::unique_ptr<TVestaGroupForm> Form;
    TVestaDockGroup *Group = nullptr;
};

}

TEST_F(DockGroupTest, FloatingAtTheFormBoundsHiddenUntilShown)
{
    TVestaDockForm *host = Group->Host();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(Group->Floating());
    EXPECT_EQ(host->geometry(), QRect(300, 200, 260, 150));
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Keyer status"));
    EXPECT_TRUE(Group->isHidden());
    EXPECT_TRUE(host->isHidden());
    EXPECT_EQ(Group->EdgeSize, 5);
    // Floating hosts start with DockClient on, which lets their caption drag the group back to a
    // site.
    EXPECT_TRUE(host->DockClient());
    EXPECT_TRUE(host->IsSysMenuItemChecked(CmdDock));

    // Showing the group shows its host; hiding the host hides the group.
    Group->show();
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(Group->geometry(), host->contentsRect());
    host->hide();
    EXPECT_TRUE(Group->isHidden());
}

TEST_F(DockGroupTest, CornerResizeOfADockedGroup)
{
    DockAt(QRect(50, 40, 200, 100));
    ASSERT_EQ(Group->DockSite(), Main->DockSite1);

    // (2, 3) is inside the band of both the left and the top edge, so it picks a corner rather
    // than an edge drag.
    Hover(Group, QPoint(2, 3));
    EXPECT_EQ(Group->EdgeCursor(), ecSizeNWSE);
    QTest::mousePress(Group, Qt::LeftButton, {}, QPoint(2, 3));
    EXPECT_EQ(Group->SizingCorner, scTopLeft);
    // Top-left sizing moves the origin with the cursor: the move is (5, 2), so left 50 becomes 55,
    // top 40 becomes 42, width 200 becomes 195 and height 100 becomes 98. The press point stays
    // (2, 3) because the group moved under the cursor, and UndockSize follows the new size.
    QTest::mouseMove(Group, QPoint(7, 5));
    EXPECT_EQ(Group->geometry(), QRect(55, 42, 195, 98));
    EXPECT_EQ(Group->PressPoint, QPoint(2, 3));
    EXPECT_EQ(Group->UndockSize, QSize(195, 98));
    QTest::mouseRelease(Group, Qt::LeftButton, {}, QPoint(2, 3));
    EXPECT_EQ(Group->SizingCorner, scNone);
    EXPECT_EQ(Group->EdgeCursor(), ecDefault);

    Group->setGeometry(50, 40, 200, 100);
    Hover(Group, QPoint(197, 98));
    EXPECT_EQ(Group->EdgeCursor(), ecSizeNWSE);
    QTest::mousePress(Group, Qt::LeftButton, {}, QPoint(197, 98));
    EXPECT_EQ(Group->SizingCorner, scBottomRight);
    // Bottom-right sizing keeps the origin and grows by the move (4, 2) to 204 × 102; the press
    // point follows the cursor, since the group's origin did not move.
    QTest::mouseMove(Group, QPoint(201, 100));
    EXPECT_EQ(Group->geometry(), QRect(50, 40, 204, 102));
    EXPECT_EQ(Group->PressPoint, QPoint(201, 100));
    // Pulled far inside, the group stops at its minimum size.
    QTest::mouseMove(Group, QPoint(-300, -300));
    // Only the size is clamped; the origin stays at (50, 40).
    EXPECT_EQ(Group->geometry(), QRect(50, 40, 30, 30));
    QTest::mouseRelease(Group, Qt::LeftButton, {}, QPoint(-300, -300));
}

TEST_F(DockGroupTest, EdgeDragFloatsTheGroupIntoANewHost)
{
    DockAt(QRect(50, 40, 200, 100));
    const QPoint groupOnScreen = Group->mapToGlobal(QPoint(0, 0));

    // Mid top edge, clear of both corners, gives the drag cursor.
    Hover(Group, QPoint(100, 2));
    EXPECT_EQ(Group->EdgeCursor(), ecDrag);
    QTest::mousePress(Group, Qt::LeftButton, {}, QPoint(100, 2));
    ASSERT_TRUE(TDockDrag::Active());
    EXPECT_FALSE(TDockDrag::Current()->Started());
    EXPECT_EQ(Group->UndockSize, QSize(200, 100));
    // One pixel of movement starts it.
    QTest::mouseMove(Group, QPoint(100, 3));
    ASSERT_TRUE(TDockDrag::Current()->Started());
    EXPECT_EQ(TDockDrag::Current()->Target(), Main->DockSite1);

    // Dropped outside the main window: a new host sized for the undocked size.
    const QPoint drop = Main->geometry().bottomRight() + QPoint(40, 40) - Group->mapToGlobal(QPoint(0, 0));
    QTest::mouseMove(Group, drop);
    EXPECT_EQ(TDockDrag::Current()->Target(), nullptr);
    QTest::mouseRelease(Group, Qt::LeftButton, {}, drop);
    EXPECT_FALSE(TDockDrag::Active());

    TVestaDockForm *host = Group->Host();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->isVisible());
    // The group keeps its offset from the cursor: the host's origin is the group's old screen
    // origin moved by the cursor's travel, drop minus the press point (100, 2).
    EXPECT_EQ(host->pos(), groupOnScreen + (drop - QPoint(100, 2)));
    // HostSizeFor turns the group's client size into the host's outer size, so the group itself
    // keeps exactly 200 × 100.
    EXPECT_EQ(host->size(), TVestaDockForm::HostSizeFor(QSize(200, 100)));
    EXPECT_EQ(Group->size(), QSize(200, 100));
    // The drag cursor went with the float: a press inside the group starts nothing.
    EXPECT_EQ(Group->EdgeCursor(), ecDefault);
    QTest::mousePress(Group, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_FALSE(TDockDrag::Active());
    QTest::mouseRelease(Group, Qt::LeftButton, {}, QPoint(100, 50));
    // Floating groups are not tracked over their edges.
    Hover(Group, QPoint(100, 2));
    EXPECT_EQ(Group->EdgeCursor(), ecDefault);
}

TEST_F(DockGroupTest, DropOnTheSiteMovesTheDockedGroup)
{
    DockAt(QRect(50, 40, 200, 100));
    // (2, 50) is on the left edge away from the corners, so the press starts a drag.
    Hover(Group, QPoint(2, 50));
    QTest::mousePress(Group, Qt::LeftButton, {}, QPoint(2, 50));
    QTest::mouseMove(Group, QPoint(32, 70));
    // Released still over the site, the group stays docked and moves by the cursor's travel (30,
    // 20): from (50, 40) to (80, 60), size unchanged.
    QTest::mouseRelease(Group, Qt::LeftButton, {}, QPoint(32, 70));
    EXPECT_EQ(Group->DockSite(), Main->DockSite1);
    EXPECT_EQ(Group->geometry(), QRect(80, 60, 200, 100));
}

TEST_F(DockGroupTest, LockedGroupNeitherDragsNorResizes)
{
    DockAt(QRect(50, 40, 200, 100));
    Group->Locked = true;
    Hover(Group, QPoint(100, 2));
    EXPECT_EQ(Group->EdgeCursor(), ecDefault);
    QTest::mousePress(Group, Qt::LeftButton, {}, QPoint(100, 2));
    EXPECT_FALSE(TDockDrag::Active());
    QTest::mouseRelease(Group, Qt::LeftButton, {}, QPoint(100, 2));
    QTest::mousePress(Group, Qt::LeftButton, {}, QPoint(2, 3));
    EXPECT_EQ(Group->SizingCorner, scNone);
    QTest::mouseMove(Group, QPoint(20, 20));
    EXPECT_EQ(Group->geometry(), QRect(50, 40, 200, 100));
    QTest::mouseRelease(Group, Qt::LeftButton, {}, QPoint(20, 20));
}

TEST_F(DockGroupTest, DockingReleasesTheHostAndFloatingMakesANewOne)
{
    // The QPointer turns null once the first host is deleted, which shows that docking released
    // it.
    QPointer<TVestaDockForm> first = Group->Host();
    Group->show();
    Group->ManualDock(Main->DockSite1, QRect(10, 10, 150, 80));
    FlushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(Group->Floating());
    EXPECT_EQ(Group->DockSite(), Main->DockSite1);
    EXPECT_TRUE(Group->isVisible());

    Group->ManualFloat(QRect(400, 300, 220, 140));
    TVestaDockForm *second = Group->Host();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->geometry(), QRect(400, 300, 220, 140));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(Group->DockSite(), nullptr);
    // Floating again moves the same host.
    Group->ManualFloat(QRect(410, 310, 1, 1));
    EXPECT_EQ(Group->Host(), second);
    EXPECT_EQ(second->geometry(), QRect(410, 310, 220, 140));
}

TEST_F(DockGroupTest, AHostTakesOnlyOneGroup)
{
    TVestaGroupForm other;
    other.setWindowTitle(QStringLiteral("Other"));
    TVestaDockForm *host = Group->Host();
    // The host already holds this group, so it refuses a second one at both the site-info check
    // and the add; the other group keeps its own form as parent.
    EXPECT_FALSE(host->GetSiteInfo(other.Group()));
    EXPECT_FALSE(host->AddDockClient(other.Group()));
    EXPECT_EQ(host->DockClientCount(), 1);
    EXPECT_EQ(other.Group()->parentWidget(), &other);
}

TEST_F(DockGroupTest, ClosingTheHostHidesTheGroupAndUnchecksItsMenuItem)
{
    QAction item(QStringLiteral("CW/Voice keyer status"));
    item.setCheckable(true);
    Group->MenuItem = &item;
    Group->show();
    EXPECT_TRUE(item.isChecked());
    TVestaDockForm *host = Group->Host();
    // SC_CLOSE on the host hides it with its group instead of destroying it, and unchecks the
    // group's menu item.
    host->SysCommand(SC_CLOSE);
    EXPECT_TRUE(host->isHidden());
    EXPECT_TRUE(Group->isHidden());
    EXPECT_FALSE(item.isChecked());
    // The host stays for the next show; the form is untouched.
    FlushDeletes();
    EXPECT_EQ(Group->Host(), host);
    EXPECT_TRUE(Form);
    Group->show();
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(item.isChecked());
    Group->OnClose();
    EXPECT_FALSE(item.isChecked());
}

TEST_F(DockGroupTest, FreeOnDocksiteCloseClosesTheOwnerForm)
{
    QPointer<TVestaGroupForm> owner = new TVestaGroupForm;
    owner->setAttribute(Qt::WA_DeleteOnClose);
    owner->setGeometry(100, 100, 200, 100);
    owner->FloatGroup();
    owner->Group()->FreeOnDocksiteClose = true;
    owner->Group()->show();
    QPointer<TVestaDockForm> host = owner->Group()->Host();
    host->SysCommand(SC_CLOSE);
    // Two flushes, so that a deleteLater posted while the first ran is carried out before the
    // pointers are checked.
    FlushDeletes();
    FlushDeletes();
    EXPECT_TRUE(owner.isNull());
    EXPECT_TRUE(host.isNull());
}

TEST_F(DockGroupTest, HostCaptionIsTheFirstLineOfTheGroupCaption)
{
    // Both CR LF and a bare LF end the first line; a caption without a line break passes whole.
    Group->SetCaption(QStringLiteral("Log\r\nPlease start new contest"));
    EXPECT_EQ(Group->Host()->windowTitle(), QStringLiteral("Log"));
    Group->SetCaption(QStringLiteral("Partial\nsecond"));
    EXPECT_EQ(Group->Host()->windowTitle(), QStringLiteral("Partial"));
    EXPECT_EQ(FirstCaptionLine(QStringLiteral("one line")), QStringLiteral("one line"));
}

TEST_F(DockGroupTest, AlwaysOnTopPassesBetweenGroupAndHost)
{
    Group->show();
    TVestaDockForm *host = Group->Host();
    const QRect bounds = host->geometry();

    // Setting the flag on the group reaches the host's window flags and system menu. Changing Qt
    // window flags hides a window, so the checks that the host is still visible and keeps its
    // bounds matter here.
    Group->SetAlwaysOnTop(true);
    EXPECT_TRUE(host->AlwaysOnTop());
    EXPECT_TRUE(host->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(host->IsSysMenuItemChecked(CmdAlwaysOnTop));
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(Group->isVisible());
    EXPECT_EQ(host->geometry(), bounds);

    // From the host's system menu back to the group.
    host->SysCommand(CmdAlwaysOnTop);
    EXPECT_FALSE(host->AlwaysOnTop());
    EXPECT_FALSE(Group->AlwaysOnTop());
    EXPECT_FALSE(host->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(host->IsSysMenuItemChecked(CmdAlwaysOnTop));
    EXPECT_TRUE(host->isVisible());

    // A topmost group docked and floated again gets a topmost host.
    Group->SetAlwaysOnTop(true);
    // The group keeps the flag while docked, with no host to carry it, and the next host made by
    // ManualFloat takes it up.
    Group->ManualDock(Main->DockSite1, QRect(0, 0, 100, 100));
    EXPECT_TRUE(Group->AlwaysOnTop());
    Group->ManualFloat(QRect(300, 300, 200, 150));
    EXPECT_TRUE(Group->Host()->AlwaysOnTop());
    EXPECT_TRUE(Group->Host()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(DockGroupTest, HostDockItemAndCaptionDrag)
{
    Group->show();
    TVestaDockForm *host = Group->Host();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    const QPoint caption(60, host->Caption().Top + 3);

    // "Dock" unchecked: the caption only moves the host.
    host->SysCommand(CmdDock);
    EXPECT_FALSE(host->DockClient());
    EXPECT_FALSE(host->IsSysMenuItemChecked(CmdDock));
    const QPoint start = host->pos();
    QTest::mousePress(host, Qt::LeftButton, {}, caption);
    EXPECT_FALSE(TDockDrag::Active());
    QTest::mouseMove(host, caption + QPoint(15, 10));
    QTest::mouseRelease(host, Qt::LeftButton, {}, caption + QPoint(15, 10));
    EXPECT_EQ(host->pos(), start + QPoint(15, 10));

    // "Dock" checked: the caption drags the group, and a drop on the site docks it.
    host->SysCommand(CmdDock);
    EXPECT_TRUE(host->DockClient());
    QPointer<TVestaDockForm> released = host;
    QTest::mousePress(host, Qt::LeftButton, {}, caption);
    ASSERT_TRUE(TDockDrag::Active());
    // The target is taken from the site's viewport in screen terms and brought back to host
    // coordinates, because the QTest moves go to the host.
    const QPoint overSite = host->mapFromGlobal(Main->DockSite1->viewport()->mapToGlobal(QPoint(100, 80)));
    QTest::mouseMove(host, overSite);
    EXPECT_EQ(TDockDrag::Current()->Target(), Main->DockSite1);
    QTest::mouseRelease(host, Qt::LeftButton, {}, overSite);
    FlushDeletes();
    EXPECT_TRUE(released.isNull());
    EXPECT_EQ(Group->DockSite(), Main->DockSite1);
    // The docked group lands where the host's top-left would be after the drag: the host's
    // position after the earlier move plus the cursor travel since the press, in the site canvas's
    // coordinates. So the host's outer corner, not its client area, sets the group's position.
    const QPoint expected = Main->DockSite1->Canvas()->mapFromGlobal(start + QPoint(15, 10) + (overSite - caption));
    EXPECT_EQ(Group->pos(), expected);
    EXPECT_TRUE(Group->isVisible());
}

TEST_F(DockGroupTest, ResizingTheHostByItsFrame)
{
    Group->show();
    TVestaDockForm *host = Group->Host();
    const QRect start = host->geometry();
    const QPoint edge(start.width() - 2, start.height() / 2);
    Hover(host, edge);
    EXPECT_EQ(host->cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(host, Qt::LeftButton, {}, edge);
    QTest::mouseMove(host, edge + QPoint(40, 0));
    QTest::mouseRelease(host, Qt::LeftButton, {}, edge + QPoint(40, 0));
    // Only the right edge moves by the 40-pixel drag; the group widens with the host's client
    // area.
    EXPECT_EQ(host->geometry(), start.adjusted(0, 0, 40, 0));
    EXPECT_EQ(Group->width(), host->contentsRect().width());
}
