// The operator types blind under a window manager: after a notice nobody asked for, a menu or
// the grid's popup closed without a command, a dialog of the menus closed, or a click beside the
// calls of the partial call search, the next keys typed through the X server reach the entry
// line and the contact is stored whole.
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/options_form.h"
#include "entry/partial_call_search_form.h"
#include "frame/globals.h"
#include "frame/partial_search_control.h"
#include "frame/vesta_db_grid.h"
#include "net/band_map_form.h"
#include "net/band_map_layout.h"
#include "net/packet_spots_form.h"
#include "net/spot_store.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "shell/main_window.h"
#include "blind_typing_fixture.h"
#include "window_manager.h"
#include "x11_program_fixture.h"
#include "xtest_input.h"
#include <QApplication>
#include <QDateTime>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class KeysAfterPopupsOnX11 : public TBlindTypingOnX11 {
protected:
    void SetUp() override { OpenForBlindTyping(QStringLiteral("blind.vhf")); }

    // The focus widget's class, for a failed wait.
    static const char *Focused()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none";
    }
    // Item of the menu bar's menu Top chosen by the pointer. The item's command runs in the
    // click, so Close runs first, once Window shows and has the keyboard (the command's modal
    // loop runs meanwhile).
    void ChooseFromMenu(QMenu *Top, QAction *Item, QWidget *Window, std::function<void()> Close)
    {
        QMenuBar *bar = MainWindow->menuBar();
        // The keys typed before the click are handled, and the window manager has given the main
        // window back after the last dialog, with no request left to take it away again.
        ASSERT_TRUE(KeepsKeyboard(MainWindow)) << "the keys were in " << Focused();
        Pointer.MoveTo(bar->mapToGlobal(bar->actionGeometry(Top->menuAction()).center()));
        Pointer.Click();
        ASSERT_TRUE(QTest::qWaitFor([Top] { return QApplication::activePopupWidget() == Top; }, X11Patience))
            << "the menu did not open; the keys were in " << Focused();
        WhenShown(Window, [Window, Close] {
            // A window left open would hold the test in its modal loop for ever: one that never
            // gets the keyboard, or that Close does not close, is hidden here and the test fails.
            if (!CloseWhenItHasTheKeyboard(Window, Close)) {
                ADD_FAILURE() << Window->metaObject()->className()
                              << (Window->isActiveWindow() ? " stayed open" : " never got the keyboard")
                              << "; the screen: " << TWindowManager::Describe();
                Window->hide();
            }
        });
        Pointer.MoveTo(Top->mapToGlobal(Top->actionGeometry(Item).center()));
        Pointer.Click();
        ASSERT_TRUE(QTest::qWaitFor([Window] { return !Window->isVisible(); }, X11Patience));
    }

    TXTest Pointer;
    TScopedMessageCapture Messages;
};

}

// A notice over the empty line and over a half-typed call: no box, the keys stay in the line.
TEST_F(KeysAfterPopupsOnX11, ANoticeTakesNoKeys)
{
    ShowNotice(QStringLiteral("Lost /dev/ttyUSB0: Input/output error"), mtError);
    TypeContact(QStringLiteral("ok1aaa 23 jn87bb"));
    Keyboard.Type(QStringLiteral("ok1b"));
    ShowNotice(QStringLiteral("Can not connect to dx cluster"), mtError);
    TypeContact(QStringLiteral("bb 24 jn87cc"));
    EXPECT_EQ(Stored(), (QStringList{QStringLiteral("OK1AAA 23 JN87BB"), QStringLiteral("OK1BBB 24 JN87CC")}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Messages.Texts().isEmpty()) << Messages.Texts().join(QLatin1Char('|')).toStdString();
}

// Alt+F, then Escape in the middle of a call: the menu bar gives the keys back to Call.
TEST_F(KeysAfterPopupsOnX11, AMenuClosedWithoutACommandGivesTheKeysBack)
{
    Keyboard.Type(QStringLiteral("ok1m"));
    Keyboard.Key('f', TXKeyboard::AltL);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, X11Patience));
    Keyboard.Key(TXKeyboard::Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == LogForm->Call; }, X11Patience))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    TypeContact(QStringLiteral("nu 25 jn87dd"));
    EXPECT_EQ(Stored(), QStringList{QStringLiteral("OK1MNU 25 JN87DD")});
    EXPECT_EQ(LogForm->Log->TableName, QStringLiteral("blind.dat")) << "File > New did not run";
}

// The grid's popup closed by Escape or a click beside it: the keys go back to the field that
// had them.
TEST_F(KeysAfterPopupsOnX11, TheGridPopupClosedWithoutAnItemGivesTheKeysBack)
{
    TypeContact(QStringLiteral("ok1aaa 23 jn87bb"));
    ASSERT_EQ(Stored().size(), 1);
    QTableView *grid = LogForm->Grid->LogGrid;
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "a click beside it");
        // The last row shown: the grid reopens at its end after each contact.
        const QModelIndex last = grid->model()->index(grid->model()->rowCount() - 1, 1);
        const QPoint row = grid->viewport()->mapToGlobal(grid->visualRect(last).center());
        Keyboard.Type(escape ? QStringLiteral("ok1g") : QStringLiteral("ok1h"));
        Pointer.MoveTo(row);
        Pointer.Click(3);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == LogForm->Grid->PopupLog; }, X11Patience));
        if (escape) {
            Keyboard.Key(TXKeyboard::Escape);
        } else {
            // The bare desktop, away from every window.
            Pointer.MoveTo(QPoint(1270, 1010));
            Pointer.Click();
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, X11Patience));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == LogForm->Call; }, X11Patience))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        TypeContact(escape ? QStringLiteral("gg 26 jn87ee") : QStringLiteral("hh 27 jn87ff"));
    }
    EXPECT_EQ(Stored(), (QStringList{QStringLiteral("OK1AAA 23 JN87BB"), QStringLiteral("OK1GGG 26 JN87EE"),
                                     QStringLiteral("OK1HHH 27 JN87FF")}));
}

// A double click on a spot in the packet spots window and in the band map takes the spot's call
// into the entry line: the keys go with it, and the rest of the contact typed blind is stored. The
// spot window opens under the pointer, as it does for an operator; a few rounds, since whether the
// window manager still holds the spot window's own requests when the entry window asks varies.
TEST_F(KeysAfterPopupsOnX11, ASpotTakenByADoubleClickGivesTheKeysToTheEntryLine)
{
    const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm"));
    QStringList expected;
    for (int round = 0; round < 3; ++round) {
        for (const bool packet : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(packet ? "packet spots" : "band map").arg(round).toStdString());
            const QString call = QStringLiteral("S51%1%2").arg(packet ? 'P' : 'B').arg(QChar('A' + round));
            const qint64 hz = 144300000 + (packet ? 0 : 10000) + round * 20000;
            MainWindow->SpotStore->AddSpotToBandMap(call, time, QStringLiteral("B"), QStringLiteral("S50X"), QString(), hz);
            QPoint spot;
            if (packet) {
                if (MainWindow->BandMap)
                    MainWindow->BandMap->close();
                MainWindow->MenuItemViewPacketSpots->trigger();
                ASSERT_TRUE(MainWindow->PacketSpots);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow->PacketSpots, X11Patience));
                QTableView *grid = MainWindow->PacketSpots->RxDBGrid1;
                QModelIndex cell;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        for (int row = 0; row < grid->model()->rowCount() && !cell.isValid(); ++row)
                            if (grid->model()->index(row, 0).data().toString() == call)
                                cell = grid->model()->index(row, 0);
                        return cell.isValid();
                    },
                    X11Patience));
                spot = grid->viewport()->mapToGlobal(grid->visualRect(cell).center());
            } else {
                MainWindow->PacketSpots->close();
                MainWindow->MenuItemViewBandMap->trigger();
                ASSERT_TRUE(MainWindow->BandMap);
                T_BandMap *map = MainWindow->BandMap;
                ASSERT_TRUE(QTest::qWaitForWindowExposed(map, X11Patience));
                map->SetFrequency(hz);
                const TBandMapLabel *label = nullptr;
                for (const TBandMapLabel &l : map->Layout.Labels)
                    if (l.Call == call)
                        label = &l;
                ASSERT_NE(label, nullptr);
                spot = map->BandMap->mapToGlobal(QPoint(label->Left + 2, label->Y));
            }
            // The operator works in the entry line, then double-clicks the spot.
            ASSERT_TRUE(GiveKeyboard(MainWindow));
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == LogForm->Call; }, X11Patience));
            Pointer.MoveTo(spot);
            Pointer.DoubleClickAt(spot);
            ASSERT_TRUE(QTest::qWaitFor([&] { return LogForm->Call->text() == call; }, X11Patience));
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == LogForm->Call; }, X11Patience))
                << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
            const QString exchange = QStringLiteral(" %1 jn87a%2").arg(31 + expected.size()).arg(QChar(char16_t(u'a' + expected.size())));
            TypeContact(exchange);
            expected << (call + exchange.toUpper());
        }
    }
    EXPECT_EQ(Stored(), expected);
}

// Settings > User data opened over a half-typed contact and closed by Escape, by the window
// manager's close (the title bar's button), and by its own Close; Options opened with the
// received number typed and closed by Escape; a click in the partial call search between two
// listed calls, and one above the first: each time the contact is there whole, nothing is filled
// in, the keys are in the field that had them, and the rest typed blind completes the contact.
TEST_F(KeysAfterPopupsOnX11, AClosedDialogOrAClickBesideTheCallsLeavesAHalfTypedContactWhole)
{
    const struct {
        const char *Way;
        std::function<void()> Close;
    } ways[] = {{"Escape", [this] { Keyboard.Key(TXKeyboard::Escape); }},
                {"the window manager's close", [] { TWindowManager::Close(DataForm); }},
                {"its Close button", [this] {
                     Pointer.MoveTo(DataForm->CloseButton->mapToGlobal(DataForm->CloseButton->rect().center()));
                     Pointer.Click();
                 }}};
    QStringList expected;
    char last = 'a';
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Way);
        Keyboard.Type(QStringLiteral("s51u"));
        ASSERT_NO_FATAL_FAILURE(
            ChooseFromMenu(MainWindow->MenuSettings, MainWindow->MenuItemSettingsUserData, DataForm, way.Close));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == LogForm->Call; }, X11Patience)) << Focused();
        EXPECT_EQ(LogForm->Call->text(), QStringLiteral("S51U"));
        const QString rest = QStringLiteral("d%1 %2 jn76u%1").arg(QChar(last)).arg(51 + expected.size());
        TypeContact(rest);
        expected << QStringLiteral("S51U") + rest.toUpper();
        ++last;
    }

    {
        SCOPED_TRACE("Options");
        Keyboard.Type(QStringLiteral("s51ofa 70"));
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(MainWindow->MenuSettings, MainWindow->MenuItemSettingsOptions, Options,
                                               [this] { Keyboard.Key(TXKeyboard::Escape); }));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == LogForm->Received_QSO_number; }, X11Patience))
            << Focused();
        TypeContact(QStringLiteral(" jn76fa"));
        expected << QStringLiteral("S51OFA 70 JN76FA");
        ASSERT_EQ(Stored(), expected);
    }

    // The stored S51UDA and S51UDB are listed for "s51ud".
    MainWindow->MenuItemViewPartialCallSearch->trigger();
    TCPartialSearch *list = PartialCallSearch->PartialSearch;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window(), X11Patience));
    ASSERT_TRUE(GiveKeyboard(MainWindow));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == LogForm->Call; }, X11Patience)) << Focused();
    for (const bool between : {true, false}) {
        SCOPED_TRACE(between ? "between two listed calls" : "above the first");
        Keyboard.Type(QStringLiteral("s51ud"));
        ASSERT_TRUE(QTest::qWaitFor(
            [list, between] {
                list->LayOut();
                return list->DrawnCalls().size() == 3 + (between ? 0 : 1);
            },
            X11Patience));
        const TCPartialSearch::TPartialCall first = list->DrawnCalls().at(0);
        ASSERT_EQ(list->DrawnCalls().at(1).Top, first.Bottom);
        // The line where the first call ends and the next begins; above the first, the
        // window's margin.
        const QPoint at =
            list->mapToGlobal(QPoint((first.Left + first.Right) / 2, between ? first.Bottom : first.Top - 2));
        Pointer.MoveTo(at);
        Pointer.Click();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == LogForm->Call; }, X11Patience)) << Focused();
        EXPECT_EQ(LogForm->Call->text(), QStringLiteral("S51UD"));
        const QString rest = QStringLiteral("%1 %2 jn76u%1").arg(QChar(last)).arg(51 + expected.size());
        TypeContact(rest);
        expected << QStringLiteral("S51UD") + rest.toUpper();
        ++last;
    }
    EXPECT_EQ(Stored(), expected);
    EXPECT_TRUE(Messages.Texts().isEmpty()) << Messages.Texts().join(QLatin1Char('|')).toStdString();
}
