// The partial call search window: its tables and imports, its dock group in a host and in the
// dock site with the placement kept in [ParitalCallSearch], and its interplay with the entry line.
#include "core/library_import.h"
#include "frame/partial_search_control.h"
#include "core/search_fixture.h"
#include "entry/partial_call_search_form.h"
#include "entry_fixture.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "frame/dock_host.h"
#include "frame/frame_fixture.h"
#include "frame/placement.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {

const QString Section = QStringLiteral("ParitalCallSearch");

QPoint Inside(const TCPartialSearch::TPartialCall &call)
{
    return {(call.Left + call.Right) / 2, (call.Top + call.Bottom) / 2};
}

// A left click on the listed call, after the list was laid out.
bool ClickCall(TCPartialSearch *list, const QString &call)
{
    list->LayOut();
    for (const auto &drawn : list->DrawnCalls()) {
        if (drawn.Call != call)
            continue;
        QMouseEvent event(QEvent::MouseButtonRelease, Inside(drawn), list->mapToGlobal(Inside(drawn)), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list, &event);
        return true;
    }
    return false;
}

QStringList Listed(TCPartialSearch *list)
{
    list->LayOut();
    QStringList calls;
    for (const auto &drawn : list->DrawnCalls())
        calls << drawn.Call;
    return calls;
}

class PartialCallSearchTables : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        AddContact(QStringLiteral("S53CA"), B144, 1, QStringLiteral("JN76TO"));
        AddContact(QStringLiteral("S53CB"), B432, 1, QStringLiteral("JN76TO"));
        AddContact(QStringLiteral("S53CWWWWWWWWWWWW"), B144, 2, QStringLiteral("JN76TO"));
    }
};

// The window beside the frame's main window with its dock site "DockSite1".
class PartialCallSearchGroup : public TFrameTest {
protected:
    void SetUp() override
    {
        TFrameTest::SetUp();
        Ini = std::make_unique<TIniFile>(IniName);
        Item.setCheckable(true);
    }
    void TearDown() override
    {
        // The forms go before the main window, whose dock site may hold their groups.
        Forms.clear();
        FlushDeletes();
        Ini.reset();
        TFrameTest::TearDown();
    }
    T_PartialCallSearch *NewForm()
    {
        Forms.push_back(std::make_unique<T_PartialCallSearch>());
        Forms.back()->LoadPlacement(*Ini, &Item);
        FlushDeletes();
        return Forms.back().get();
    }

    std::unique_ptr<TIniFile> Ini;
    QAction Item{QStringLiteral("Partial call search")};
    std::vector<std::unique_ptr<T_PartialCallSearch>> Forms;
};

// The entry window with the search window as the program has it: the global PartialCallSearch on
// the same contest table and library.
class PartialCallSearchEntry : public EntryLineTest {
protected:
    void SetUp() override
    {
        EntryLineTest::SetUp();
        Search = new T_PartialCallSearch;
        PartialCallSearch = Search;
        Search->LogTableAfterOpen(Db.get());
        Search->Engine().SetLibrary(&Library);
        Search->resize(300, 200);
        Search->FloatGroup();
        Search->Group()->show();
        List = Search->PartialSearch;
    }
    void TearDown() override
    {
        delete Search;
        EntryLineTest::TearDown();
    }

    T_PartialCallSearch *Search = nullptr;
    TCPartialSearch *List = nullptr;
};

}

TEST_F(PartialCallSearchTables, WindowBindsTheTablesAndImports)
{
    TScopedMessageCapture messages;
    T_PartialCallSearch window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Partial call search"));
    window.LogTableAfterOpen(Db.get());
    window.LibTable.Open(QStringLiteral("vhfmstr"), Dir.path());
    window.Engine().SetLibrary(&window.LibTable);

    // An import is searched from the next keystroke on.
    QSignalSpy status(&window, &T_PartialCallSearch::StatusText);
    window.ImportVHF(TestDataPath(QStringLiteral("library_small.vhf")));
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.first().first().toString(), QStringLiteral("Imported 4 QSOs to Library!"));
    window.PartialSearch->resize(300, 200);
    window.PartialSearch->Search(QStringLiteral("S5"), B144, 0, QString());
    EXPECT_EQ(window.Engine().ResultLines(), QStringList({"S53CA=1", "S53CB=2", "S53CWWWWWWWWWWWW=1", "S51A=3"}));
    EXPECT_EQ(Listed(window.PartialSearch), QStringList({"S53CA", "S53CB", "S53CWWWWWWWWWWWW", "S51A"}));

    window.CloseLibrary();
    window.ImportVHF(TestDataPath(QStringLiteral("library_small.vhf")));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("The call library is not open.")});
    window.LogTableBeforeClose();
}

TEST_F(PartialCallSearchGroup, FloatsInAHostAndDocksIntoDockSite1)
{
    T_PartialCallSearch *form = NewForm();
    TVestaDockGroup *group = form->Group();
    EXPECT_EQ(group->IniSection, Section);
    // A fresh INI file: floating, hidden, its View item unchecked.
    ASSERT_TRUE(group->Floating());
    EXPECT_EQ(group->Host()->windowTitle(), QStringLiteral("Partial call search"));
    EXPECT_TRUE(group->isHidden());
    EXPECT_FALSE(Item.isChecked());
    EXPECT_EQ(form->PartialSearch->parentWidget(), group);

    group->show();
    EXPECT_TRUE(Item.isChecked());
    group->ManualDock(Main->DockSite1, QRect(10, 20, 260, 150));
    FlushDeletes();
    EXPECT_EQ(group->DockSite(), Main->DockSite1);
    EXPECT_EQ(group->geometry(), QRect(10, 20, 260, 150));
    EXPECT_TRUE(form->PartialSearch->isVisible());
    // The imports' menu opens over the list.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), form->PartialSearch->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form->PartialSearch, &menu);
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    form->PopupMenu1->hide();
    // Closing a floating host hides the group and unchecks its item.
    group->ManualFloat(QRect(300, 200, 280, 180));
    ASSERT_TRUE(group->Floating());
    group->Host()->SysCommand(SC_CLOSE);
    EXPECT_TRUE(group->isHidden());
    EXPECT_FALSE(Item.isChecked());
}

TEST_F(PartialCallSearchGroup, PlacementRoundTripsThroughItsSection)
{
    struct TCase {
        const char *Name;
        bool Docked;
        bool Visible;
        bool Dockable;
        QRect Bounds;
    };
    const TCase cases[] = {
        {"docked and showing", true, true, true, QRect(15, 25, 240, 130)},
        {"floating and hidden", false, false, true, QRect(320, 210, 280, 180)},
        {"floating, showing, not dockable", false, true, false, QRect(100, 120, 300, 160)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Ini->EraseSection(Section);
        TVestaDockGroup *group = NewForm()->Group();
        group->setVisible(c.Visible);
        if (c.Docked) {
            group->ManualDock(Main->DockSite1, c.Bounds);
        } else {
            group->Host()->setGeometry(c.Bounds);
            group->Host()->SetDockClient(c.Dockable);
        }
        FlushDeletes();
        SaveDockGroup(*Ini, group, &Item);
        EXPECT_EQ(Ini->ReadBool(Section, QStringLiteral("Floating"), !c.Docked), !c.Docked);
        Forms.clear();
        FlushDeletes();

        TVestaDockGroup *again = NewForm()->Group();
        if (c.Docked) {
            EXPECT_EQ(again->DockSite(), Main->DockSite1);
            EXPECT_EQ(again->geometry(), c.Bounds);
        } else {
            ASSERT_TRUE(again->Floating());
            EXPECT_EQ(again->Host()->geometry(), c.Bounds);
            EXPECT_EQ(again->Host()->DockClient(), c.Dockable);
        }
        EXPECT_EQ(again->isVisible(), c.Visible);
        EXPECT_EQ(Item.isChecked(), c.Visible);
        Forms.clear();
        FlushDeletes();
    }
}

TEST_F(PartialCallSearchEntry, TypingIntoTheEntryLineFillsTheList)
{
    TypeInto(Form->Call, QStringLiteral("S53A"));
    EXPECT_EQ(Search->Engine().ResultLines(), QStringList{QStringLiteral("S53AB=3")});
    EXPECT_EQ(Listed(List), QStringList{QStringLiteral("S53AB")});
    // The search window's engine answers; the entry window's own stays unused.
    EXPECT_TRUE(Engine->ResultLines().isEmpty());
    QTest::keyClick(Form->Call, 'b');
    ASSERT_TRUE(Form->LocatorLabels[1]);
    EXPECT_EQ(Form->LocatorLabels[1]->text(), QStringLiteral("JN76PO"));

    // A complete locator lists its stations.
    Options->CheckAutoSearchByWWL->setChecked(true);
    Form->Received_WWL->SetText(QStringLiteral("JN88EF"));
    EXPECT_EQ(Listed(List), QStringList{QStringLiteral("OE3XYZ")});
}

TEST_F(PartialCallSearchEntry, AClickedCallGoesToTheEntryLineWhileItShows)
{
    TypeInto(Form->Call, QStringLiteral("S53"));
    Form->Remarks->setFocus();
    ASSERT_TRUE(ClickCall(List, QStringLiteral("S53AB")));
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S53AB"));
    EXPECT_EQ(QApplication::focusWidget(), Form->Call);
    EXPECT_EQ(Form->Call->cursorPosition(), 5);
    // The call's own handling ran: a new search and its locators in the status line.
    EXPECT_EQ(Search->Engine().ResultLines(), QStringList{QStringLiteral("S53AB=3")});
    ASSERT_TRUE(Form->LocatorLabels[1]);
    EXPECT_EQ(Form->LocatorLabels[1]->text(), QStringLiteral("JN76PO"));

    // The entry window's group hidden: the click changes nothing.
    Form->Call->SetText(QStringLiteral("S53"));
    Form->Group()->hide();
    ASSERT_TRUE(ClickCall(List, QStringLiteral("S53BAD")));
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S53"));
}

TEST_F(PartialCallSearchEntry, AClickedCallGivesTheEntryWindowTheKeyboard)
{
    TypeInto(Form->Call, QStringLiteral("S53"));
    // The click makes the floating search window the active one ...
    QWidget *host = Search->Group()->window();
    ASSERT_NE(host, Window);
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    ASSERT_TRUE(ClickCall(List, QStringLiteral("S53AB")));
    // ... and the operator types on into the contact.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), Form->Received_QSO_number);
    EXPECT_EQ(Form->Call->text(), QStringLiteral("S53AB"));
}

TEST_F(PartialCallSearchEntry, ImportStatusShowsInTheEntryWindow)
{
    Search->LibTable.Open(QStringLiteral("kvpmstr"), Dir.path());
    Search->ImportVHF(TestDataPath(QStringLiteral("library_small.vhf")));
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Imported 4 QSOs to Library!"));
}
