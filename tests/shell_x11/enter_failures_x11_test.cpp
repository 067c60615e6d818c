// Enter that cannot store at once, under a window manager with keys typed through the X server:
// another station holding the contest table, and a call the line refuses. The next contact is
// typed blind at once; no box takes the keys, and no stored contact holds a value of another.
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "shell/main_window.h"
#include "blind_typing_fixture.h"
#include "window_manager.h"
#include "x11_program_fixture.h"
#include "xtest_input.h"
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class EnterFailuresOnX11 : public TBlindTypingOnX11 {
protected:
    void SetUp() override { OpenForBlindTyping(QStringLiteral("busy.vhf")); }

    TScopedMessageCapture Messages;
};

}

// Another station holds the table's write lock for 3.5 s while Enter is pressed, and the next
// contact is typed at once: both are stored exactly, in order, and no box opens. Once with a
// writer that lets reads go on, once with one that holds them too.
TEST_F(EnterFailuresOnX11, AContactEnteredWhileAnotherStationWritesIsStoredAndSoIsTheNext)
{
    const struct {
        const char *Lock;
        QString Begin, End;
        QString First, Second;
    } rounds[] = {
        {"reserved",
         QStringLiteral("BEGIN IMMEDIATE; INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call)"
                        " VALUES ('2024-05-04', '14:00', '432 MHz', 7, 'S57OTHER')")
             .arg(ContestTableName),
         QStringLiteral("ROLLBACK"), QStringLiteral("s51lka 51 jn76lk"), QStringLiteral("s51lkb 61 jn76lb")},
        {"exclusive", QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("COMMIT"), QStringLiteral("s51lkc 71 jn76lc"),
         QStringLiteral("s51lkd 81 jn76ld")},
    };
    QStringList expected;
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.Lock);
        std::unique_ptr<TDatabase> other = OpenLogTable(LogForm->Log->Database()->Path());
        Keyboard.Type(round.First);
        other->Exec(round.Begin);
        bool released = false;
        QTimer::singleShot(3500, [&] {
            other->Exec(round.End);
            released = true;
        });
        Keyboard.Key(TXKeyboard::Return);
        TypeContact(round.Second);
        ASSERT_TRUE(QTest::qWaitFor([&] { return released && LogForm->WaitingContacts() == 0; }, X11Patience));
        expected << round.First.toUpper() << round.Second.toUpper();
        EXPECT_EQ(Stored(), expected);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(Messages.Texts().isEmpty()) << Messages.Texts().join(QLatin1Char('|')).toStdString();
    }
}

// A call the line refuses, then the next contact typed at once: no box, the reason in the
// status line, and nothing stored with a value of the other contact.
TEST_F(EnterFailuresOnX11, ARefusedCallThenTheNextContactTypedBlindMixesNothing)
{
    TypeContact(QStringLiteral("s50=rf 77 jn76rf"));
    TypeContact(QStringLiteral("s50nxt 90 jn76na"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Messages.Texts().isEmpty()) << Messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(LogForm->StatusText().startsWith(QStringLiteral("The contact was not stored:"))
                && LogForm->StatusText().contains(QStringLiteral("'S50=RF'")))
        << LogForm->StatusText().toStdString();
    const QStringList stored = Stored();
    EXPECT_TRUE(stored.isEmpty() || stored == QStringList{QStringLiteral("S50NXT 90 JN76NA")})
        << stored.join(QLatin1Char('|')).toStdString();
    // The refused call is still in the line, and with it the reason the line is refused again.
    EXPECT_TRUE(LogForm->Call->text().startsWith(QStringLiteral("S50=RF"))) << LogForm->Call->text().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), LogForm->Call);
}
