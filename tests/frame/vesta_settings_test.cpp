// The settings object of the tool windows: single accesses to the main INI file, the
// placement of a tool window, and finding controls by name.
#include "frame_fixture.h"
#include "platform/ini_file.h"
#include "frame/placement.h"
#include "frame/vesta_form.h"
#include "frame/vesta_settings.h"
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Fixture for the settings tests. Each test gets a fresh TVestaSettings on IniName and a list of
// the tool windows it made, which TearDown destroys.
class VestaSettingsTest : public TFrameTest {
protected:
    void SetUp() override
    {
        TFrameTest::SetUp();
        // Built after the base SetUp has run, so the settings object is made with IniName as that
        // setup leaves it.
        Settings = std::make_unique<TVestaSettings>(IniName);
    }
    void TearDown() override
    {
        // A QPointer turns null once its widget is destroyed elsewhere, so deleting data() is then
        // a delete of nullptr and does nothing. A window is never freed twice.
        for (QPointer<QWidget> &window : Windows)
            delete window.data();
        TFrameTest::TearDown();
    }

    // The object name becomes the INI section that SaveForm and LoadForm use. Two forms may share
    // a name, as the round-trip tests do, so a second form can load what the first one saved.
    TVestaForm *NewToolWindow(const QString &Name, const QRect &Bounds)
    {
        auto *form = new TVestaForm(Main, Settings.get());
        form->setObjectName(Name);
        form->setGeometry(Bounds);
        Windows.append(form);
        return form;
    }

    QString Raw(const QString &Section, const QString &Key) const
    {
        return TIniFile(IniName).ReadString(Section, Key, QStringLiteral("<none>"));
    }

    std::unique_ptr<TVestaSettings> Settings;
    QList<QPointer<QWidget>> Windows;
};

}

// Each write goes to the file at once: a TIniFile opened earlier and a second TVestaSettings both
// see it. Section and key names are matched without regard to case.
TEST_F(VestaSettingsTest, SingleAccessesSeenAtOnceByOtherReaders)
{
    // Because this reader exists before the writes, the test checks that it sees later changes
    // rather than what the file held when it was opened.
    const TIniFile reader(IniName); // open before the writes
    const TVestaSettings second(IniName);

    EXPECT_EQ(Settings->ReadString(QStringLiteral("Clock"), QStringLiteral("Font"), QStringLiteral("Arial")), QStringLiteral("Arial"));
    EXPECT_EQ(Settings->ReadInteger(QStringLiteral("Clock"), QStringLiteral("FontColor"), 7), 7);
    EXPECT_TRUE(Settings->ReadBool(QStringLiteral("Clock"), QStringLiteral("ShowTime"), true));
    EXPECT_FALSE(QFile::exists(IniName)); // reading creates nothing

    Settings->WriteBool(QStringLiteral("Clock"), QStringLiteral("ShowTime"), false);
    Settings->WriteBool(QStringLiteral("Clock"), QStringLiteral("ShowQSONumber"), true);
    Settings->WriteInteger(QStringLiteral("Clock"), QStringLiteral("FontColor"), 255);
    Settings->WriteString(QStringLiteral("General"), QStringLiteral("FontForInputs"), QStringLiteral("R93O"));
    // Booleans are written as "0" and "1".
    EXPECT_EQ(Raw(QStringLiteral("Clock"), QStringLiteral("ShowTime")), QStringLiteral("0"));
    EXPECT_EQ(Raw(QStringLiteral("Clock"), QStringLiteral("ShowQSONumber")), QStringLiteral("1"));

    EXPECT_FALSE(second.ReadBool(QStringLiteral("Clock"), QStringLiteral("ShowTime"), true));
    // The lowercase "clock" and "showtime" still find the keys written as "Clock" and "ShowTime".
    EXPECT_FALSE(reader.ReadBool(QStringLiteral("clock"), QStringLiteral("showtime"), true));
    EXPECT_EQ(second.ReadInteger(QStringLiteral("Clock"), QStringLiteral("FontColor"), 0), 255);
    EXPECT_EQ(reader.ReadString(QStringLiteral("General"), QStringLiteral("FontForInputs"), QString()), QStringLiteral("R93O"));
    // A value that is not a number reads as the default.
    Settings->WriteString(QStringLiteral("Clock"), QStringLiteral("FontColor"), QStringLiteral("red"));
    EXPECT_EQ(second.ReadInteger(QStringLiteral("Clock"), QStringLiteral("FontColor"), 3), 3);
}

// Saving a floating form stores Floating and FloatingNew as 1, no FormParent, and its bounds.
// Loading them into another form of the same name restores those bounds, pulled back onto the
// desktop if needed.
TEST_F(VestaSettingsTest, FloatingToolWindowRoundTrip)
{
    TVestaForm *clock = NewToolWindow(QStringLiteral("_Clock"), QRect(130, 140, 250, 90));
    Settings->SaveForm(clock);
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("FormWindowState")), QStringLiteral("0"));
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("Floating")), QStringLiteral("1"));
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("FloatingNew")), QStringLiteral("1"));
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("FormParent")), QStringLiteral("<none>"));
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("FormLeft")), QStringLiteral("130"));
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("FormHeight")), QStringLiteral("90"));

    // Its own geometry differs from the saved one, so LoadForm has to overwrite it with 130,140
    // and 250x90.
    TVestaForm *again = NewToolWindow(QStringLiteral("_Clock"), QRect(0, 0, 100, 50));
    Settings->LoadForm(again);
    EXPECT_TRUE(again->isWindow());
    EXPECT_EQ(again->geometry(), QRect(130, 140, 250, 90));

    // Stored beyond the desktop or at negative places: clamped.
    const QSize desktop = DesktopSize();
    Settings->WriteInteger(QStringLiteral("_Clock"), QStringLiteral("FormLeft"), desktop.width() + 500);
    Settings->WriteInteger(QStringLiteral("_Clock"), QStringLiteral("FormTop"), -40);
    Settings->LoadForm(again);
    // Worked: a left of desktop width + 500 lies beyond the desktop, so it comes back to desktop
    // width − 250, the stored width. A top of −40 becomes 0. Width and height stay 250 and 90.
    EXPECT_EQ(again->geometry(), QRect(desktop.width() - 250, 0, 250, 90));
}

TEST_F(VestaSettingsTest, DockedToolWindowComesBackFloatingAtItsStoredBounds)
{
    TVestaForm *clock = NewToolWindow(QStringLiteral("_Clock"), QRect(130, 140, 250, 90));
    // The docked bounds 15,25 and 200x80 replace the floating ones, and they are what SaveForm
    // writes.
    clock->Dock(Main->DockSite1, QRect(15, 25, 200, 80));
    Settings->SaveForm(clock);
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("Floating")), QStringLiteral("0"));
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("FloatingNew")), QStringLiteral("0"));
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("FormParent")), QStringLiteral("DockSite1"));
    EXPECT_EQ(Raw(QStringLiteral("_Clock"), QStringLiteral("FormLeft")), QStringLiteral("15"));

    // The parent is looked for among the application's windows, where no "DockSite1" is.
    TVestaForm *again = NewToolWindow(QStringLiteral("_Clock"), QRect(0, 0, 100, 50));
    Settings->LoadForm(again);
    EXPECT_TRUE(again->isWindow());
    // The form falls back to floating, but at the bounds saved while it was docked.
    EXPECT_EQ(again->geometry(), QRect(15, 25, 200, 80));

    // A window of that name takes it.
    Settings->WriteString(QStringLiteral("_Clock"), QStringLiteral("FormParent"), QStringLiteral("_tropolog"));
    // Main is the window with this name. The lowercase spelling still matches it, and it becomes
    // the parent.
    Settings->LoadForm(again);
    EXPECT_EQ(again->parentWidget(), Main);
    EXPECT_FALSE(again->isWindow());
    EXPECT_EQ(again->geometry(), QRect(15, 25, 200, 80));
}

TEST_F(VestaSettingsTest, FloatingWithAParentGoesIntoThatControl)
{
    // The panel sits inside DockSite1's canvas, not directly under a window. The lookup must
    // therefore search nested children.
    auto *panel = new QWidget(Main->DockSite1->Canvas());
    panel->setObjectName(QStringLiteral("PanelInvisible"));
    TVestaForm *clock = NewToolWindow(QStringLiteral("_Clock"), QRect(130, 140, 250, 90));
    Settings->WriteBool(QStringLiteral("_Clock"), QStringLiteral("Floating"), true);
    // Floating is true but FloatingNew is false. With this pair the test expects FormParent to be
    // followed.
    Settings->WriteBool(QStringLiteral("_Clock"), QStringLiteral("FloatingNew"), false);
    Settings->WriteString(QStringLiteral("_Clock"), QStringLiteral("FormParent"), QStringLiteral("panelinvisible"));
    Settings->LoadForm(clock);
    EXPECT_EQ(clock->parentWidget(), panel);

    // A parent that exists nowhere leaves the window floating.
    TVestaForm *other = NewToolWindow(QStringLiteral("_Other"), QRect(10, 10, 120, 60));
    // Only FloatingNew and FormParent exist for _Other. With no stored bounds, the form keeps its
    // own 10,10 and 120x60.
    Settings->WriteBool(QStringLiteral("_Other"), QStringLiteral("FloatingNew"), false);
    Settings->WriteString(QStringLiteral("_Other"), QStringLiteral("FormParent"), QStringLiteral("NoSuchPanel"));
    Settings->LoadForm(other);
    EXPECT_TRUE(other->isWindow());
    EXPECT_EQ(other->geometry(), QRect(10, 10, 120, 60));
}

// The search finishes each branch before moving to the next sibling, and it compares names without
// regard to case.
TEST_F(VestaSettingsTest, FindControlByNameIsDepthFirstAndIgnoresCase)
{
    QWidget root;
    auto *a = new QWidget(&root);
    a->setObjectName(QStringLiteral("A"));
    auto *inner = new QWidget(a);
    auto *deep = new QWidget(inner);
    deep->setObjectName(QStringLiteral("Target"));
    auto *b = new QWidget(&root);
    b->setObjectName(QStringLiteral("TARGET"));

    // "deep" lies under a and then inner. It is found before b, even though b is a direct child of
    // root, because a's branch is searched first.
    EXPECT_EQ(TVestaSettings::FindControlByName(&root, QStringLiteral("target")), deep);
    EXPECT_EQ(TVestaSettings::FindControlByName(&root, QStringLiteral("a")), a);
    EXPECT_EQ(TVestaSettings::FindControlByName(&root, QStringLiteral("Missing")), nullptr);
    // An empty name matches nothing, even though root and inner have empty object names.
    EXPECT_EQ(TVestaSettings::FindControlByName(&root, QString()), nullptr);
    EXPECT_EQ(TVestaSettings::FindControlByName(nullptr, QStringLiteral("A")), nullptr);
    // Across the application's windows; a window's own name is not a hit.
    EXPECT_EQ(TVestaSettings::FindControlInApplication(QStringLiteral("dOcKsItE1")), Main->DockSite1);
    EXPECT_EQ(TVestaSettings::FindControlInApplication(QStringLiteral("_Tropolog")), nullptr);
}
