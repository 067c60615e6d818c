// Synthetic input through the X server's XTEST extension: one FakeInput request, then a marker
// event behind it to a window of this program, so the program has read and handled the input
// when this returns.
#pragma once
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

inline xcb_extension_t XTestExtension = {"XTEST", 0};

// How long a test waits for a state of the display. On a busy machine the X server, the window
// manager and this program all wait for a core; on an idle one the state comes at once.
inline constexpr int X11Patience = 60000;

// Marker client messages sent to one of the program's windows. The server queues them behind the
// events the input before made, and the program reads its events in order: once it has read a
// marker, it has read that input too.
class TInputMarks : public QAbstractNativeEventFilter {
public:
    // Sends a mark through Connection, after the requests sent before it, and waits until the
    // program has read it; then delivers what the input made.
    static bool Pass(xcb_connection_t *Connection)
    {
        static TInputMarks *marks = new TInputMarks;  // lives to the end of the process
        return marks->Send(Connection);
    }

    bool nativeEventFilter(const QByteArray &Type, void *Message, qintptr *) override
    {
        if (Type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(Message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
        if (FAtom == XCB_ATOM_NONE || message->type != FAtom)
            return false;
        FSeen = std::max(FSeen, message->data.data32[0]);
        return true;
    }

private:
    TInputMarks() { QCoreApplication::instance()->installNativeEventFilter(this); }

    bool Send(xcb_connection_t *Connection)
    {
        xcb_window_t target = 0;
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (!target && window->handle())
                target = xcb_window_t(window->winId());
        if (!target) {  // no window of ours to be told: nothing of the input is ours either
            QCoreApplication::processEvents();
            return true;
        }
        if (FAtom == XCB_ATOM_NONE) {
            static const char name[] = "TROPOLOG_TEST_INPUT_MARK";
            xcb_intern_atom_reply_t *reply =
                xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, sizeof(name) - 1, name), nullptr);
            if (reply)
                FAtom = reply->atom;
            free(reply);
        }
        xcb_client_message_event_t mark{};
        mark.response_type = XCB_CLIENT_MESSAGE;
        mark.format = 32;
        mark.window = target;
        mark.type = FAtom;
        mark.data.data32[0] = ++FSent;
        // No event mask: the message goes to the client that made the window, this program.
        xcb_send_event(Connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&mark));
        xcb_flush(Connection);
        const uint32_t sent = FSent;
        const bool seen = QTest::qWaitFor([this, sent] { return FSeen >= sent; }, X11Patience);
        QCoreApplication::processEvents();  // the window-system events made from the input
        return seen;
    }

    xcb_atom_t FAtom = XCB_ATOM_NONE;
    uint32_t FSent = 0;
    uint32_t FSeen = 0;
};

// Type: 2 KeyPress, 3 KeyRelease, 4 ButtonPress, 5 ButtonRelease, 6 MotionNotify.
inline void XTestFakeInput(xcb_connection_t *Connection, uint8_t Type, uint8_t Detail, xcb_window_t Root = 0,
                           QPoint At = QPoint(), bool Pass = true)
{
    struct {
        uint8_t MajorOpcode, MinorOpcode;
        uint16_t Length;
        uint8_t Type, Detail;
        uint8_t Pad0[2];
        uint32_t Time;
        uint32_t Root;
        uint8_t Pad1[8];
        int16_t RootX, RootY;
        uint8_t Pad2[7];
        uint8_t DeviceId;
    } request{};
    static_assert(sizeof(request) == 36);
    if (Type == 2) {
        // A key stays down while the program reads the mark; on a busy machine that can outlast
        // the server's repeat delay, and a held key would type itself again.
        const uint32_t off = XCB_AUTO_REPEAT_MODE_OFF;
        xcb_change_keyboard_control(Connection, XCB_KB_AUTO_REPEAT_MODE, &off);
    }
    request.Type = Type;
    request.Detail = Detail;
    request.Root = Root;
    request.RootX = int16_t(At.x());
    request.RootY = int16_t(At.y());
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(request);
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    static const xcb_protocol_request_t fakeInput = {2, &XTestExtension, 2 /* FakeInput */, 1};
    xcb_send_request(Connection, 0, parts + 2, &fakeInput);
    if (!Pass) {
        xcb_flush(Connection);
        return;
    }
    free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    TInputMarks::Pass(Connection);
}

// The key code that types Sym on the server's keyboard map (0 when none does).
inline xcb_keycode_t XKeycodeOf(xcb_connection_t *Connection, xcb_keysym_t Sym)
{
    const xcb_setup_t *setup = xcb_get_setup(Connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        Connection, xcb_get_keyboard_mapping(Connection, setup->min_keycode, uint8_t(count)), nullptr);
    xcb_keycode_t code = 0;
    if (reply) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < count * reply->keysyms_per_keycode && code == 0; ++i)
            if (syms[i] == Sym)
                code = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
        free(reply);
    }
    return code;
}

// Keys typed through the X server, as a keyboard would type them: they go to whichever window
// has the X input focus or grabs the keyboard.
class TXKeyboard {
public:
    TXKeyboard()
    {
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection))
            return;
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(FConnection, &XTestExtension);
        FReady = ext && ext->present;
    }
    ~TXKeyboard() { xcb_disconnect(FConnection); }
    bool Ready() const { return FReady; }

    // Lower-case letters, digits, '.' and spaces.
    void Type(const QString &Text)
    {
        for (QChar c : Text)
            Key(xcb_keysym_t(c.unicode()));
    }
    void Key(xcb_keysym_t Sym, xcb_keysym_t Modifier = 0)
    {
        if (Modifier)
            XTestFakeInput(FConnection, 2, CodeOf(Modifier));
        XTestFakeInput(FConnection, 2, CodeOf(Sym));
        XTestFakeInput(FConnection, 3, CodeOf(Sym));
        if (Modifier)
            XTestFakeInput(FConnection, 3, CodeOf(Modifier));
    }

    static constexpr xcb_keysym_t Return = 0xff0d;
    static constexpr xcb_keysym_t Escape = 0xff1b;
    static constexpr xcb_keysym_t F11 = 0xffc8;
    static constexpr xcb_keysym_t AltL = 0xffe9;

private:
    xcb_keycode_t CodeOf(xcb_keysym_t Sym) { return XKeycodeOf(FConnection, Sym); }

    xcb_connection_t *FConnection = nullptr;
    bool FReady = false;
};

// Pointer input through the XTEST extension, on a connection of its own.
class TXTest {
public:
    TXTest()
    {
        FConnection = xcb_connect(nullptr, &FScreen);
        if (xcb_connection_has_error(FConnection))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(FConnection));
        for (int i = 0; i < FScreen; ++i)
            xcb_screen_next(&it);
        FRoot = it.data->root;
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(FConnection, &XTestExtension);
        FReady = ext && ext->present;
    }
    ~TXTest() { xcb_disconnect(FConnection); }
    bool Ready() const { return FReady; }

    void MoveTo(QPoint Global) { Fake(6 /* MotionNotify */, 0, Global); }
    void Press() { Fake(4 /* ButtonPress */, 1, {}); }
    void Release() { Fake(5 /* ButtonRelease */, 1, {}); }
    void Click(int Button = 1)
    {
        Fake(4, uint8_t(Button), {});
        Fake(5, uint8_t(Button), {});
    }

    // A move to Global and two clicks there, as fast as a hand gives them: the program reads
    // them only after the second.
    void DoubleClickAt(QPoint Global)
    {
        XTestFakeInput(FConnection, 6, 0, FRoot, Global, false);
        XTestFakeInput(FConnection, 4, 1, FRoot, {}, false);
        XTestFakeInput(FConnection, 5, 1, FRoot, {}, false);
        XTestFakeInput(FConnection, 4, 1, FRoot, {}, false);
        Fake(5, 1, {});
    }

    // Moves in steps, as a hand does; the program sees each one.
    void Glide(QPoint From, QPoint To, int Steps = 8)
    {
        for (int i = 1; i <= Steps; ++i)
            MoveTo(From + (To - From) * i / Steps);
    }

private:

    void Fake(uint8_t Type, uint8_t Detail, QPoint At) { XTestFakeInput(FConnection, Type, Detail, FRoot, At); }

    xcb_connection_t *FConnection = nullptr;
    int FScreen = 0;
    xcb_window_t FRoot = 0;
    bool FReady = false;
};
