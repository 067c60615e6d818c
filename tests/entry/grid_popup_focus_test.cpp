// The keys after a command of the log grid's popup, through the real window and the real modal
// dialogs: every key goes to the widget that has the keyboard focus at that moment, and the
// focus colour shows only on the field that has it.
#include "entry_fixture.h"
#include "entry/field_editors.h"
#include "entry/log_grid.h"
#include "frame/vesta_db_grid.h"
#include "net/add_spot_form.h"
#include "net/dx_cluster_form.h"
#include "platform/messages.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

namespace {

class GridPopupFocusTest : public EntryLineTest {
protected:
    void SetUp() override
    {
        EntryLineTest::SetUp();
        EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
        EnterContact(QStringLiteral("S52AA"), QStringLiteral("5"), QStringLiteral("JN86AA"));
        // The real dialogs with their modal loop.
        DXCluster = new T_DXCluster;
        AddSpot = new T_AddSpot;
        DXCluster->LAN1Click();
    }
    void TearDown() override
    {
        delete AddSpot;
        AddSpot = nullptr;
        delete DXCluster;
        DXCluster = nullptr;
        EntryLineTest::TearDown();
    }

    // Where the keyboard goes: an open menu or dialog, else the focus widget.
    QWidget *KeyboardTarget() const
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget *focus = QApplication::focusWidget())
            return focus;
        return QApplication::activeWindow() ? QApplication::activeWindow() : Window;
    }
    void Key(int key) { QTest::keyClick(KeyboardTarget(), Qt::Key(key)); }
    void Type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(KeyboardTarget(), c.toLatin1());
    }

    // Right-click on the grid's first row (the grid takes the focus, as a click gives it) and
    // pick the item of the popup by its text.
    void RightClickFirstRowAndPick(const QString &itemText)
    {
        QWidget *viewport = Form->Grid->LogGrid->viewport();
        const QPoint at = Form->Grid->LogGrid->visualRect(Form->Grid->Model->index(0, 0)).center();
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &menuEvent);
        QMenu *menu = Form->Grid->PopupLog;
        ASSERT_TRUE(QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; }, 5000));
        QAction *item = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == itemText)
                item = action;
        ASSERT_NE(item, nullptr) << itemText.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
};

}

// Right-click on a row > an item (its dialog closed from the keyboard, or one without a dialog):
// the next contact typed blind goes into the entry line and is stored.
TEST_F(GridPopupFocusTest, AContactTypedAfterTheGridPopupsDialogsIsStored)
{
    const struct {
        const char *Item;
        QList<int> DialogKeys;
        const char *Call;
    } cases[] = {
        {"Send sked info", {Qt::Key_Escape}, "S53SKED"},
        // Enter steps from Callsign to Remarks, where it is OK.
        {"Announce DX spot", {Qt::Key_Return, Qt::Key_Return}, "S53SPOT"},
        // No dialog: the keys come back all the same.
        {"Unclaim QSO", {}, "S53CLAIM"},
    };
    int number = 3;  // after the two contacts of SetUp
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Item);
        TScopedMessageCapture messages;
        TypeInto(Form->Call, QString());
        ASSERT_EQ(QApplication::focusWidget(), Form->Call);
        bool dialogShown = false, dialogClosed = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!AddSpot->isVisible() || QApplication::activeModalWidget() != AddSpot)
                return;
            // The dialog gets the keyboard, as a window manager gives it to a new window.
            if (QApplication::activeWindow() != AddSpot) {
                AddSpot->activateWindow();
                return;
            }
            poll.stop();
            dialogShown = true;
            for (int key : c.DialogKeys)
                Key(key);
            dialogClosed = !AddSpot->isVisible();
            if (!dialogClosed)
                AddSpot->reject();
        });
        poll.start();
        RightClickFirstRowAndPick(QLatin1String(c.Item));
        if (!c.DialogKeys.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown; }, 5000));
            EXPECT_TRUE(dialogClosed) << "the dialog's own keys closed it";
        }
        // The window manager gives the keyboard back to the window the dialog came from.
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window, 5000));

        Type(QString::fromLatin1(c.Call).toLower());
        Key(Qt::Key_Space);
        Type(QStringLiteral("7"));
        Key(Qt::Key_Tab);
        Type(QStringLiteral("jn75ds"));
        Key(Qt::Key_Return);
        EXPECT_EQ(Cell(number, QStringLiteral("Call")), QLatin1String(c.Call));
        EXPECT_EQ(Cell(number, QStringLiteral("Received_WWL")), QStringLiteral("JN75DS"));
        EXPECT_EQ(QApplication::focusWidget(), Form->Call);
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        ++number;
    }
}

// The focus colour belongs to the field that has the keys: Call loses it to the grid, and does
// not get it back when the window is activated again while the grid keeps the keys.
TEST_F(GridPopupFocusTest, OnlyTheFieldThatHoldsTheKeysShowsTheFocusColour)
{
    const auto callColour = [this] { return Form->Call->palette().color(QPalette::Base); };
    TypeInto(Form->Call, QStringLiteral("S5"));
    ASSERT_EQ(callColour(), Form->SelectedInputColor);

    QWidget *viewport = Form->Grid->LogGrid->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, Form->Grid->LogGrid->visualRect(Form->Grid->Model->index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->Grid->LogGrid->hasFocus(); }, 5000));
    EXPECT_NE(callColour(), Form->SelectedInputColor);

    // Another window takes the keyboard and gives it back, as a dialog does.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 5000));
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window, 5000));
    EXPECT_TRUE(Form->Grid->LogGrid->hasFocus());
    EXPECT_NE(callColour(), Form->SelectedInputColor);

    // Back in Call: the colour is there again.
    QTest::mouseClick(Form->Call, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->Call->hasFocus(); }, 5000));
    EXPECT_EQ(callColour(), Form->SelectedInputColor);
}
