// A window manager on the test display, as the operator's desktop has one: openbox, started
// before the tests and waited for until it manages windows (it sets the root window's
// _NET_SUPPORTING_WM_CHECK). Without openbox installed the tests run without one.
#pragma once
#include "xtest_input.h"
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xcb/xcb.h>

class TWindowManager {
public:
    TWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return;
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(openbox, {QStringLiteral("--sm-disable")});
        if (!FProcess.waitForStarted(X11Patience))
            return;
        QDeadlineTimer deadline(X11Patience);
        while (!deadline.hasExpired() && FProcess.state() == QProcess::Running && !Managing())
            QThread::msleep(20);
        FRunning = Managing();
    }
    ~TWindowManager()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(3000))
            FProcess.kill();
        FProcess.waitForFinished(3000);
    }
    TWindowManager(const TWindowManager &) = delete;
    TWindowManager &operator=(const TWindowManager &) = delete;

    // Whether a window manager manages the display's windows.
    static bool Managing()
    {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        bool managing = false;
        if (!xcb_connection_has_error(connection)) {
            static const char name[] = "_NET_SUPPORTING_WM_CHECK";
            xcb_intern_atom_reply_t *atom =
                xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            if (atom && atom->atom != XCB_ATOM_NONE) {
                xcb_get_property_reply_t *property = xcb_get_property_reply(
                    connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                managing = property && xcb_get_property_value_length(property) == 4;
                free(property);
            }
            free(atom);
        }
        xcb_disconnect(connection);
        return managing;
    }
    bool Running() const { return FRunning; }

    // Waits until the window manager has handled every request made before, this program's own
    // included, and this program has read the events that came of them. A request still on its
    // way, such as one to activate the main window, would otherwise move the keyboard away from
    // a window shown after it. The window manager answers a request for the frame extents of a
    // window it does not manage (_NET_REQUEST_FRAME_EXTENTS) in turn, after the others.
    static bool Settle(int Milliseconds = X11Patience)
    {
        QDeadlineTimer deadline(Milliseconds);
        // This program's requests are at the X server, ahead of the one below.
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (xcb_connection_t *own = x11 ? x11->connection() : nullptr)
            free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        bool answered = true;
        if (Managing()) {
            const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            const xcb_window_t probe = xcb_generate_id(connection);
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
            const xcb_atom_t request = AtomOf(connection, "_NET_REQUEST_FRAME_EXTENTS");
            const xcb_atom_t extents = AtomOf(connection, "_NET_FRAME_EXTENTS");
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = probe;
            message.type = request;
            xcb_send_event(connection, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&message));
            xcb_flush(connection);
            answered = QTest::qWaitFor(
                [connection, probe, extents] {
                    bool seen = false;
                    while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                        seen = seen || ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                        change->window == probe && change->atom == extents);
                        free(event);
                    }
                    return seen;
                },
                int(std::max<qint64>(deadline.remainingTime(), 0)));
            xcb_destroy_window(connection, probe);
        }
        // The events the window manager made for this program are read before this mark.
        answered = TInputMarks::Pass(connection) && answered;
        xcb_disconnect(connection);
        return answered;
    }

    // Asks the window manager to close Window as its title bar's close button does (the
    // request a pager sends, _NET_CLOSE_WINDOW); the window gets WM_DELETE_WINDOW.
    static void Close(QWidget *Window)
    {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection)) {
            static const char name[] = "_NET_CLOSE_WINDOW";
            xcb_intern_atom_reply_t *atom =
                xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
            if (atom) {
                xcb_client_message_event_t message{};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = xcb_window_t(Window->window()->winId());
                message.type = atom->atom;
                message.data.data32[0] = XCB_CURRENT_TIME;
                message.data.data32[1] = 2;  // the user's own request
                const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
                // A connection closed at once can take a request the X server has not read
                // yet with it: on a busy machine the close was lost. The check's round trip
                // comes back once the server has passed the message on.
                free(xcb_request_check(
                    connection, xcb_send_event_checked(connection, 0, root,
                                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                       reinterpret_cast<const char *>(&message))));
                free(atom);
            }
        }
        xcb_disconnect(connection);
    }

    // The windows the window manager lists, with their names and states, the active one and
    // the one with the keyboard: what a failed wait shows.
    static std::string Describe()
    {
        std::string text;
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return "no display";
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto windows = [c, root](const char *Name) {
            std::vector<xcb_window_t> list;
            xcb_get_property_reply_t *p =
                xcb_get_property_reply(c, xcb_get_property(c, 0, root, AtomOf(c, Name), XCB_ATOM_WINDOW, 0, 1024), nullptr);
            if (p) {
                const auto *w = static_cast<const xcb_window_t *>(xcb_get_property_value(p));
                list.assign(w, w + xcb_get_property_value_length(p) / 4);
            }
            free(p);
            return list;
        };
        auto hex = [](uint32_t v) { return QString::number(v, 16).prepend(QStringLiteral("0x")).toStdString(); };
        const std::vector<xcb_window_t> active = windows("_NET_ACTIVE_WINDOW");
        text += "active " + (active.empty() ? std::string("none") : hex(active[0]));
        xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        text += ", focus " + (focus ? hex(focus->focus) : std::string("?"));
        free(focus);
        for (xcb_window_t w : windows("_NET_CLIENT_LIST_STACKING")) {
            text += "\n  " + hex(w) + " \"";
            xcb_get_property_reply_t *name = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, AtomOf(c, "_NET_WM_NAME"), AtomOf(c, "UTF8_STRING"), 0, 256), nullptr);
            if (name)
                text += std::string(static_cast<const char *>(xcb_get_property_value(name)),
                                    size_t(xcb_get_property_value_length(name)));
            free(name);
            text += "\"";
            xcb_get_property_reply_t *state = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, AtomOf(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
            if (state) {
                const auto *a = static_cast<const xcb_atom_t *>(xcb_get_property_value(state));
                for (int i = 0; i < xcb_get_property_value_length(state) / 4; ++i) {
                    xcb_get_atom_name_reply_t *n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a[i]), nullptr);
                    if (n)
                        text += " " + std::string(xcb_get_atom_name_name(n), size_t(xcb_get_atom_name_name_length(n)));
                    free(n);
                }
            }
            free(state);
        }
        xcb_disconnect(c);
        return text;
    }

private:
    static xcb_atom_t AtomOf(xcb_connection_t *Connection, const char *Name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, uint16_t(strlen(Name)), Name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    QProcess FProcess;
    bool FRunning = false;
};
