/*
 * Picks and implements the desktop-wide hot key layer. CreateGlobalHotKey returns the test
 * factory's layer when one is set, the X11 layer when the application runs on an XCB connection,
 * and the null layer otherwise. The X11 layer turns the Qt key into a keysym and finds its keycode
 * in the server's keyboard mapping. It grabs that keycode on the root window once for each lock
 * combination, then installs itself as a native event filter that runs the callback on matching
 * presses. Register always starts with Unregister, so one object holds at most one grab.
 */
#include "platform/global_hot_key.h"
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <vector>
#ifdef TROPOLOG_HAVE_XCB
#include <xcb/xcb.h>
#endif

// When set, CreateGlobalHotKey returns whatever this makes, ahead of any platform check.
std::function<std::unique_ptr<TGlobalHotKey>()> GlobalHotKeyFactory;

namespace {

// Registers nothing: the platform has no global keys for us.
class TNullHotKey : public TGlobalHotKey {
public:
    bool Register(const QKeySequence &, std::function<void()>) override { return false; }
    void Unregister() override {}
    bool Registered() const override { return false; }
};

#ifdef TROPOLOG_HAVE_XCB

// The X keysym of a Qt key; 0 for keys this layer does not know.
quint32 KeySymOf(int Key)
{
    // The offset from the first key of each run gives the symbol: Qt::Key_C is two past Key_A, so
    // it gives 'a' + 2 = 'c'. Digits keep their Qt value, and F3 is two past the F1 base.
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        return quint32('a' + (Key - Qt::Key_A));
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return quint32(Key);
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F35)
        return 0xffbe + quint32(Key - Qt::Key_F1);
    switch (Key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Pause: return 0xff13;
    default: return 0;
    }
}

class TX11HotKey : public TGlobalHotKey, public QAbstractNativeEventFilter {
public:
    TX11HotKey(xcb_connection_t *Connection) : FConnection(Connection)
    {
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
    }
    ~TX11HotKey() override { Unregister(); }

    bool Register(const QKeySequence &Key, std::function<void()> Pressed) override
    {
        Unregister();
        if (Key.isEmpty())
            return false;
        // Only the first combination of the sequence is grabbed; any later ones are ignored.
        const QKeyCombination combination = Key[0];
        const xcb_keycode_t code = KeyCodeOf(KeySymOf(combination.key()));
        // Zero means either the key has no keysym here or no keycode in the mapping carries it.
        if (code == 0)
            return false;
        quint16 modifiers = 0;
        if (combination.keyboardModifiers() & Qt::ShiftModifier)
            modifiers |= XCB_MOD_MASK_SHIFT;
        if (combination.keyboardModifiers() & Qt::ControlModifier)
            modifiers |= XCB_MOD_MASK_CONTROL;
        if (combination.keyboardModifiers() & Qt::AltModifier)
            modifiers |= XCB_MOD_MASK_1;
        bool ok = true;
        // Each grab is checked at once with xcb_request_check, so a combination that another
        // client has already grabbed fails here rather than later.
        for (quint16 extra : Extras()) {
            // owner_events: a key in one of our own windows goes to that window as usual.
            xcb_void_cookie_t cookie = xcb_grab_key_checked(FConnection, 1, FRoot, modifiers | extra, code,
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t *error = xcb_request_check(FConnection, cookie)) {
                free(error);
                ok = false;
            }
        }
        // These are stored even when a grab failed, so that the Unregister below releases the
        // combinations that did succeed.
        FCode = code;
        FModifiers = modifiers;
        if (!ok) {
            Unregister();
            return false;
        }
        FPressed = std::move(Pressed);
        FRegistered = true;
        QCoreApplication::instance()->installNativeEventFilter(this);
        return true;
    }

    void Unregister() override
    {
        // FCode is 0 when nothing is grabbed. The flush sends the ungrabs at once, because no
        // reply is awaited that would send them.
        if (FCode != 0) {
            for (quint16 extra : Extras())
                xcb_ungrab_key(FConnection, FCode, FRoot, FModifiers | extra);
            xcb_flush(FConnection);
        }
        // The instance check lets the destructor run after the application object is gone.
        if (FRegistered && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        FCode = 0;
        FRegistered = false;
        FPressed = nullptr;
    }

    bool Registered() const override { return FRegistered; }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t" || !FRegistered)
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(Message);
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
            return false;
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        // The lock masks are left out of the comparison, so a press with NumLock or CapsLock on
        // matches the grabs made with Extras.
        const quint16 relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        // A press in another program's window reaches the grab on the root window.
        if (key->detail != FCode || (key->state & relevant) != FModifiers || key->event != FRoot)
            return false;
        if (FPressed)
            FPressed();
        // Returning true stops Qt from handling the press any further.
        return true;
    }

private:
    // The grab holds with NumLock (Mod2) and CapsLock on as well.
    static std::vector<quint16> Extras()
    {
        // These are the four variants of every grab: no lock, Lock, Mod2, and both together.
        return {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    }

    xcb_keycode_t KeyCodeOf(quint32 KeySym) const
    {
        if (KeySym == 0)
            return 0;
        const xcb_setup_t *setup = xcb_get_setup(FConnection);
        // The mapping is requested for every keycode from min to max: min 8 and max 255 give 248
        // rows.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            FConnection, xcb_get_keyboard_mapping(FConnection, setup->min_keycode, quint8(count)), nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int per = reply->keysyms_per_keycode;
        xcb_keycode_t code = 0;
        // Row i starts at syms[i * per]: with 7 keysyms per keycode, keycode min + 2 starts at
        // index 14. The first keycode that carries the symbol wins.
        for (int i = 0; i < count && code == 0; ++i)
            for (int j = 0; j < per; ++j)
                if (syms[i * per + j] == KeySym) {
                    code = xcb_keycode_t(setup->min_keycode + i);
                    break;
                }
        // The XCB reply is heap memory owned by the caller, so it is freed here whether or not a
        // keycode was found.
        free(reply);
        return code;
    }

    xcb_connection_t *FConnection;
    xcb_window_t FRoot = 0;
    xcb_keycode_t FCode = 0;
    quint16 FModifiers = 0;
    bool FRegistered = false;
    std::function<void()> FPressed;
};

#endif

}

std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey()
{
    if (GlobalHotKeyFactory)
        return GlobalHotKeyFactory();
#ifdef TROPOLOG_HAVE_XCB
    // Each step can fail: no GUI application, no X11 interface, or no connection all fall through
    // to the null layer.
    if (auto *app = qGuiApp)
        if (auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>())
            if (x11->connection())
                return std::make_unique<TX11HotKey>(x11->connection());
#endif
    return std::make_unique<TNullHotKey>();
}
