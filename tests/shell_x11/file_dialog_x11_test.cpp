// Keys after the file dialog on a real X display: File > Open or New typed from the keyboard
// through the X server (XTEST), a file name typed into the dialog with its completion list open,
// Enter, then a call, F11 and Alt+M typed on: every key reaches the entry line.
#include "core/custom_log.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "shell/main_window.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "x11_program_fixture.h"
#include "xtest_input.h"
#include <functional>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

class FileDialogOnX11 : public TProgramOnX11 {
protected:
    // The dialog's file-name field once it has the keyboard; else the dialog is closed.
    static QLineEdit *NameFieldWithTheKeyboard(QFileDialog *Dialog)
    {
        auto *name = Dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (GiveKeyboard(Dialog) && name && QTest::qWaitFor([name] { return name->hasFocus(); }, X11Patience))
            return name;
        ADD_FAILURE() << "the file dialog did not take the keyboard";
        Dialog->reject();
        return nullptr;
    }
    // A call, F11 and Alt+M typed after the dialog.
    static void KeysReachTheEntryLine(TXKeyboard &Keyboard)
    {
        // No list of the dialog is left open to take the next key, and Call has the keys, with no
        // request left at the window manager to move them.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return !QApplication::activePopupWidget() && QApplication::focusWidget() == LogForm->Call; }, X11Patience));
        EXPECT_TRUE(KeepsKeyboard(LogForm->Call->window()));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), LogForm->Call);
        Keyboard.Type(QStringLiteral("ok1two"));
        EXPECT_EQ(LogForm->Call->text(), QStringLiteral("OK1TWO"));
        // The entry line's shortcuts: F11 clears the line, Alt+M steps the mode.
        Keyboard.Key(TXKeyboard::F11);
        EXPECT_EQ(LogForm->Call->text(), QString());
        const QString mode = LogForm->Mode->currentText();
        Keyboard.Key('m', TXKeyboard::AltL);
        EXPECT_NE(LogForm->Mode->currentText(), mode);
        Keyboard.Type(QStringLiteral("s53bbb"));
        EXPECT_EQ(LogForm->Call->text(), QStringLiteral("S53BBB"));
    }

};

}

TEST_F(FileDialogOnX11, KeysTypedAfterFileOpenReachTheEntryLine)
{
    TXKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "no XTEST on the display";
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(ShowProgram());
    // Two contests in one folder: the dialog's completion offers both while a name is typed.
    ASSERT_TRUE(NewContest(Dir.filePath(QStringLiteral("alpha.vhf"))));
    ASSERT_TRUE(NewContest(Dir.filePath(QStringLiteral("alps.vhf"))));
    ASSERT_TRUE(GiveKeyboard(MainWindow));

    bool typed = false;
    WhenShown(MainWindow->OpenDlg, [&] {
        QLineEdit *name = NameFieldWithTheKeyboard(MainWindow->OpenDlg);
        if (!name)
            return;
        name->clear();
        keyboard.Type(QStringLiteral("alpha.vhf"));
        keyboard.Key(TXKeyboard::Return);
        typed = true;
    });
    // File > Open.
    keyboard.Key('f', TXKeyboard::AltL);
    keyboard.Key('o');
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed && !MainWindow->OpenDlg->isVisible(); }, X11Patience));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return MainWindow->ContestOpen && LogForm->Log && LogForm->Log->TableName == QLatin1String("alpha.dat"); },
        X11Patience));

    KeysReachTheEntryLine(keyboard);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FileDialogOnX11, KeysTypedAfterFileNewReachTheEntryLine)
{
    TXKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "no XTEST on the display";
    TScopedMessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(ShowProgram());
    ASSERT_TRUE(NewContest(Dir.filePath(QStringLiteral("alpha.vhf"))));
    ASSERT_TRUE(GiveKeyboard(MainWindow));

    bool typed = false;
    WhenShown(MainWindow->SaveDlg, [&] {
        QLineEdit *name = NameFieldWithTheKeyboard(MainWindow->SaveDlg);
        if (!name)
            return;
        // The contest data dialog comes next; it is filled in and closed.
        WhenShown(DataForm, [] {
            DataForm->ContestName->setText(QStringLiteral("Test"));
            DataForm->Call->SetText(QStringLiteral("S59ABC"));
            DataForm->WWL_sent->SetText(QStringLiteral("JN76TA"));
            DataForm->Frequency[3]->setChecked(true);
            DataForm->CloseButton->click();
            if (DataForm->isVisible()) {
                ADD_FAILURE() << "the contest data dialog refused to close";
                DataForm->hide();
            }
        });
        name->clear();
        // "alp" is a new contest; the completion offers alpha.vhf while it is typed.
        keyboard.Type(QStringLiteral("alp"));
        keyboard.Key(TXKeyboard::Return);
        typed = true;
    });
    // File > New.
    keyboard.Key('f', TXKeyboard::AltL);
    keyboard.Key('n');
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed && !MainWindow->SaveDlg->isVisible() && !DataForm->isVisible(); },
                                X11Patience));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return MainWindow->ContestOpen && LogForm->Log && LogForm->Log->TableName == QLatin1String("alp.dat"); },
        X11Patience));
    KeysReachTheEntryLine(keyboard);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
