// Keys typed into the running program's entry window, as tests of the whole program need them.
#pragma once
#include "frame/globals.h"
#include "entry/log_form.h"
#include "entry/field_editors.h"
#include "shell/main_window.h"
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// Focuses a control as the operator would and types the keys into whatever has the focus.
inline void TypeInto(QWidget *control, const QString &keys)
{
    control->setFocus(Qt::MouseFocusReason);
    for (QChar key : keys)
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
}

// A contact typed into the main window's entry line: call, received number, locator, Enter.
inline void EnterContact(const QString &call, const QString &received, const QString &wwl)
{
    // The operator's keys go to the main window once a dialog has closed.
    if (QApplication::activeWindow() != MainWindow) {
        MainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow));
    }
    // The entry window's clock fills the date and time.
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->Date->text().isEmpty(); }, 10000));
    TypeInto(LogForm->Call, call);
    TypeInto(LogForm->Received_QSO_number, received);
    TypeInto(LogForm->Received_WWL, wwl);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}
