// Key commands of the entry line while another connection holds the contest table so that it
// cannot even be read (a large import committed, a restore): no box takes the keys, each does
// what it can without the table and tells the rest in the status line.
#include "entry_fixture.h"
#include "platform/messages.h"
#include <functional>

namespace {

const QString TableBusy = QStringLiteral("The contest table is busy (another station is writing): ");

}

// Each command under the lock: no box, the keys stay in the entry line, the command done as
// far as it goes without the table.
TEST_F(EntryLineTest, KeyCommandsUnderALockThatBlocksReadsOpenNoBox)
{
    // Alt+B and the word QSY go to the window's own next band here, as in the program.
    Form->Peers.NextBand = [this] { Form->MenuItemChangeBandClick(); };
    EnterContact(QStringLiteral("S51ONE"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    const auto key = [this](int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        return [this, Key, Modifiers] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(Key), Modifiers);
        };
    };
    const struct {
        const char *Command;
        std::function<void()> Press;
        std::function<void()> Check;
    } rows[] = {
        // The next band: its number from the band's last number the table gave (432 MHz has
        // none), the call kept.
        {"Alt+B", key(Qt::Key_B, Qt::AltModifier),
         [this] {
             EXPECT_EQ(Form->Band->currentText(), QStringLiteral("432 MHz"));
             EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("1"));
             EXPECT_EQ(Form->Call->text(), QStringLiteral("S52TWO"));
             EXPECT_TRUE(Form->StatusText().startsWith(TableBusy)) << Form->StatusText().toStdString();
         }},
        // The word QSY is the same command.
        {"QSY",
         [this] {
             Form->Call->clear();
             TypeInto(Form->Call, QStringLiteral("qsy\r"));
         },
         [this] {
             EXPECT_EQ(Form->Band->currentText(), QStringLiteral("432 MHz"));
             EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("1"));
         }},
        {"Alt+M", key(Qt::Key_M, Qt::AltModifier),
         [this] {
             EXPECT_EQ(Form->Mode->currentIndex(), 1);
             EXPECT_EQ(Form->Call->text(), QStringLiteral("S52TWO"));
         }},
        // Clearing the line numbers it from what is known without the table.
        {"F11", key(Qt::Key_F11),
         [this] {
             EXPECT_EQ(Form->Call->text(), QString());
             EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("2"));
         }},
        {"Alt+W", key(Qt::Key_W, Qt::AltModifier),
         [this] {
             EXPECT_EQ(Form->Call->text(), QString());
             EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("2"));
         }},
        // F1 stores the CQ frequency, whose band map spot looks into the table; the message
        // key goes on.
        {"F1", [this] { Form->FClick(QStringLiteral("F1")); },
         [this] {
             EXPECT_TRUE(Form->StatusText().startsWith(TableBusy)) << Form->StatusText().toStdString();
             EXPECT_EQ(Form->Call->text(), QStringLiteral("S52TWO"));
         }},
        // Add note reads the band's latest contact.
        {"Alt+N", key(Qt::Key_N, Qt::AltModifier),
         [this] { EXPECT_TRUE(Form->StatusText().startsWith(TableBusy)) << Form->StatusText().toStdString(); }},
        {"Page Up", key(Qt::Key_PageUp), [] {}},
        {"F12", key(Qt::Key_F12), [] {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Command);
        Form->Band->setCurrentIndex(1);
        Form->Mode->setCurrentIndex(0);
        Form->MenuItemClearQSO1Click();
        TypeInto(Form->Call, QStringLiteral("s52two"));
        Form->Log->BandData(Form->BandIndex())->CQFrequency = 0;
        TScopedMessageCapture messages;
        std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());
        other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        row.Press();
        Form->FinishCallSearch();
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(Form->PanelVnosPodatkov->isAncestorOf(QApplication::focusWidget()));
        row.Check();
        other->Exec(QStringLiteral("COMMIT"));
    }
}

// Four contacts typed under the lock with a band change, a mode change and a cleared line
// between them: each waits for the table with its band, mode and number, and all are stored
// exactly once the lock is gone.
TEST_F(EntryLineTest, ContactsAroundBandAndModeChangesUnderALockAreStoredExactly)
{
    Form->Peers.NextBand = [this] { Form->MenuItemChangeBandClick(); };
    EnterContact(QStringLiteral("S51ONE"), QStringLiteral("5"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    TScopedMessageCapture messages;
    std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    EnterContact(QStringLiteral("S52AAA"), QStringLiteral("11"), QStringLiteral("JN75AA"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
    EnterContact(QStringLiteral("S52BBB"), QStringLiteral("12"), QStringLiteral("JN75BB"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    const QString mode = Form->Mode->currentText();
    EnterContact(QStringLiteral("S52CCC"), QStringLiteral("13"), QStringLiteral("JN75CC"));
    TypeInto(Form->Call, QStringLiteral("s52x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    EnterContact(QStringLiteral("S52DDD"), QStringLiteral("14"), QStringLiteral("JN75DD"));
    EXPECT_EQ(Form->WaitingContacts(), 4);
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("4"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    other->Exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));

    const struct {
        const char *Band;
        int Number;
        const char *Call, *Received, *WWL;
        bool NewMode;
    } stored[] = {{"144 MHz", 2, "S52AAA", "11", "JN75AA", false},
                  {"432 MHz", 1, "S52BBB", "12", "JN75BB", false},
                  {"432 MHz", 2, "S52CCC", "13", "JN75CC", true},
                  {"432 MHz", 3, "S52DDD", "14", "JN75DD", true}};
    ASSERT_EQ(RowCount(), 5);
    for (const auto &row : stored) {
        SCOPED_TRACE(row.Call);
        const QString band = QLatin1String(row.Band);
        EXPECT_EQ(Cell(row.Number, QStringLiteral("Call"), band), QLatin1String(row.Call));
        EXPECT_EQ(Cell(row.Number, QStringLiteral("Received_QSO_number"), band), QLatin1String(row.Received));
        EXPECT_EQ(Cell(row.Number, QStringLiteral("Received_WWL"), band), QLatin1String(row.WWL));
        EXPECT_EQ(Cell(row.Number, QStringLiteral("Mode"), band) == mode, row.NewMode);
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// A refused call corrected in place is stored, whichever way it is corrected.
TEST_F(EntryLineTest, ARefusedCallCorrectedInPlaceIsStoredHoweverItIsCorrected)
{
    const struct {
        const char *Way;
        std::function<void()> Correct;
    } ways[] = {
        {"typed on", [this] { TypeInto(Form->Call, QStringLiteral("1abc\r")); }},
        {"BackSpace and retyped", [this] { TypeInto(Form->Call, QStringLiteral("\b\bdl1abc\r")); }},
        {"Ctrl+A and retyped",
         [this] {
             QTest::keyClick(Form->Call, Qt::Key_A, Qt::ControlModifier);
             TypeInto(Form->Call, QStringLiteral("dl1abc\r"));
         }},
        {"Force QSO",
         [this] {
             TypeInto(Form->Call, QStringLiteral("1abc"));
             QTest::keyClick(Form->Call, Qt::Key_Return, Qt::AltModifier);
         }},
        {"Escape, then Enter",
         [this] {
             TypeInto(Form->Call, QStringLiteral("1abc"));
             Form->EscapeClick();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }},
    };
    int stored = 0;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Way);
        TScopedMessageCapture messages;
        Form->Time->SetText(QStringLiteral("14:%1").arg(10 + stored));
        EnterContact(QStringLiteral("dl"), QStringLiteral("5"), QStringLiteral("JN65AB"));
        ASSERT_EQ(RowCount(), stored);
        ASSERT_EQ(QApplication::focusWidget(), Form->Call);
        way.Correct();
        ASSERT_EQ(RowCount(), ++stored) << Form->StatusText().toStdString();
        EXPECT_EQ(Cell(stored, QStringLiteral("Call")), QStringLiteral("DL1ABC"));
        EXPECT_EQ(Cell(stored, QStringLiteral("Received_QSO_number")), QStringLiteral("5"));
        EXPECT_EQ(Cell(stored, QStringLiteral("Received_WWL")), QStringLiteral("JN65AB"));
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    }
}

// The next contact typed blind onto a refused one: however the refused call is then corrected,
// no field the blind keys changed is stored until the operator has retyped it, confirmed it
// (its whole text selected, then Enter) or put the refused value back.
TEST_F(EntryLineTest, AFieldTypedOnAfterARefusalIsNeverStoredUnlessRetypedOrConfirmed)
{
    const auto selectWhole = [this](QLineEdit *Edit) {
        Edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    };
    const struct {
        const char *Way;
        std::function<void()> Mend;  // after the call is corrected
        const char *Received, *WWL;  // stored; null: nothing stored
    } ways[] = {
        {"nothing else", [] {}, nullptr, nullptr},
        {"Enter again", [this] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, nullptr, nullptr},
        {"the refused values typed back",
         [this] {
             TypeInto(Form->Received_QSO_number, QStringLiteral("\b\b"));
             TypeInto(Form->Received_WWL, QStringLiteral("\b\b\b\b\b\bjo40ga"));
         },
         "17", "JO40GA"},
        {"both retyped over the whole text",
         [&] {
             selectWhole(Form->Received_QSO_number);
             TypeInto(Form->Received_QSO_number, QStringLiteral("\b18"));
             selectWhole(Form->Received_WWL);
             TypeInto(Form->Received_WWL, QStringLiteral("\bjo40gb"));
         },
         "18", "JO40GB"},
        {"both confirmed",
         [&] {
             selectWhole(Form->Received_QSO_number);
             QTest::keyClick(Form->Received_QSO_number, Qt::Key_Space);
             selectWhole(Form->Received_WWL);
         },
         "1790", "JN76NA"},
        {"one confirmed only",
         [&] {
             selectWhole(Form->Received_QSO_number);
             QTest::keyClick(Form->Received_QSO_number, Qt::Key_Space);
         },
         nullptr, nullptr},
    };
    int stored = 0;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Way);
        TScopedMessageCapture messages;
        Form->MenuItemClearQSO1Click();
        Form->Time->SetText(QStringLiteral("14:%1").arg(10 + stored));
        EnterContact(QStringLiteral("s50=rf"), QStringLiteral("17"), QStringLiteral("jo40ga"));
        ASSERT_EQ(QApplication::focusWidget(), Form->Call);
        // The next contact typed on blind, to whatever has the keys.
        for (const QChar key : QStringLiteral("s50nxt 90 jn76na\r")) {
            if (key == QLatin1Char('\r'))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
            Form->FinishCallSearch();
        }
        ASSERT_EQ(Form->Call->text(), QStringLiteral("S50=RFS50NXT"));
        ASSERT_EQ(Form->Received_QSO_number->text(), QStringLiteral("1790"));
        ASSERT_EQ(Form->Received_WWL->text(), QStringLiteral("JN76NA"));
        // The call corrected as the notice asks.
        selectWhole(Form->Call);
        TypeInto(Form->Call, QStringLiteral("s50erf\r"));
        EXPECT_EQ(RowCount(), stored);
        EXPECT_EQ(Form->StatusText(),
                  QStringLiteral("The contact was not stored: received number '1790', locator 'JN76NA' were typed on"
                                 " after the refused call 'S50=RF' (S50=RF 17 JO40GA). Retype them, or select each"
                                 " whole and press Enter to keep it."));
        EXPECT_EQ(QApplication::focusWidget(), Form->Call);
        way.Mend();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        if (!way.Received) {
            // Force QSO keeps to the same rule.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);
            EXPECT_EQ(RowCount(), stored);
            EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("The contact was not stored:")));
            continue;
        }
        ASSERT_EQ(RowCount(), ++stored) << Form->StatusText().toStdString();
        EXPECT_EQ(Cell(stored, QStringLiteral("Call")), QStringLiteral("S50ERF"));
        EXPECT_EQ(Cell(stored, QStringLiteral("Received_QSO_number")), QLatin1String(way.Received));
        EXPECT_EQ(Cell(stored, QStringLiteral("Received_WWL")), QLatin1String(way.WWL));
    }
}
