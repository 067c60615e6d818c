// The program on a real X display as a newcomer first uses it: a fresh program folder, File > New
// from the keyboard, a name typed into the file dialog, the contest data dialog filled in with
// Tab and the arrow keys and closed with Escape, then three contacts typed into the entry line.
// Every key goes to the widget that has the keyboard focus at that moment. There is no window
// manager, so each new window is given the keyboard as one would click it.
#include "x11_program_fixture.h"
#include "entry/data_form.h"
#include "entry/field_editors.h"
#include "frame/globals.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/log_grid_model.h"
#include "platform/messages.h"
#include "shell/main_window.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class NewcomerOnX11 : public TProgramOnX11 {
protected:
    NewcomerOnX11() { FreshFolder = true; }
    // Where the keyboard goes: an open menu grabs it, else the focus widget has it.
    static QWidget *KeyboardTarget()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        return QApplication::focusWidget();
    }
    static void Keys(const std::initializer_list<std::pair<int, Qt::KeyboardModifiers>> &Presses)
    {
        for (const auto &[key, modifiers] : Presses)
            QTest::keyClick(KeyboardTarget(), Qt::Key(key), modifiers);
    }
    static void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) { Keys({{Key, Modifiers}}); }
    static void Type(const QString &Text)
    {
        for (QChar c : Text)
            QTest::keyClick(KeyboardTarget(), c.toLatin1());
    }

};

}

TEST_F(NewcomerOnX11, CreatesAContestAndLogsThreeContactsFromTheKeyboard)
{
    TScopedMessageCapture messages;
    CreateForms();
    MainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow, X11Patience));
    ASSERT_TRUE(GiveKeyboard(MainWindow));
    EXPECT_FALSE(LogForm->PanelVnosPodatkov->isEnabled());

    // What happens inside the modal dialogs, in the order they come up. A step that goes wrong
    // still closes its dialog, so that the test ends.
    bool fileDialogDone = false, dataFormDone = false;
    WhenShown(MainWindow->SaveDlg, [&] {
        auto *name = MainWindow->SaveDlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const bool ready = GiveKeyboard(MainWindow->SaveDlg) && name;
        // The name field has the keyboard; if not yet, a click puts it there.
        if (ready && !QTest::qWaitFor([name] { return name->hasFocus(); }, X11Patience))
            QTest::mouseClick(name, Qt::LeftButton);
        if (!ready || !name->hasFocus()) {
            ADD_FAILURE() << "the file dialog did not take the keyboard";
            MainWindow->SaveDlg->reject();
            return;
        }
        EXPECT_EQ(MainWindow->SaveDlg->windowTitle(), QStringLiteral("Start new vhf contest"));
        WhenShown(DataForm, [&] {
            EXPECT_TRUE(GiveKeyboard(DataForm));
            EXPECT_EQ(DataForm->windowTitle(), QStringLiteral("User information"));
            EXPECT_EQ(QApplication::focusWidget(), DataForm->ContestName);
            Type(QStringLiteral("Field day"));
            for (int i = 0; i < 7; ++i)  // past the day, month and year of both dates
                Key(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), DataForm->Call);
            Type(QStringLiteral("s59abc"));
            Key(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), DataForm->WWL_sent);
            Type(QStringLiteral("jn76to"));
            // The Band info page, its first band box; 144 MHz and 432 MHz.
            Keys({{Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_Tab, {}}});
            EXPECT_EQ(QApplication::focusWidget(), DataForm->Frequency[1]);
            Keys({{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Space, {}}, {Qt::Key_Down, {}}, {Qt::Key_Space, {}}});
            // Escape closes through the dialog's checks.
            Key(Qt::Key_Escape);
            if (DataForm->isVisible()) {
                ADD_FAILURE() << "the contest data dialog refused to close";
                DataForm->ContestName->setText(QStringLiteral("Field day"));
                DataForm->Call->SetText(QStringLiteral("S59ABC"));
                DataForm->WWL_sent->SetText(QStringLiteral("JN76TO"));
                DataForm->Frequency[3]->setChecked(true);
                DataForm->CloseButton->click();
            }
            dataFormDone = true;
        });
        Type(QStringLiteral("Field day"));
        Key(Qt::Key_Return);
        fileDialogDone = true;
    });
    // File > New.
    Key(Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, X11Patience));
    Key(Qt::Key_N);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dataFormDone; }, X11Patience));
    EXPECT_TRUE(fileDialogDone);
    EXPECT_FALSE(DataForm->isVisible());

    const QString contest = Dir.filePath(QStringLiteral("Field day.vhf"));
    EXPECT_TRUE(QFileInfo::exists(contest));
    ASSERT_TRUE(MainWindow->ContestOpen);
    EXPECT_EQ(MainWindow->windowTitle(), QStringLiteral("Field day (%1) - ").arg(contest) + T_Tropolog::DesignedCaption());
    EXPECT_EQ(LogForm->Band->count(), 2);
    EXPECT_EQ(LogForm->Band->currentText(), QStringLiteral("144 MHz"));

    // The entry line: call, Space past the mode to the received number, Tab to the locator, Enter.
    ASSERT_TRUE(GiveKeyboard(MainWindow));
    ASSERT_TRUE(QTest::qWaitFor([] { return !LogForm->Date->text().isEmpty(); }, X11Patience));
    EXPECT_EQ(QApplication::focusWidget(), LogForm->Call);
    const QStringList calls = {QStringLiteral("S51XYZ"), QStringLiteral("9A2BC"), QStringLiteral("OE3KAB")};
    const QStringList numbers = {QStringLiteral("012"), QStringLiteral("034"), QStringLiteral("007")};
    const QStringList locators = {QStringLiteral("jn75ds"), QStringLiteral("jn85ab"), QStringLiteral("jn87ct")};
    for (int i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].toStdString());
        Type(calls[i].toLower());
        Key(Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), LogForm->Received_QSO_number);
        Type(numbers[i]);
        Key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), LogForm->Received_WWL);
        Type(locators[i]);
        Key(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), LogForm->Call);
    }

    // The grid shows the three contacts.
    TLogGridModel *model = LogForm->Grid->Model;
    ASSERT_TRUE(QTest::qWaitFor([model] { return model->rowCount() == 3; }, X11Patience));
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->Text(row, TLogGridModel::ColumnOf(QStringLiteral("Call")));
    shown.sort();
    QStringList expected = calls;
    expected.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}
