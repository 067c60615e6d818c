// A window manager on the test display, as the operator's desktop has one: openbox, started
// before the tests and waited for until it manages windows (it sets the root window's
// _NET_SUPPORTING_WM_CHECK). Without openbox installed the tests run without one.
#pragma once
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <cstdlib>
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
        if (!FProcess.waitForStarted(5000))
            return;
        QDeadlineTimer deadline(15000);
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
                xcb_send_event(connection, 0, root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                               reinterpret_cast<const char *>(&message));
                xcb_flush(connection);
                free(atom);
            }
        }
        xcb_disconnect(connection);
    }

private:
    QProcess FProcess;
    bool FRunning = false;
};
