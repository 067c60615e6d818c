// A window manager on the test display, as the operator's desktop has one: openbox, started
// before the tests and waited for until it manages windows (it sets the root window's
// _NET_SUPPORTING_WM_CHECK). Without openbox installed the tests run without one.
#pragma once
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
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

private:
    QProcess FProcess;
    bool FRunning = false;
};
