// The whole program on a real X display: a temporary program folder with the shipped country
// table, the forms stopped after each test, and the waits a test needs without a window manager.
#pragma once
#include "core/prefixes.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "shell/main_window.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow));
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

    // The shown window gets the keyboard, once it is on the screen (there is no window manager).
    static bool GiveKeyboard(QWidget *Window)
    {
        if (!QTest::qWaitFor([Window] { return Window->isVisible(); }, 5000) || !QTest::qWaitForWindowExposed(Window, 5000))
            return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            Window->activateWindow();
            if (QTest::qWaitForWindowActive(Window, 3000))
                return true;
        }
        return false;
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
