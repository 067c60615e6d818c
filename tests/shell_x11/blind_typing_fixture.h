#pragma once
// The whole program on X11 with a fresh contest open and the keys in Call, for tests that type
// contacts blind as an operator does and then read what the table holds.

#include "core/contest_table.h"
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "window_manager.h"
#include "x11_program_fixture.h"
#include "xtest_input.h"
#include <QApplication>
#include <gtest/gtest.h>

class TBlindTypingOnX11 : public TProgramOnX11 {
protected:
    // Shows the program under the window manager, creates ContestFile in the test folder and
    // waits until Call has the keys and the clock has filled the date.
    void OpenForBlindTyping(const QString &ContestFile)
    {
        TProgramOnX11::SetUp();
        if (!TWindowManager::Managing())
            GTEST_SKIP() << "no window manager on the display";
        ASSERT_TRUE(Keyboard.Ready()) << "no XTEST on the display";
        ASSERT_NO_FATAL_FAILURE(ShowProgram());
        ASSERT_TRUE(NewContest(Dir.filePath(ContestFile)));
        ASSERT_TRUE(GiveKeyboard(MainWindow));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == LogForm->Call; }, X11Patience));
        // The entry window's clock fills the date and time.
        ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->Date->text().isEmpty(); }, X11Patience));
    }
    // The contacts stored, in number order, each with its received number and locator.
    static QStringList Stored()
    {
        QStringList rows;
        TQuery query(*LogForm->Log->Database(),
                     QStringLiteral("SELECT Call, Received_QSO_number, Received_WWL FROM %1 ORDER BY Sent_QSO_number")
                         .arg(ContestTableName));
        while (query.Next())
            rows << QStringList{query.Text(0), query.Text(1), query.Text(2)}.join(QLatin1Char(' '));
        return rows;
    }
    // The rest of a contact typed blind, then Enter.
    void TypeContact(const QString &Keys)
    {
        Keyboard.Type(Keys);
        Keyboard.Key(TXKeyboard::Return);
    }

    TXKeyboard Keyboard;
};
