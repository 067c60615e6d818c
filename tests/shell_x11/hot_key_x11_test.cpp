// The call-field hot key on a real X display: another X client holds the keyboard focus and Esc
// is typed through the X server (XTEST).
#include "x11_program_fixture.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "frame/globals.h"
#include "platform/global_hot_key.h"
#include "platform/ini_file.h"
#include "rig/custom_keyer.h"
#include "shell/main_window.h"
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTest>
#include "xtest_input.h"
#include <gtest/gtest.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace {

// Another X client: a window of its own that can take the focus, grab keys and type through
// XTEST.
class TOtherClient {
public:
    TOtherClient()
    {
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        FRoot = screen->root;
        FWindow = xcb_generate_id(FConnection);
        const uint32_t mask = XCB_CW_EVENT_MASK;
        const uint32_t values[] = {XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, FRoot, 900, 700, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
        xcb_map_window(FConnection, FWindow);
        Sync();
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(FConnection, &XTestExtension);
        FReady = ext && ext->present;
    }
    ~TOtherClient() { xcb_disconnect(FConnection); }
    bool Ready() const { return FReady; }

    void TakeFocus()
    {
        xcb_set_input_focus(FConnection, XCB_INPUT_FOCUS_POINTER_ROOT, FWindow, XCB_CURRENT_TIME);
        Sync();
    }
    bool HasFocus()
    {
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr);
        const bool has = reply && reply->focus == FWindow;
        free(reply);
        return has;
    }
    // Tries to grab Esc for itself; releases it again at once.
    bool CanGrabEscape()
    {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(FConnection, 1, FRoot, 0, EscapeCode(), XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t *error = xcb_request_check(FConnection, cookie)) {
            free(error);
            return false;
        }
        xcb_ungrab_key(FConnection, EscapeCode(), FRoot, 0);
        Sync();
        return true;
    }
    void TypeEscape() { Type(0xff1b); }
    // Caps Lock on or off.
    void ToggleCapsLock() { Type(0xffe5); }
    void Type(xcb_keysym_t Sym)
    {
        Fake(2 /* KeyPress */, CodeOf(Sym));
        Fake(3 /* KeyRelease */, CodeOf(Sym));
    }

private:

    void Sync() { free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr)); }

    xcb_keycode_t EscapeCode() { return CodeOf(0xff1b); }
    xcb_keycode_t CodeOf(xcb_keysym_t Sym) { return XKeycodeOf(FConnection, Sym); }

    void Fake(uint8_t Type, uint8_t Detail) { XTestFakeInput(FConnection, Type, Detail); }

    xcb_connection_t *FConnection = nullptr;
    xcb_window_t FRoot = 0;
    xcb_window_t FWindow = 0;
    bool FReady = false;
};

class HotKeyOnX11 : public TProgramOnX11 {
protected:
    void Start(bool Option)
    {
        TIniFile ini(Dir.filePath(QStringLiteral("Tropolog.ini")));
        ini.WriteBool(QStringLiteral("General"), QStringLiteral("BringToCallGlobaly"), Option);
        CreateForms();
        MainWindow->show();
        // The window manager is done with the new window before another client takes the
        // keyboard: a late activation would take it back.
        ASSERT_TRUE(GiveKeyboard(MainWindow));
        // The Escape command aborts the CW keyer, which then tells it has sent (the show stage
        // has built the program's keyer: this one replaces it).
        LogForm->SetKeyer(std::make_unique<TCustomKeyer>());
        QObject::connect(LogForm->KeyerThread.get(), &TCustomKeyer::OnSent, [this] { ++Escapes; });
    }
    int Escapes = 0;
};

}

TEST_F(HotKeyOnX11, EscapeInAnotherProgramBringsTheProgramForwardAndRunsEscape)
{
    TOtherClient other;
    ASSERT_TRUE(other.Ready()) << "no XTEST on the display";
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(MainWindow->HotKey && MainWindow->HotKey->Registered());
    EXPECT_FALSE(other.CanGrabEscape());
    other.TakeFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.HasFocus(); }, X11Patience));
    // The program has heard that it lost the keyboard.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, X11Patience));
    Escapes = 0;
    other.TypeEscape();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Escapes == 1; }, X11Patience)) << Escapes;
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == MainWindow; }, X11Patience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other.HasFocus(); }, X11Patience));


    // Esc typed in our own window goes to the window as before, once.
    Escapes = 0;
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : MainWindow, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Escapes > 0; }, X11Patience));
    EXPECT_EQ(Escapes, 1);

    // With Caps Lock on the key still counts. The program's request to come forward is handled
    // before the other client takes the keyboard.
    ASSERT_TRUE(TWindowManager::Settle());
    other.TakeFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.HasFocus(); }, X11Patience));
    other.ToggleCapsLock();
    Escapes = 0;
    other.TypeEscape();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Escapes == 1; }, X11Patience)) << Escapes;
    other.TakeFocus();
    other.ToggleCapsLock();

    MainWindow->close();
    EXPECT_TRUE(other.CanGrabEscape());
}

TEST_F(HotKeyOnX11, WithTheOptionOffNothingIsGrabbed)
{
    TOtherClient other;
    ASSERT_TRUE(other.Ready());
    ASSERT_NO_FATAL_FAILURE(Start(false));
    EXPECT_FALSE(MainWindow->HotKey && MainWindow->HotKey->Registered());
    EXPECT_FALSE(Options->BringToCallGlobaly->isChecked());
    EXPECT_TRUE(other.CanGrabEscape());
    other.TakeFocus();
    Escapes = 0;
    other.TypeEscape();
    QTest::qWait(100);
    EXPECT_EQ(Escapes, 0);
}
