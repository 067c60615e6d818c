// The window frame on a real X display, driven as a user drives it: pointer motion and button
// presses go through the X server (XTEST), so grabs, window stacking and activation are the
// real ones. Runs under xvfb-run, under the window manager that main() starts.
//
//   shell_x11_tests                       runs the tests
//   shell_x11_tests --screenshot out.png  shows a docked group, a floating host and a tool
//                                         window, and saves the screen
#include "platform/ini_file.h"
#include "frame/dock_group.h"
#include "frame/dock_host.h"
#include "frame/dock_site.h"
#include "frame/placement.h"
#include "frame/vesta_form.h"
#include "frame/vesta_settings.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include "window_manager.h"
#include "xtest_input.h"
#include <gtest/gtest.h>
#include <memory>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

extern "C" const char *__lsan_default_suppressions()
{
    // What the system libraries under the xcb platform keep for the life of the process.
    return "leak:libfontconfig\nleak:libdbus-1\n";
}

namespace {

bool WaitFor(const std::function<bool()> &Condition, int Milliseconds = X11Patience)
{
    QElapsedTimer timer;
    timer.start();
    while (!Condition()) {
        if (timer.elapsed() > Milliseconds)
            return false;
        QTest::qWait(10);
    }
    return true;
}

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class TMainWindow : public QMainWindow {
public:
    TMainWindow()
    {
        setObjectName(QStringLiteral("_Tropolog"));
        setWindowTitle(QStringLiteral("Tropolog"));
        DockSite1 = new TVestaDockSite(this);
        DockSite1->setObjectName(QStringLiteral("DockSite1"));
        setCentralWidget(DockSite1);
        setGeometry(0, 0, 640, 480);
    }
    TVestaDockSite *DockSite1;
};

// A group form with an entry line, as the log window has.
std::unique_ptr<TVestaGroupForm> NewGroupForm(const QString &Caption, const QString &Section, const QRect &Bounds)
{
    auto form = std::make_unique<TVestaGroupForm>();
    form->setWindowTitle(Caption);
    form->setGeometry(Bounds);
    TVestaDockGroup *group = form->Group();
    group->IniSection = Section;
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(14, 18, 14, 14);
    layout->addWidget(new QLabel(QStringLiteral("Call")));
    layout->addWidget(new QLineEdit(QStringLiteral("S59ABC")));
    layout->addStretch();
    return form;
}

class FrameOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Input.Ready()) << "no XTEST on the display";
        IniName = Dir.filePath(QStringLiteral("Tropolog.ini"));
        Item.setCheckable(true);
    }
    void TearDown() override
    {
        Form.reset();
        delete Main.data();
        FlushDeletes();
    }

    // One program start: the main window, then the log form with its placement.
    void Start()
    {
        Main = new TMainWindow;
        Main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main, X11Patience));
        Form = NewGroupForm(QStringLiteral("Log"), QStringLiteral("LogForm"), QRect(700, 100, 300, 160));
        Form->FloatGroup();
        TIniFile ini(IniName);
        LoadDockGroup(ini, Form->Group(), &Item);
        FlushDeletes();
        // The group's window is on the screen where the window manager put it, and this program
        // has read where that is: the pointer goes by it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Group()->window(), X11Patience));
        ASSERT_TRUE(TWindowManager::Settle());
    }
    // Program exit: the placement is saved, the windows go.
    void Stop()
    {
        TIniFile ini(IniName);
        SaveDockGroup(ini, Form->Group(), &Item);
        Form.reset();
        delete Main.data();
        FlushDeletes();
    }

    QPoint OnScreen(QWidget *Widget, QPoint Local) const { return Widget->mapToGlobal(Local); }

    QTemporaryDir Dir;
    QString IniName;
    TXTest Input;
    QPointer<TMainWindow> Main;
    std::unique_ptr<TVestaGroupForm> Form;
    QAction Item{QStringLiteral("Log")};
};

}

TEST_F(FrameOnX11, DragOutResizeDockBackAndRestart)
{
    // Stored docked in the main window.
    {
        TIniFile ini(IniName);
        ini.WriteBool(QStringLiteral("LogForm"), QStringLiteral("Floating"), false);
        ini.WriteInteger(QStringLiteral("LogForm"), QStringLiteral("FormLeft"), 20);
        ini.WriteInteger(QStringLiteral("LogForm"), QStringLiteral("FormTop"), 20);
        ini.WriteInteger(QStringLiteral("LogForm"), QStringLiteral("FormWidth"), 260);
        ini.WriteInteger(QStringLiteral("LogForm"), QStringLiteral("FormHeight"), 140);
        ini.WriteBool(QStringLiteral("LogForm"), QStringLiteral("Visible"), true);
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    TVestaDockGroup *group = Form->Group();
    ASSERT_EQ(group->DockSite(), Main->DockSite1);
    ASSERT_TRUE(group->isVisible());
    EXPECT_TRUE(Item.isChecked());

    // Drag its top edge out of the main window: it floats in a host.
    const QPoint edge = OnScreen(group, QPoint(130, 4));
    Input.MoveTo(edge - QPoint(0, 20));
    Input.Glide(edge - QPoint(0, 20), edge, 4);
    ASSERT_TRUE(WaitFor([&] { return group->EdgeCursor() == ecDrag; }));
    Input.Press();
    const QPoint outside(800, 300);
    Input.Glide(edge, outside);
    Input.Release();
    ASSERT_TRUE(WaitFor([&] { return group->Floating(); }));
    QPointer<TVestaDockForm> host = group->Host();
    ASSERT_TRUE(WaitFor([&] { return host->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, X11Patience));
    ASSERT_TRUE(TWindowManager::Settle());
    EXPECT_EQ(host->pos(), OnScreen(Main->DockSite1->Canvas(), QPoint(20, 20)) + (outside - edge));
    EXPECT_EQ(host->size(), TVestaDockForm::HostSizeFor(QSize(260, 140)));
    EXPECT_EQ(group->EdgeCursor(), ecDefault);

    // Widen the host by its right frame edge.
    const QSize before = host->size();
    const QPoint right = OnScreen(host, QPoint(host->width() - 2, host->height() / 2));
    Input.MoveTo(right + QPoint(20, 0));
    Input.Glide(right + QPoint(20, 0), right, 3);
    ASSERT_TRUE(WaitFor([&] { return host->cursor().shape() == Qt::SizeHorCursor; }));
    Input.Press();
    Input.Glide(right, right + QPoint(50, 0), 5);
    Input.Release();
    ASSERT_TRUE(WaitFor([&] { return host->size() == before + QSize(50, 0); }));
    EXPECT_EQ(group->width(), host->contentsRect().width());

    // Click the caption to activate the host, then drag it by the caption back into the site.
    const QPoint caption = OnScreen(host, QPoint(60, host->Caption().Top + 3));
    Input.MoveTo(caption);
    Input.Press();
    Input.Release();
    ASSERT_TRUE(WaitFor([&] { return host->isActiveWindow(); }));
    QTest::qWait(QApplication::doubleClickInterval() + 50); // a new press, not a double click
    const QPoint hostAt = host->pos();
    Input.Press();
    const QPoint overSite = OnScreen(Main->DockSite1->viewport(), QPoint(250, 200));
    Input.Glide(caption, overSite);
    Input.Release();
    ASSERT_TRUE(WaitFor([&] { return group->DockSite() == Main->DockSite1; }));
    ASSERT_TRUE(WaitFor([&] { return host.isNull(); }));
    EXPECT_EQ(group->mapToGlobal(QPoint(0, 0)), hostAt + (overSite - caption));
    EXPECT_TRUE(group->isVisible());

    // Resize the docked group by its bottom-right corner.
    const QRect docked = group->geometry();
    const QPoint corner = OnScreen(group, QPoint(group->width() - 3, group->height() - 3));
    Input.MoveTo(corner - QPoint(20, 20));
    Input.Glide(corner - QPoint(20, 20), corner, 4);
    ASSERT_TRUE(WaitFor([&] { return group->EdgeCursor() == ecSizeNWSE; }));
    Input.Press();
    Input.Glide(corner, corner + QPoint(40, 30), 6);
    Input.Release();
    ASSERT_TRUE(WaitFor([&] { return group->geometry() == docked.adjusted(0, 0, 40, 30); }));

    // The next run finds it where it was.
    const QRect placed = group->geometry();
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start());
    group = Form->Group();
    ASSERT_EQ(group->DockSite(), Main->DockSite1);
    EXPECT_EQ(group->geometry(), placed);
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(Item.isChecked());
}

namespace {

// A tool window for the picture.
class TClockWindow : public TVestaForm {
public:
    TClockWindow(QWidget *Owner, TVestaSettings *Settings) : TVestaForm(Owner, Settings)
    {
        setObjectName(QStringLiteral("_Clock"));
        setWindowTitle(QStringLiteral("Clock"));
        auto *layout = new QVBoxLayout(this);
        auto *time = new QLabel(QStringLiteral("12:34:56 UTC"));
        QFont font = time->font();
        font.setPixelSize(28);
        time->setFont(font);
        layout->addWidget(time);
        setGeometry(700, 420, 220, 90);
    }
};

int Screenshot(const QString &FileName)
{
    QTemporaryDir dir;
    TMainWindow main;
    main.show();
    if (!QTest::qWaitForWindowExposed(&main, X11Patience))
        return 1;
    auto log = NewGroupForm(QStringLiteral("Log\nPlease start new contest"), QStringLiteral("LogForm"), QRect(0, 0, 300, 160));
    log->FloatGroup();
    log->Group()->ManualDock(main.DockSite1, QRect(16, 16, 360, 200));
    log->Group()->show();
    auto partial = NewGroupForm(QStringLiteral("Partial call search"), QStringLiteral("ParitalCallSearch"), QRect(700, 60, 280, 180));
    partial->FloatGroup();
    partial->Group()->show();
    TVestaSettings settings(dir.filePath(QStringLiteral("Tropolog.ini")));
    QPointer<TClockWindow> clock = TVestaForm::Create<TClockWindow>(&main, &settings);
    clock->show();
    clock->activateWindow();
    QTest::qWait(400);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1000, 560);
    delete clock.data();
    return shot.save(FileName) ? 0 : 1;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir runtimeDir;
    if (runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype shot = arguments.indexOf(QStringLiteral("--screenshot"));
    if (shot >= 0 && shot + 1 < arguments.size())
        return Screenshot(arguments[shot + 1]);
    // The tests run under a window manager, as the program does on an operator's desktop.
    TWindowManager windowManager;
    return RUN_ALL_TESTS();
}
