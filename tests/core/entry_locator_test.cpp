// The completeness test of the contest types that take a locator: a six-character text that is
// no locator ("?" for a character not known aside) keeps the contact from being stored and is
// told apart from a line not yet complete.
#include "contest_fixture.h"
#include "core/locator.h"

namespace {

class EntryLocator : public ContestFixture {};

}

TEST(Locator, IsLocatorTakesOnlyTheMaidenheadRanges)
{
    const struct {
        const char *text;
        bool locator;
    } cases[] = {
        {"JN76TO", true}, {"AA00AA", true}, {"RR99XX", true}, {"jn76to", true},
        {"JN76YZ", false},  // subsquare letters end at X
        {"ZZ99AA", false},  // field letters end at R
        {"SN76TO", false}, {"JNA6TO", false}, {"JN76T0", false}, {"JN76??", false},
        {"JN76", false},    {"JN76TOA", false}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsLocator(QString::fromLatin1(c.text)), c.locator) << c.text;
}

TEST_F(EntryLocator, OnlyARealLocatorCompletesTheLineOfTheLocatorContests)
{
    const struct {
        const char *wwl;
        bool complete;
        bool invalid;
    } cases[] = {
        {"JN76TO", true, false},
        {"JN76YZ", false, true},
        {"ZZ99AA", false, true},
        {"JN76??", true, false},  // characters not known: stored at 0 points
        {"JN76Y?", false, true},  // a known character out of its range still is not
        {"JN76", false, false},   // not yet typed out: the line is just incomplete
        {"", false, false},
    };
    for (TContestKind kind : {ckReg1Test, ckZRSMaraton}) {
        MakeLog(kind);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " " << c.wwl);
            View.Set(C::Call, QStringLiteral("S51XYZ"));
            View.Set(C::Received_QSO_number, QStringLiteral("3"));
            View.Set(C::Received_WWL, QString::fromLatin1(c.wwl));
            EXPECT_EQ(Log->IsEntryComplete(), c.complete);
            EXPECT_EQ(Log->IsEntryLocatorInvalid(), c.invalid);
            // With another field missing, a bad locator is not what keeps the line back.
            View.Set(C::Call, QString());
            EXPECT_FALSE(Log->IsEntryComplete());
            EXPECT_FALSE(Log->IsEntryLocatorInvalid());
        }
    }
    // The other types take no locator in their completeness test.
    for (TContestKind kind : {ckKVP, ckEveryDay}) {
        MakeLog(kind);
        View.Set(C::Call, QStringLiteral("S51XYZ"));
        View.Set(C::Received_Exchange, QStringLiteral("LJ"));
        View.Set(C::Received_WWL, QStringLiteral("JN76YZ"));
        EXPECT_TRUE(Log->IsEntryComplete()) << int(kind);
        EXPECT_FALSE(Log->IsEntryLocatorInvalid()) << int(kind);
    }
}
