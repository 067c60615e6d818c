// What an operator met in a contest session at the entry line: a locator that is no locator,
// the entry commands while the Mode box has the focus, and a number another station took.
#include "entry_fixture.h"
#include "platform/messages.h"
#include <functional>

namespace {

// A contact typed into the line from Call on, the locator last, with the focus left there.
void TypeContact(EntryLineTest &, QWidget *call, QWidget *received, QWidget *wwl, const QString &callText,
                 const QString &wwlText, const std::function<void(QWidget *, const QString &)> &typeInto)
{
    typeInto(call, callText);
    typeInto(received, QStringLiteral("3"));
    typeInto(wwl, wwlText);
}

}

TEST_F(EntryLineTest, EnterStoresOnlyARealLocatorAndForceQSOStoresAnyText)
{
    const struct {
        const char *wwl;
        bool enterStores;
    } cases[] = {{"JN76YZ", false}, {"ZZ99AA", false}, {"JN76Y?", false}, {"JN76TO", true}, {"JN76??", true}};
    int rows = 0;
    for (const auto &c : cases) {
        const QString wwl = QString::fromLatin1(c.wwl);
        SCOPED_TRACE(c.wwl);
        auto type = [this](QWidget *control, const QString &keys) { TypeInto(control, keys); };

        TypeContact(*this, Form->Call, Form->Received_QSO_number, Form->Received_WWL, QStringLiteral("S51E"), wwl, type);
        const QString typed = Form->Received_WWL->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (c.enterStores) {
            EXPECT_EQ(RowCount(), ++rows);
            EXPECT_NE(Form->StatusText(), QStringLiteral("Invalid locator"));
            EXPECT_EQ(Cell(rows, QStringLiteral("Received_WWL")), wwl);
            // A locator not known in full: stored at 0 points, with distance 0 and no bearing.
            if (wwl.contains(QLatin1Char('?'))) {
                EXPECT_EQ(Cell(rows, QStringLiteral("QSO_points")), QStringLiteral("0"));
                EXPECT_EQ(Cell(rows, QStringLiteral("QSO_distance")), QStringLiteral("0"));
                EXPECT_EQ(Cell(rows, QStringLiteral("QSO_azimuth")), QStringLiteral("NULL"));
            }
        } else {
            EXPECT_EQ(RowCount(), rows);
            EXPECT_EQ(Form->StatusText(), QStringLiteral("Invalid locator"));
            EXPECT_EQ(Form->Call->text(), QStringLiteral("S51E"));  // the line stays for a correction
            EXPECT_EQ(QApplication::focusWidget(), Form->Received_WWL);
            // Force QSO stores the line as it stands.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);
            EXPECT_EQ(RowCount(), ++rows);
            EXPECT_EQ(Cell(rows, QStringLiteral("Received_WWL")), typed);
        }
        TypeContact(*this, Form->Call, Form->Received_QSO_number, Form->Received_WWL, QStringLiteral("S52F"), wwl, type);
        Form->Received_WWL->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);
        EXPECT_EQ(RowCount(), ++rows);
        EXPECT_EQ(Cell(rows, QStringLiteral("Call")), QStringLiteral("S52F"));
    }
}

TEST_F(EntryLineTest, TheEntryCommandsWorkWhileTheModeBoxHasTheFocus)
{
    QStringList modes;
    Form->Peers.NextMode = [&] { modes << QStringLiteral("next mode"); };
    const struct {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;
    } cases[] = {
        {"Alt+W clears", Qt::Key_W, Qt::AltModifier, [this] { return Form->Call->text().isEmpty(); }},
        {"F11 clears", Qt::Key_F11, Qt::NoModifier, [this] { return Form->Call->text().isEmpty(); }},
        {"Alt+M next mode", Qt::Key_M, Qt::AltModifier, [&] { return modes.size() == 1; }},
        {"Alt+B next band", Qt::Key_B, Qt::AltModifier, [this] { return Calls.contains(QStringLiteral("NextBand")); }},
        {"Alt+Enter forces", Qt::Key_Return, Qt::AltModifier, [this] { return RowCount() == 1; }},
        {"Ctrl+Del deletes", Qt::Key_Delete, Qt::ControlModifier, [this] { return RowCount() == 0; }},
    };
    TScopedMessageCapture messages;
    messages.QueueAnswer(mrOk);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TypeInto(Form->Call, QStringLiteral("S51MODE"));
        // The operator clicked into the Mode box.
        Form->Mode->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), Form->Mode);
        QTest::keyClick(Form->Mode, Qt::Key(c.key), c.modifiers);
        EXPECT_TRUE(c.done());
        Form->Call->clear();
    }
}

TEST_F(EntryLineTest, ANumberAnotherStationTookMeanwhileIsToldWhenTheContactIsStored)
{
    ASSERT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("1"));
    // The other station stores its number 1 after this line was given 1.
    {
        TDatabase other;
        other.Open(Dir.filePath(QStringLiteral("Contest.dat")), false);
        other.Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call) VALUES"
                                  " ('2024-05-04', '14:05', '144 MHz', 1, 'S52OTHER')")
                       .arg(ContestTableName));
    }
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Number 1 on 144 MHz is also used by S52OTHER"));
    EXPECT_EQ(Form->Sent_QSO_number->text(), QStringLiteral("2"));

    // A number of its own tells nothing; the notice goes with the next contact once read.
    Form->NoticeReadMs = 0;
    EnterContact(QStringLiteral("S53ABC"), QStringLiteral("4"), QStringLiteral("JN65AB"));
    EXPECT_EQ(Form->StatusText(), QString());
}
