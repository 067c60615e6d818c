// A floating window restored where no screen is (a monitor unplugged, a smaller screen) comes
// back fully on the nearest screen; a window whose caption can be reached stays where it was.
#include "frame_fixture.h"
#include "platform/ini_file.h"
#include "frame/dock_group.h"
#include "frame/dock_host.h"
#include "frame/placement.h"
#include "frame/vesta_form.h"
#include "frame/window_geometry.h"
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

// Each case is a 300 by 200 window with a 16-pixel caption; together the screens span x 0 to 3199,
// the second one only rows 0 to 1023.
TEST(FitCaptionOnScreens, MovesOnlyAnUnreachableWindowOntoTheNearestScreen)
{
    // A large screen and a smaller one to its right, tops aligned.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const struct {
        const char *name;
        QRect bounds;
        QPoint expected;
    } cases[] = {
        {"on the first screen", QRect(100, 100, 300, 200), QPoint(100, 100)},
        {"across both screens", QRect(1800, 100, 300, 200), QPoint(1800, 100)},
        {"caption at the bottom edge", QRect(100, 1064, 300, 200), QPoint(100, 1064)},
        {"below the smaller screen", QRect(2000, 1050, 300, 200), QPoint(2000, 824)},
        {"caption cut by the bottom edge", QRect(100, 1070, 300, 200), QPoint(100, 880)},
        {"only a sliver of caption at the right edge", QRect(3190, 50, 300, 200), QPoint(2900, 50)},
        {"far below and right", QRect(5000, 5000, 300, 200), QPoint(2900, 824)},
        {"above the screens", QRect(500, -300, 300, 200), QPoint(500, 0)},
        {"larger than the nearest screen", QRect(5000, 100, 1500, 1200), QPoint(1920, 0)},
    };
    // At y 1064 the 16-row caption ends at 1080 and is fully reachable, so the window stays; at
    // 1070 it is cut, and the window moves up to 1080 - 200 = 880. Below the smaller screen y
    // becomes 1024 - 200 = 824, a sliver at the right edge pulls x to 3200 - 300 = 2900, and a
    // window larger than the nearest screen goes to that screen's top-left, 1920,0.
    for (const auto &c : cases)
        EXPECT_EQ(FitCaptionOnScreens(c.bounds, 16, screens), c.expected) << c.name;
    // With no screens there is nothing to fit onto, and the position comes back unchanged.
    EXPECT_EQ(FitCaptionOnScreens(QRect(5000, 5000, 300, 200), 16, {}), QPoint(5000, 5000));
}

namespace {

class ScreenFitTest : public TFrameTest {
protected:
    void SetUp() override
    {
        TFrameTest::SetUp();
        Ini = std::make_unique<TIniFile>(IniName);
    }
    void TearDown() override
    {
        Form.reset();
        Ini.reset();
        TFrameTest::TearDown();
    }
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TVestaGroupForm> Form;
    QAction Item{QStringLiteral("Short statistics")};
};

}

TEST_F(ScreenFitTest, AFloatingWindowStoredOffTheScreenOpensOnIt)
{
    // Expected positions are built from the primary screen, so the cases hold for any screen size;
    // right() + 1 - 300 puts the host's right edge flush with the screen's.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        int left, top;
        QPoint expected;
    } cases[] = {
        {5000, 5000, QPoint(screen.right() + 1 - 300, screen.bottom() + 1 - 180)},
        {screen.right() - 10, 40, QPoint(screen.right() + 1 - 300, 40)},
        {40, screen.bottom() - 8, QPoint(40, screen.bottom() + 1 - 180)},
        {100, 100, QPoint(100, 100)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        const QString section = QStringLiteral("ShortStatistics");
        Ini->WriteString(section, QStringLiteral("FormLeft"), QString::number(c.left));
        Ini->WriteString(section, QStringLiteral("FormTop"), QString::number(c.top));
        Ini->WriteString(section, QStringLiteral("FormWidth"), QStringLiteral("300"));
        Ini->WriteString(section, QStringLiteral("FormHeight"), QStringLiteral("180"));
        Ini->WriteString(section, QStringLiteral("Floating"), QStringLiteral("1"));
        Ini->WriteString(section, QStringLiteral("Visible"), QStringLiteral("1"));
        // The same creation order as a group form's elsewhere: designed bounds, section, float,
        // then load.
        Form = std::make_unique<TVestaGroupForm>();
        Form->setGeometry(200, 150, 300, 180);
        Form->Group()->IniSection = section;
        Form->FloatGroup();
        LoadDockGroup(*Ini, Form->Group(), &Item);
        FlushDeletes();
        ASSERT_TRUE(Form->Group()->Floating());
        EXPECT_EQ(Form->Group()->Host()->pos(), c.expected);
        // The frame's top-left must lie on the screen so that the caption can be reached.
        EXPECT_TRUE(screen.contains(Form->Group()->Host()->frameGeometry().topLeft()));
        // The form is released before the next case writes the section again and builds a new one.
        Form.reset();
        FlushDeletes();
    }
}
