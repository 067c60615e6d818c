/*
 * Gives a program window the keyboard. Builds with xcb try X11 first. If a connection exists and
 * the window manager lists _NET_ACTIVE_WINDOW in _NET_SUPPORTED on the root window, an activation
 * client message goes to the root window. In any other case the window's own requestActivate is
 * used.
 */
#include "platform/window_activation.h"
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#ifdef TROPOLOG_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

#ifdef TROPOLOG_HAVE_XCB
xcb_atom_t AtomOf(xcb_connection_t *Connection, const char *Name)
{
    // The only_if_exists flag is 1, so a name the server does not know gives XCB_ATOM_NONE instead
    // of creating the atom.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 1, uint16_t(qstrlen(Name)), Name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Whether a window manager runs that takes _NET_ACTIVE_WINDOW requests.
bool ManagerTakesActivation(xcb_connection_t *Connection, xcb_window_t Root, xcb_atom_t ActiveWindow)
{
    const xcb_atom_t supported = AtomOf(Connection, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE || ActiveWindow == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, Root, supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool takes = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The value length is divided by the atom size to get the number of atoms.
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count && !takes; ++i)
            takes = atoms[i] == ActiveWindow;
    }
    free(reply);
    return takes;
}

bool ActivateOnX11(QWindow *Window)
{
    // Off X11 the native interface is null, and the function reports failure so the caller falls
    // back.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // A window without a platform handle has no X window id yet.
    if (!connection || !Window->handle())
        return false;
    // The root window of the first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t activeWindow = AtomOf(connection, "_NET_ACTIVE_WINDOW");
    if (!ManagerTakesActivation(connection, root, activeWindow))
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(Window->winId());
    event.type = activeWindow;
    // The window manager gets the request marked as coming from the user, not from the
    // application.
    event.data.data32[0] = 2;  // source indication: the user's own request
    event.data.data32[1] = XCB_CURRENT_TIME;
    QWindow *focus = QGuiApplication::focusWindow();
    // Names the program's window that has focus now, or none.
    event.data.data32[2] = focus && focus->handle() ? xcb_window_t(focus->winId()) : xcb_window_t(XCB_NONE);
    // The substructure masks deliver the message to the window manager listening on the root
    // window.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    // Flushes so the request goes out now, not with the next batch.
    xcb_flush(connection);
    return true;
}
#endif

}

void ActivateForOperator(QWindow *Window)
{
    if (!Window)
        return;
#ifdef TROPOLOG_HAVE_XCB
    if (ActivateOnX11(Window))
        return;
#endif
    // Reached on non-X11 platforms, without a window manager that takes the request, or when no X
    // connection exists.
    Window->requestActivate();
}
