/*
 * Reads the Caps Lock toggle from a function a test has installed, or else from the X server. The
 * X server path queries the pointer on the first screen's root window and tests the Lock bit of
 * the modifier mask it returns.
 */
#include "platform/caps_lock.h"
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace {

std::function<bool()> &Source()
{
    // A function-local static exists from its first use, whatever order static initialisation
    // takes.
    static std::function<bool()> source;
    return source;
}

bool XServerCapsLock()
{
    // Without an application object or on a non-X11 platform there is no connection, and the state
    // reads as off.
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    if (!screen)
        return false;
    xcb_query_pointer_reply_t *reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (!reply)
        return false;
    const bool on = (reply->mask & XCB_MOD_MASK_LOCK) != 0;
    free(reply);
    return on;
}

}

bool CapsLockOn()
{
    return Source() ? Source()() : XServerCapsLock();
}

void SetCapsLockSource(std::function<bool()> Source_)
{
    Source() = std::move(Source_);
}
