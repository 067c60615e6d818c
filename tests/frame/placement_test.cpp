// Placement persistence: dock groups, plain forms, the DX cluster window and the log grid's
// column layout, through a real INI file.
#include "frame_fixture.h"
#include "platform/ini_file.h"
#include "frame/dock_group.h"
#include "frame/dock_host.h"
#include "frame/placement.h"
#include <QAction>
#include <QHeaderView>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>

namespace {

class PlacementTest : public TFrameTest {
protected:
    void SetUp() override
    {
        TFrameTest::SetUp();
        Ini = std::make_unique<TIniFile>(IniName);
        // Without setCheckable, QAction::setChecked has no effect, and every isChecked expectation
        // in these tests would read false.
        Item.setCheckable(true);
    }
    void TearDown() override
    {
        // The form is released first, while the INI object and the base fixture's windows, which
        // its group may be docked into, still exist.
        Form.reset();
        Ini.reset();
        TFrameTest::TearDown();
    }

    // The creation protocol of a group form: caption, float at the designed bounds, load.
    TVestaDockGroup *CreateGroupForm(const QString &Section = QStringLiteral("ShortStatistics"))
    {
        // Replacing Form destroys any form made by an earlier call in the same test, so a group
        // pointer returned earlier can no longer be used; GroupRoundTrips relies on this to play
        // the next run.
        Form = std::make_unique<TVestaGroupForm>();
        Form->setWindowTitle(QStringLiteral("Short statistics"));
        // These designed bounds, 200,150,300,180, are what a fresh file leaves on the floating
        // host, and the 300 by 180 size stays when only a position is stored.
        Form->setGeometry(200, 150, 300, 180);
        // The section is set before floating and loading, because the tests write their keys under
        // the name given here.
        Form->Group()->IniSection = Section;
        Form->FloatGroup();
        LoadDockGroup(*Ini, Form->Group(), &Item);
        FlushDeletes();
        return Form->Group();
    }

    void Write(const QString &Section, const QString &Key, const QString &Value)
    {
        Ini->WriteString(Section, Key, Value);
    }

    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TVestaGroupForm> Form;
    // Plays the menu item that shows the group; LoadDockGroup and SaveDockGroup both take it, and
    // the tests expect its check to follow the group's visibility.
    QAction Item{QStringLiteral("Short statistics")};
};

}

TEST_F(PlacementTest, FreshFileLeavesTheGroupFloatingHiddenAtItsDesignedBounds)
{
    // An empty file: besides floating hidden at the designed bounds, the group keeps the default
    // edge size 10 and its host is dockable.
    TVestaDockGroup *group = CreateGroupForm();
    ASSERT_TRUE(group->Floating());
    EXPECT_EQ(group->Host()->geometry(), QRect(200, 150, 300, 180));
    EXPECT_TRUE(group->isHidden());
    EXPECT_TRUE(group->Host()->isHidden());
    EXPECT_FALSE(Item.isChecked());
    EXPECT_EQ(group->EdgeSize, 10);
    EXPECT_TRUE(group->Host()->DockClient());
    EXPECT_EQ(group->MenuItem, &Item);

    // Every group's item follows its host: closing the host unchecks it.
    group->show();
    EXPECT_TRUE(Item.isChecked());
    group->Host()->SysCommand(SC_CLOSE);
    EXPECT_TRUE(group->isHidden());
    EXPECT_FALSE(Item.isChecked());
}

TEST_F(PlacementTest, GroupStoredDockedWithoutAParentGoesIntoDockSite1)
{
    // Floating 0 with no FormParent key: the group docks into DockSite1 and takes 20,30,250,120 as
    // its docked geometry; EdgeSize 7 comes from GeneralOptions, not from the group's own section.
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("Floating"), QStringLiteral("0"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("FormLeft"), QStringLiteral("20"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("FormTop"), QStringLiteral("30"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("FormWidth"), QStringLiteral("250"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("FormHeight"), QStringLiteral("120"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("Visible"), QStringLiteral("1"));
    Write(QStringLiteral("GeneralOptions"), QStringLiteral("EdgeSize"), QStringLiteral("7"));
    TVestaDockGroup *group = CreateGroupForm();
    EXPECT_EQ(group->DockSite(), Main->DockSite1);
    EXPECT_EQ(group->geometry(), QRect(20, 30, 250, 120));
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(Item.isChecked());
    EXPECT_EQ(group->EdgeSize, 7);
}

TEST_F(PlacementTest, FloatingGroupIsClampedToTheDesktop)
{
    // Both coordinates are out of range: x -20 is pulled to 0, and y 5000 to the desktop height
    // minus the designed height 180, so the whole host fits; e.g. on a 1080-row desktop y becomes
    // 900.
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("FormLeft"), QStringLiteral("-20"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("FormTop"), QStringLiteral("5000"));
    TVestaDockGroup *group = CreateGroupForm();
    EXPECT_EQ(group->Host()->pos(), QPoint(0, DesktopSize().height() - 180));
}

TEST_F(PlacementTest, SavingWritesOnlyTheKeysOfTheState)
{
    TVestaDockGroup *group = CreateGroupForm();
    group->show();
    // These docked bounds are what FormLeft and FormHeight must read back below, as 5 and 110.
    group->ManualDock(Main->DockSite1, QRect(5, 6, 210, 110));
    FlushDeletes();
    SaveDockGroup(*Ini, group, &Item);
    const QString section = QStringLiteral("ShortStatistics");
    // In docked state the site's name goes into FormParent and no Dockable key is written.
    EXPECT_EQ(Ini->ReadString(section, QStringLiteral("Floating"), QString()), QStringLiteral("0"));
    EXPECT_EQ(Ini->ReadString(section, QStringLiteral("FormParent"), QString()), QStringLiteral("DockSite1"));
    EXPECT_FALSE(Ini->ValueExists(section, QStringLiteral("Dockable")));
    EXPECT_EQ(Ini->ReadInteger(section, QStringLiteral("FormLeft"), 0), 5);
    EXPECT_EQ(Ini->ReadInteger(section, QStringLiteral("FormHeight"), 0), 110);
    EXPECT_EQ(Ini->ReadString(section, QStringLiteral("Visible"), QString()), QStringLiteral("1"));
    EXPECT_EQ(Ini->ReadString(section, QStringLiteral("AlwaysOnTop"), QString()), QStringLiteral("0"));

    // Floating: Dockable from the host, and the docked parent stays in the file unread.
    group->ManualFloat(QRect(400, 300, 250, 150));
    // Dockability is turned off and the item unchecked before the second save, so Dockable and
    // Visible must be taken from the host and the item at save time.
    group->Host()->SetDockClient(false);
    Item.setChecked(false);
    SaveDockGroup(*Ini, group, &Item);
    EXPECT_EQ(Ini->ReadString(section, QStringLiteral("Floating"), QString()), QStringLiteral("1"));
    EXPECT_EQ(Ini->ReadString(section, QStringLiteral("Dockable"), QString()), QStringLiteral("0"));
    EXPECT_EQ(Ini->ReadString(section, QStringLiteral("FormParent"), QString()), QStringLiteral("DockSite1"));
    EXPECT_EQ(Ini->ReadInteger(section, QStringLiteral("FormLeft"), 0), 400);
    EXPECT_EQ(Ini->ReadInteger(section, QStringLiteral("FormWidth"), 0), 250);
    EXPECT_EQ(Ini->ReadString(section, QStringLiteral("Visible"), QString()), QStringLiteral("0"));
}

TEST_F(PlacementTest, GroupRoundTrips)
{
    struct TCase {
        const char *Name;
        bool Docked;
        bool Visible;
        bool Dockable;
        bool AlwaysOnTop;
        QRect Bounds; // of the group when docked, of its host when floating
    };
    const TCase cases[] = {
        {"floating", false, true, true, false, QRect(300, 250, 280, 160)},
        {"floating, not dockable, on top", false, true, false, true, QRect(10, 20, 200, 100)},
        {"hidden", false, false, true, false, QRect(50, 60, 240, 130)},
        {"docked", true, true, true, false, QRect(12, 14, 220, 90)},
        {"docked hidden", true, false, true, true, QRect(0, 0, 150, 70)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Erasing the section keeps keys from the previous case, such as FormParent or Dockable,
        // from reaching this case's load.
        Ini->EraseSection(QStringLiteral("ShortStatistics"));
        TVestaDockGroup *group = CreateGroupForm();
        group->setVisible(c.Visible);
        if (c.Docked) {
            group->ManualDock(Main->DockSite1, c.Bounds);
        } else {
            group->Host()->setGeometry(c.Bounds);
            // Dockable is set only on a floating host, so docked cases skip it here and skip its
            // check below.
            group->Host()->SetDockClient(c.Dockable);
        }
        group->SetAlwaysOnTop(c.AlwaysOnTop);
        SaveDockGroup(*Ini, group, &Item);

        // The next run.
        Item.setChecked(!c.Visible);
        TVestaDockGroup *again = CreateGroupForm();
        EXPECT_EQ(again->Floating(), !c.Docked);
        EXPECT_EQ(again->DockSite() != nullptr, c.Docked);
        // Docked bounds are compared on the group and floating ones on its host, matching what
        // each case set.
        EXPECT_EQ(c.Docked ? again->geometry() : again->Host()->geometry(), c.Bounds);
        EXPECT_EQ(!again->isHidden(), c.Visible);
        EXPECT_EQ(Item.isChecked(), c.Visible);
        if (!c.Docked) {
            EXPECT_EQ(again->Host()->DockClient(), c.Dockable);
        }
        // Loading the group starts it not on top; the show stage restores the stored value.
        EXPECT_FALSE(again->AlwaysOnTop());
        LoadDockGroupAlwaysOnTop(*Ini, again);
        EXPECT_EQ(again->AlwaysOnTop(), c.AlwaysOnTop);
    }
}

TEST_F(PlacementTest, UnknownDockSiteLeavesTheGroupFloatingAtItsBounds)
{
    // DockSite2 names no site of the main window, so the group stays floating; only left and top
    // are stored, so the designed size is kept: 40,50,300,180.
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("Floating"), QStringLiteral("0"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("FormParent"), QStringLiteral("DockSite2"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("FormLeft"), QStringLiteral("40"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("FormTop"), QStringLiteral("50"));
    Write(QStringLiteral("ShortStatistics"), QStringLiteral("Visible"), QStringLiteral("1"));
    TVestaDockGroup *group = CreateGroupForm();
    ASSERT_TRUE(group->Floating());
    EXPECT_EQ(group->Host()->geometry(), QRect(40, 50, 300, 180));
    EXPECT_TRUE(group->Host()->isVisible());
}

TEST_F(PlacementTest, PlainFormPlacement)
{
    QWidget statistics;
    // The object name is also the INI section that the reads below use.
    statistics.setObjectName(QStringLiteral("_Statistika"));
    statistics.setGeometry(60, 70, 320, 240);
    statistics.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&statistics));
    // Captured before maximising: FormLeft and FormWidth must hold these normal bounds, not the
    // maximised ones.
    const QRect stored(statistics.pos(), statistics.size());
    statistics.showMaximized();
    ASSERT_TRUE(statistics.isMaximized());
    // Saving a maximised form stores its window state with the pre-maximise bounds, Floating 1 and
    // no FormParent; afterwards the form is expected to be no longer maximised.
    SaveFormPlacement(*Ini, &statistics);
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("_Statistika"), QStringLiteral("FormWindowState"), -1), 2);
    EXPECT_EQ(Ini->ReadString(QStringLiteral("_Statistika"), QStringLiteral("Floating"), QString()), QStringLiteral("1"));
    EXPECT_FALSE(Ini->ValueExists(QStringLiteral("_Statistika"), QStringLiteral("FormParent")));
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("_Statistika"), QStringLiteral("FormLeft"), -1), stored.x());
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("_Statistika"), QStringLiteral("FormWidth"), -1), stored.width());
    EXPECT_FALSE(statistics.isMaximized());

    QWidget next;
    next.setObjectName(QStringLiteral("_Statistika"));
    // A fresh widget with the same object name gets the normal size and position, plus the
    // maximised flag in its window state, without ever being shown.
    LoadFormPlacement(*Ini, &next);
    EXPECT_EQ(next.size(), stored.size());
    EXPECT_EQ(next.pos(), stored.topLeft());
    EXPECT_TRUE(next.windowState() & Qt::WindowMaximized);

    // A plain form owns no group and is never docked.
    Ini->WriteBool(QStringLiteral("_Statistika"), QStringLiteral("Floating"), false);
    QWidget third;
    third.setObjectName(QStringLiteral("_Statistika"));
    // For a plain widget, Floating false is not acted on, so the widget stays a top-level window.
    LoadFormPlacement(*Ini, &third);
    EXPECT_TRUE(third.isWindow());
}

TEST_F(PlacementTest, GroupFormStoredDockedIsDockedWithItsGroup)
{
    // Unlike the plain QWidget above, a TVestaGroupForm owns a group, so Floating 0 docks it into
    // DockSite1 with the stored geometry; the group's caption comes from the window title, and the
    // edge size stays 10 when GeneralOptions has none.
    TVestaGroupForm form;
    form.setObjectName(QStringLiteral("_Operator"));
    form.setWindowTitle(QStringLiteral("Set operator"));
    Write(QStringLiteral("_Operator"), QStringLiteral("Floating"), QStringLiteral("0"));
    Write(QStringLiteral("_Operator"), QStringLiteral("FormLeft"), QStringLiteral("33"));
    Write(QStringLiteral("_Operator"), QStringLiteral("FormTop"), QStringLiteral("44"));
    Write(QStringLiteral("_Operator"), QStringLiteral("FormWidth"), QStringLiteral("200"));
    Write(QStringLiteral("_Operator"), QStringLiteral("FormHeight"), QStringLiteral("90"));
    LoadFormPlacement(*Ini, &form);
    EXPECT_EQ(TVestaDockSite::Of(&form), Main->DockSite1);
    EXPECT_EQ(form.geometry(), QRect(33, 44, 200, 90));
    EXPECT_EQ(form.Group()->Caption(), QStringLiteral("Set operator"));
    EXPECT_EQ(form.Group()->EdgeSize, 10);
    // Saving again writes the site's name back as FormParent.
    SaveFormPlacement(*Ini, &form);
    EXPECT_EQ(Ini->ReadString(QStringLiteral("_Operator"), QStringLiteral("FormParent"), QString()), QStringLiteral("DockSite1"));
}

TEST_F(PlacementTest, DXClusterVisibilityFollowsItsMenuItem)
{
    QWidget cluster;
    cluster.setObjectName(QStringLiteral("_DXCluster"));
    cluster.setGeometry(10, 20, 300, 200);
    QAction item(QStringLiteral("Packet window - DXCluster"));
    item.setCheckable(true);

    // With nothing stored, the cluster stays hidden and the item unchecked.
    LoadDXClusterPlacement(*Ini, &cluster, &item);
    EXPECT_FALSE(item.isChecked());
    EXPECT_TRUE(cluster.isHidden());

    item.setChecked(true);
    // Visible is written from the item's check, since the window itself was never shown.
    SaveDXClusterPlacement(*Ini, &cluster, &item);
    EXPECT_TRUE(Ini->ReadBool(QStringLiteral("_DXCluster"), QStringLiteral("Visible"), false));
    // The item is unchecked first, so only the second load can check it; next gets the position
    // and size saved from cluster.
    item.setChecked(false);
    QWidget next;
    next.setObjectName(QStringLiteral("_DXCluster"));
    LoadDXClusterPlacement(*Ini, &next, &item);
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(next.isVisible());
    EXPECT_EQ(next.pos(), QPoint(10, 20));
    EXPECT_EQ(next.size(), QSize(300, 200));
}

namespace {

// A grid with Columns columns of distinct widths.
std::unique_ptr<QTableView> MakeGrid(QStandardItemModel &Model)
{
    auto grid = std::make_unique<QTableView>();
    grid->setModel(&Model);
    // Widths 40, 50, 60 and so on, so each column's width identifies it; e.g. column 3 is 70, and
    // column 12 would be 160.
    for (int column = 0; column < Model.columnCount(); ++column)
        grid->horizontalHeader()->resizeSection(column, 40 + 10 * column);
    return grid;
}

}

TEST_F(PlacementTest, HiddenGridColumnIsStoredWithItsPositionAndWidth)
{
    QStandardItemModel model(0, 13);
    auto grid = MakeGrid(model);
    QHeaderView *header = grid->horizontalHeader();
    // Column 12 is resized to 77, moved to position 2 and hidden, so the save must record the
    // width and position of a section whose header size reads 0 while hidden.
    header->resizeSection(12, 77);
    header->moveSection(header->visualIndex(12), 2);
    grid->setColumnHidden(12, true);
    SaveLogGridLayout(*Ini, grid.get());
    EXPECT_TRUE(header->isSectionHidden(12));
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("LogGrid"), QStringLiteral("Column[12].Width"), -1), 77);
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("LogGrid"), QStringLiteral("Column[12].Index"), -1), 2);
    // An untouched column keeps its MakeGrid width: 40 + 10 * 3 = 70.
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("LogGrid"), QStringLiteral("Column[3].Width"), -1), 70);

    // Loaded into a grid whose column is hidden: it keeps the stored width for when it shows.
    auto next = MakeGrid(model);
    // Column 12 is hidden before the load, yet it must still move to position 2 and get width 77,
    // which shows once it is unhidden.
    next->setColumnHidden(12, true);
    LoadLogGridLayout(*Ini, next.get());
    EXPECT_EQ(next->horizontalHeader()->visualIndex(12), 2);
    next->setColumnHidden(12, false);
    EXPECT_EQ(next->horizontalHeader()->sectionSize(12), 77);
}

TEST_F(PlacementTest, EveryColumnOrderComesBack)
{
    for (const int columns : {4, 5}) {
        QStandardItemModel model(0, columns);
        std::vector<int> order(static_cast<size_t>(columns)); // order[position] = column
        // Starting from the sorted order 0,1,2,..., next_permutation visits every order once and
        // returns false after the last, so 4 columns give 24 orders and 5 give 120.
        std::iota(order.begin(), order.end(), 0);
        int orders = 0;
        do {
            SCOPED_TRACE(testing::Message() << columns << " columns, order " << orders);
            auto grid = MakeGrid(model);
            QHeaderView *header = grid->horizontalHeader();
            // Places each column at its position in turn; the column for position p always sits at
            // p or later, so moving it leaves positions before p untouched.
            for (int position = 0; position < columns; ++position)
                header->moveSection(header->visualIndex(order[size_t(position)]), position);
            // Resizing the first-placed column checks that widths follow the logical column and
            // not the position.
            header->resizeSection(order[0], 123);
            // Saved under LogGrid, so LoadLogGridLayout reads the same keys.
            SaveGridLayout(*Ini, header, QStringLiteral("LogGrid"));

            auto next = MakeGrid(model);
            LoadLogGridLayout(*Ini, next.get());
            for (int position = 0; position < columns; ++position)
                ASSERT_EQ(next->horizontalHeader()->logicalIndex(position), order[size_t(position)]);
            EXPECT_EQ(next->horizontalHeader()->sectionSize(order[0]), 123);
            ++orders;
        } while (std::next_permutation(order.begin(), order.end()));
        EXPECT_EQ(orders, columns == 4 ? 24 : 120);
    }
}

TEST_F(PlacementTest, GridLayoutWithMissingOrBadKeysKeepsTheColumns)
{
    QStandardItemModel model(0, 3);
    auto grid = MakeGrid(model);
    // Column 1's Index 9 lies beyond the last position, 2, and Column 0's Width is not a number;
    // Column 2 has no Width key at all.
    Write(QStringLiteral("LogGrid"), QStringLiteral("Column[0].Index"), QStringLiteral("0"));
    Write(QStringLiteral("LogGrid"), QStringLiteral("Column[1].Index"), QStringLiteral("9"));
    Write(QStringLiteral("LogGrid"), QStringLiteral("Column[2].Index"), QStringLiteral("1"));
    Write(QStringLiteral("LogGrid"), QStringLiteral("Column[0].Width"), QStringLiteral("wide"));
    LoadLogGridLayout(*Ini, grid.get());
    QHeaderView *header = grid->horizontalHeader();
    EXPECT_EQ(header->visualIndex(1), 2); // beyond the last position: the last
    EXPECT_EQ(header->visualIndex(2), 1);
    // An unreadable width leaves column 0 at 40, and a missing one leaves column 2 at 60.
    EXPECT_EQ(header->sectionSize(0), 40);
    EXPECT_EQ(header->sectionSize(2), 60);
}
