/*
 * Checks the CW message helpers against literal inputs: macro expansion into keyer text, the
 * greeting chosen by local time, per-character correction of a call already queued, and how voice
 * message paths are resolved. Fields supplies one fixed station setup, and Nine is the filler the
 * expected texts place after each call.
 */
#include "entry/message_macros.h"
#include <gtest/gtest.h>

namespace {

// Every field is fixed except the abbreviation flag, the leading-zero flag and the sent RST, so
// each case below differs only in those three values.
TMessageFields Fields(bool Abbreviation, bool LeadingZero, const char *RST = "599")
{
    TMessageFields f;
    f.OwnCall = QStringLiteral("S59ABC");
    // 14:00 falls in the 12:00–17:59 range tested below, so $H expands to GA.
    f.LocalTime = QTime(14, 0);
    f.SentRST = QLatin1String(RST);
    f.SentNumber = QStringLiteral("7");
    f.OwnLocator = QStringLiteral("JN76TO");
    f.Call = QStringLiteral("S51ABC");
    f.CWAbbreviation = Abbreviation;
    f.AddLeadingZero = LeadingZero;
    return f;
}

// A call is followed by nine fillers, so a call at position 6 has room for positions 6 through 20.
const QString Nine = QString(9, QChar(CallFiller));

}

TEST(MessageMacros, TheDesignedF4Message)
{
    const QString f4 = QStringLiteral("$C $H $R $N / $U BK");
    const struct {
        bool abbreviation, leadingZero;
        const char *rst;
        QString text;
    } cases[] = {
        {true, true, "599", QStringLiteral("S51ABC") + Nine + QStringLiteral(" GA 5NN TT7 / JN76TO BK")},
        {false, true, "599", QStringLiteral("S51ABC") + Nine + QStringLiteral(" GA 599 007 / JN76TO BK")},
        {false, false, "599", QStringLiteral("S51ABC") + Nine + QStringLiteral(" GA 599 7 / JN76TO BK")},
        {true, false, "579", QStringLiteral("S51ABC") + Nine + QStringLiteral(" GA 579 7 / JN76TO BK")},
    };
    for (const auto &c : cases) {
        // Abbreviation turns 9 into N and leading zeros into T, so 599 becomes 5NN and 007 becomes
        // TT7. Without the leading-zero flag the number stays 7. With RST 579, the expected text
        // keeps 579 as is. The call opens the buffer, so its position is 1.
        const TCWMessage m = BuildCWMessage(f4, Fields(c.abbreviation, c.leadingZero, c.rst), QString(), 0);
        EXPECT_EQ(m.Text, c.text) << c.abbreviation << c.leadingZero << c.rst;
        EXPECT_EQ(m.CallBufferPosition, 1);
    }
    // Lower-case macros, the own call, no call: no position.
    const TCWMessage own = BuildCWMessage(QStringLiteral("cq de $m $m"), Fields(false, false), QString(), 0);
    EXPECT_EQ(own.Text, QStringLiteral("CQ DE S59ABC S59ABC"));
    EXPECT_EQ(own.CallBufferPosition, -1);
}

TEST(MessageMacros, QueuedBehindUnsentText)
{
    // Four characters still queued: a blank goes first and the call's place counts them.
    const TCWMessage m = BuildCWMessage(QStringLiteral("$C 5NN"), Fields(false, false), QStringLiteral("TEST"), 4);
    // Position 6 counts the four queued characters, plus the blank, plus one.
    EXPECT_EQ(m.Text, QStringLiteral(" S51ABC") + Nine + QStringLiteral(" 5NN"));
    EXPECT_EQ(m.CallBufferPosition, 6);
    // Sent text stays in the buffer but needs no blank.
    const TCWMessage sent = BuildCWMessage(QStringLiteral("$C"), Fields(false, false), QStringLiteral("TEST"), 0);
    EXPECT_EQ(sent.CallBufferPosition, 5);
    EXPECT_FALSE(sent.Text.startsWith(QLatin1Char(' ')));
}

TEST(MessageMacros, GreetingByLocalTime)
{
    const struct {
        QTime time;
        const char *greeting;
    } cases[] = {
        {QTime(0, 0), "GM"},      {QTime(11, 59, 59), "GM"}, {QTime(12, 0), "GA"},
        {QTime(17, 59, 59), "GA"}, {QTime(18, 0), "GE"},     {QTime(23, 59, 59), "GE"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Greeting(c.time), QLatin1String(c.greeting)) << c.time.toString().toStdString();
}

TEST(MessageMacros, CallCorrection)
{
    const QString buffer = QStringLiteral("TEST S51ABC") + Nine + QStringLiteral(" 5NN");
    // The last letter changes one position only; the filler after the call is never touched.
    const auto one = CallCorrections(buffer, 6, QStringLiteral("S51ABD"));
    ASSERT_EQ(one.size(), 1);
    // In the buffer, S is at 0-based index 5, which is position 6. So the final C is at position
    // 11.
    EXPECT_EQ(one[0].Position, 11);
    EXPECT_EQ(one[0].Character, QLatin1Char('D'));
    EXPECT_TRUE(CallCorrections(buffer, 6, QStringLiteral("S51ABC")).isEmpty());
    // A longer call fills the filler; nothing beyond the call's room.
    const auto longer = CallCorrections(buffer, 6, QStringLiteral("S51ABC/P"));
    ASSERT_EQ(longer.size(), 2);
    // "/P" lands on positions 12 and 13, which were fillers before.
    EXPECT_EQ(longer[1].Position, 13);
    const auto tooLong = CallCorrections(buffer, 6, QStringLiteral("S51ABCDEFGHIJKLMNOP"));
    // The call's room is 6 call characters plus 9 fillers, which ends at position 20.
    EXPECT_EQ(tooLong.last().Position, 20);
    // Positions beyond the buffer's end do not exist.
    EXPECT_EQ(CallCorrections(QStringLiteral("S5"), 1, QStringLiteral("S59XYZ")).size(), 0);
    // "S5" already matches the first two characters of S59XYZ. K5 differs at position 1 only.
    EXPECT_EQ(CallCorrections(QStringLiteral("S5"), 1, QStringLiteral("K5")).size(), 1);

    // With the call at position 6, a third argument up to 20 is accepted and 21 is refused.
    EXPECT_TRUE(CanCorrectCall(true, 6, 5));
    EXPECT_TRUE(CanCorrectCall(true, 6, 20));
    EXPECT_FALSE(CanCorrectCall(true, 6, 21));   // sent past the call's room
    EXPECT_FALSE(CanCorrectCall(false, 6, 0));   // nothing left in the keyer
    EXPECT_FALSE(CanCorrectCall(true, -1, 0));   // no call queued
}

TEST(MessageMacros, VoiceFiles)
{
    const QString home = QStringLiteral("/opt/tropolog/");
    // Bare names resolve under home, and quotes are stripped. Absolute paths are kept, with
    // backslashes turned into slashes. A per-operator file goes under profiles/<op>, where the
    // slash and backslash in op become underscores, and is named after the key. An empty op, "."
    // or ".." falls back to the shared file.
    const struct {
        const char *edit;
        bool byOperator;
        const char *op, *file;
    } cases[] = {
        {"message1.wav", false, "", "/opt/tropolog/message1.wav"},
        {"\"message1.wav\"", false, "", "/opt/tropolog/message1.wav"},
        {"/home/op/cq.wav", false, "", "/home/op/cq.wav"},
        {"C:\\msg\\cq.wav", false, "", "C:/msg/cq.wav"},
        {"message1.wav", true, "S51ABC/P", "/opt/tropolog/profiles/S51ABC_P/messageF1.wav"},
        {"message1.wav", true, "..", "/opt/tropolog/message1.wav"},
        {"message1.wav", true, ".", "/opt/tropolog/message1.wav"},
        {"message1.wav", true, "", "/opt/tropolog/message1.wav"},
        {"message1.wav", true, "A\\..", "/opt/tropolog/profiles/A_../messageF1.wav"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VoiceMessageFile(QLatin1String(c.edit), home, c.byOperator, QLatin1String(c.op),
                                   QStringLiteral("F1")),
                  QLatin1String(c.file))
            << c.edit << " " << c.op;
}
