// The entry line's key commands and corrections typed blind through the X server under a window
// manager: another station holding the table so that it cannot be read, and a refused contact
// corrected or typed on. No box takes the keys, and no stored contact mixes two.
#include "core/contest_table.h"
#include "entry/log_form.h"
#include "frame/globals.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "blind_typing_fixture.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>
#include <functional>

namespace {

constexpr xcb_keysym_t BackSpace = 0xff08;
constexpr xcb_keysym_t ControlL = 0xffe3;

class BusyKeysOnX11 : public TBlindTypingOnX11 {
protected:
    void SetUp() override { OpenForBlindTyping(QStringLiteral("keys.vhf")); }

    static int Rows()
    {
        TQuery query(*LogForm->Log->Database(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(ContestTableName));
        query.Next();
        return query.Int(0);
    }
    // The contacts stored in the order they were stored: band, number, call, received number,
    // locator and mode.
    static QStringList StoredInOrder()
    {
        QStringList rows;
        TQuery query(*LogForm->Log->Database(),
                     QStringLiteral("SELECT Band, Sent_QSO_number, Call, Received_QSO_number, Received_WWL, Mode"
                                    " FROM %1 ORDER BY rowid")
                         .arg(ContestTableName));
        while (query.Next()) {
            QStringList row;
            for (int column = 0; column < 6; ++column)
                row << query.Text(column);
            rows << row.join(QLatin1Char(' '));
        }
        return rows;
    }
    static QString Next(const QComboBox *Box)
    {
        return Box->itemText((Box->currentIndex() + 1) % Box->count());
    }

    TScopedMessageCapture Messages;
};

}

// Another station holds the table so that it cannot even be read; four contacts are typed with
// a band change, a mode change and a cleared line between them. No box opens, and once the
// table is free all four are stored exactly, with their bands, modes and numbers.
TEST_F(BusyKeysOnX11, FourContactsAroundAltBAltMAndF11UnderALockAreStoredExactly)
{
    TypeContact(QStringLiteral("s51one 5 jn65ab"));
    ASSERT_TRUE(QTest::qWaitFor([] { return Rows() == 1; }, 10000));
    const QString band = LogForm->Band->currentText();
    const QString nextBand = Next(LogForm->Band);
    const QString mode = LogForm->Mode->currentText();
    const QString nextMode = Next(LogForm->Mode);
    ASSERT_NE(band, nextBand);
    ASSERT_NE(mode, nextMode);

    std::unique_ptr<TDatabase> other = OpenLogTable(LogForm->Log->Database()->Path());
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    TypeContact(QStringLiteral("s52aaa 11 jn75aa"));
    Keyboard.Key('b', TXKeyboard::AltL);
    TypeContact(QStringLiteral("s52bbb 12 jn75bb"));
    Keyboard.Key('m', TXKeyboard::AltL);
    TypeContact(QStringLiteral("s52ccc 13 jn75cc"));
    Keyboard.Type(QStringLiteral("s52x"));
    Keyboard.Key(TXKeyboard::F11);
    TypeContact(QStringLiteral("s52ddd 14 jn75dd"));
    const bool waiting = QTest::qWaitFor([] { return LogForm->WaitingContacts() == 4; }, 20000);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Messages.Texts().isEmpty()) << Messages.Texts().join(QLatin1Char('|')).toStdString();
    other->Exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(waiting) << LogForm->WaitingContacts() << " waiting; " << LogForm->StatusText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return LogForm->WaitingContacts() == 0; }, 20000));

    EXPECT_EQ(StoredInOrder(), (QStringList{QStringLiteral("%1 1 S51ONE 5 JN65AB %2").arg(band, mode),
                                            QStringLiteral("%1 2 S52AAA 11 JN75AA %2").arg(band, mode),
                                            QStringLiteral("%1 1 S52BBB 12 JN75BB %2").arg(nextBand, mode),
                                            QStringLiteral("%1 2 S52CCC 13 JN75CC %2").arg(nextBand, nextMode),
                                            QStringLiteral("%1 3 S52DDD 14 JN75DD %2").arg(nextBand, nextMode)}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Messages.Texts().isEmpty()) << Messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), LogForm->Call);
}

// "DL" refused as not a call, then corrected in place five ways: each stores the contact.
TEST_F(BusyKeysOnX11, ARefusedCallCorrectedInPlaceIsStoredEveryWay)
{
    const struct {
        const char *Way;
        const char *Call;
        std::function<void(TXKeyboard &)> Correct;
    } ways[] = {
        {"typed on", "DL1ABA", [](TXKeyboard &K) { K.Type(QStringLiteral("1aba")); K.Key(TXKeyboard::Return); }},
        {"BackSpace and retyped", "DL1ABB",
         [](TXKeyboard &K) {
             K.Key(BackSpace);
             K.Key(BackSpace);
             K.Type(QStringLiteral("dl1abb"));
             K.Key(TXKeyboard::Return);
         }},
        {"Ctrl+A and retyped", "DL1ABC",
         [](TXKeyboard &K) {
             K.Key('a', ControlL);
             K.Type(QStringLiteral("dl1abc"));
             K.Key(TXKeyboard::Return);
         }},
        {"Force QSO", "DL1ABD",
         [](TXKeyboard &K) {
             K.Type(QStringLiteral("1abd"));
             K.Key(TXKeyboard::Return, TXKeyboard::AltL);
         }},
        {"Escape, then Enter", "DL1ABE",
         [](TXKeyboard &K) {
             K.Type(QStringLiteral("1abe"));
             K.Key(TXKeyboard::Escape);
             K.Key(TXKeyboard::Return);
         }},
    };
    QStringList expected;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Way);
        TypeContact(QStringLiteral("dl 5 jn65ab"));
        ASSERT_TRUE(QTest::qWaitFor([] { return LogForm->StatusText().contains(QStringLiteral("'DL'")); }, 10000))
            << LogForm->StatusText().toStdString();
        way.Correct(Keyboard);
        expected << QStringLiteral("%1 5 JN65AB").arg(QLatin1String(way.Call));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Stored() == expected; }, 10000))
            << Stored().join(QLatin1Char('|')).toStdString() << "; " << LogForm->StatusText().toStdString();
        // The next contact starts on an empty line.
        ASSERT_TRUE(QTest::qWaitFor([] { return LogForm->Call->text().isEmpty(); }, 10000));
        LogForm->ShowStatusWarning(QString());
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Messages.Texts().isEmpty()) << Messages.Texts().join(QLatin1Char('|')).toStdString();
}

// A refused contact, the next one typed on blind, the call corrected as the notice asks: no row
// mixing the two is stored; the refused contact is, once its fields are back as they were.
TEST_F(BusyKeysOnX11, TheBlindContactAfterARefusalIsNeverStoredMixedWithIt)
{
    TypeContact(QStringLiteral("s50=rf 17 jo40ga"));
    TypeContact(QStringLiteral("s50nxt 90 jn76na"));
    Keyboard.Key('a', ControlL);
    Keyboard.Type(QStringLiteral("s50erf"));
    ASSERT_TRUE(QTest::qWaitFor([] { return LogForm->Call->text() == QLatin1String("S50ERF"); }, 10000));
    // Enter, and Enter again: each refused with a notice, nothing stored.
    for (int enter = 0; enter < 2; ++enter) {
        const qsizetype told = LogForm->PastNotices().size();
        Keyboard.Key(TXKeyboard::Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return LogForm->PastNotices().size() > told; }, 10000));
        EXPECT_TRUE(LogForm->StatusText().contains(QStringLiteral("typed on after the refused call 'S50=RF'")))
            << LogForm->StatusText().toStdString();
        EXPECT_EQ(Stored(), QStringList());
    }
    // The received number back to the refused one, the locator retyped: stored.
    Keyboard.Type(QStringLiteral(" "));
    Keyboard.Key(BackSpace);
    Keyboard.Key(BackSpace);
    Keyboard.Type(QStringLiteral(" "));
    for (int i = 0; i < 6; ++i)
        Keyboard.Key(BackSpace);
    Keyboard.Type(QStringLiteral("jo40ga"));
    Keyboard.Key(TXKeyboard::Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return !Stored().isEmpty(); }, 10000)) << LogForm->StatusText().toStdString();
    EXPECT_EQ(Stored(), QStringList{QStringLiteral("S50ERF 17 JO40GA")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Messages.Texts().isEmpty()) << Messages.Texts().join(QLatin1Char('|')).toStdString();
}
