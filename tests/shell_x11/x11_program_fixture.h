// The whole program on a real X display: a temporary program folder with the shipped country
// table, the forms stopped after each test, and the waits a test needs for a window to have the
// keyboard and to go.
#pragma once
#include "core/prefixes.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "shell/main_window.h"
#include "window_manager.h"
#include "xtest_input.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

class TProgramOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        qputenv("TROPOLOG_HOME", QFile::encodeName(Dir.path()));
        // The country table the program ships (a small one from the test data): no start warns.
        QStringList lines;
        if (ReadTextLines(QStringLiteral(TROPOLOG_TEST_DATA "/cty_small.dat"), lines, nullptr))
            WriteCountryTable(Dir.filePath(QStringLiteral("Country.dat")), ReadCtyPrefixes(lines));
        // No broadcast address from this machine's network: the test talks to loopback only.
        // A newcomer's folder has no INI file at all.
        if (!FreshFolder)
            TIniFile(Dir.filePath(QStringLiteral("Tropolog.ini")))
                .WriteBool(QStringLiteral("Network"), QStringLiteral("AutoAssignIP"), false);
    }
    void TearDown() override
    {
        if (MainWindow) {
            MainWindow->close();
            DestroyForms();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        qunsetenv("TROPOLOG_HOME");
    }

    void ShowProgram()
    {
        CreateForms();
        MainWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow, X11Patience));
    }
    // File > New with the contest data dialog filled in and closed.
    bool NewContest(const QString &File)
    {
        QTimer::singleShot(0, [] {
            DataForm->ContestName->setText(QStringLiteral("Test"));
            DataForm->Call->SetText(QStringLiteral("S59ABC"));
            DataForm->WWL_sent->SetText(QStringLiteral("JN76TA"));
            DataForm->Frequency[3]->setChecked(true);
            DataForm->Frequency[4]->setChecked(true);
            DataForm->CloseButton->click();
        });
        return MainWindow->NewContest(File);
    }

    // The milliseconds left before Deadline, for a wait that takes an int.
    static int Left(const QDeadlineTimer &Deadline) { return int(std::max<qint64>(Deadline.remainingTime(), 0)); }

    // Whether Window has the keyboard and keeps it: it is active once the window manager has
    // handled every request made before, so none is left to move the keyboard elsewhere after.
    // Waits for it without asking.
    static bool KeepsKeyboard(QWidget *Window, int Milliseconds = X11Patience)
    {
        const QDeadlineTimer deadline(Milliseconds);
        while (!deadline.hasExpired() && QTest::qWaitForWindowActive(Window, Left(deadline)))
            if (TWindowManager::Settle(Left(deadline)) && Window->isActiveWindow())
                return true;
        return false;
    }
    // The shown window gets the keyboard, once it is on the screen, and keeps it (above). It asks
    // again only when the window manager has handled the request before and the window has not
    // got the keyboard or has lost it to a request that was on its way.
    static bool GiveKeyboard(QWidget *Window, int Milliseconds = X11Patience)
    {
        const QDeadlineTimer deadline(Milliseconds);
        if (!QTest::qWaitFor([Window] { return Window->isVisible(); }, Left(deadline)) ||
            !QTest::qWaitForWindowExposed(Window, Left(deadline)))
            return false;
        for (int ask = 0; ask < 3 && !deadline.hasExpired(); ++ask) {
            if (!Window->isActiveWindow())
                Window->activateWindow();
            if (TWindowManager::Settle(Left(deadline)) && Window->isActiveWindow())
                return true;
        }
        return false;
    }
    // Closes the shown window by Close (a key, a click, the window manager's close) once it has
    // the keyboard. A close that came while the keyboard was still on its way to another window
    // is lost: Close runs again, up to three times in all, only when the window manager and this
    // program have handled the one before and the window is still open. False when it is open
    // at the end.
    static bool CloseWhenItHasTheKeyboard(QWidget *Window, const std::function<void()> &Close,
                                          int Milliseconds = X11Patience)
    {
        const QDeadlineTimer deadline(Milliseconds);
        const QPointer<QWidget> shown(Window);
        for (int attempt = 0; attempt < 3 && shown && shown->isVisible() && !deadline.hasExpired(); ++attempt) {
            if (!KeepsKeyboard(Window, Left(deadline)))
                break;
            Close();
            TWindowManager::Settle(Left(deadline));
        }
        return !shown || !shown->isVisible();
    }
    // Runs Step once Window shows; the modal loop that shows it runs meanwhile. A window freed
    // before it showed ends the wait.
    static void WhenShown(QWidget *Window, std::function<void()> Step)
    {
        auto *poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [poll, Window = QPointer<QWidget>(Window), Step] {
            if (Window && !Window->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            if (Window)
                Step();
        });
        poll->start();
    }

    QTemporaryDir Dir;
    bool FreshFolder = false;
};
