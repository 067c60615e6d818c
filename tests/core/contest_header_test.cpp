// The contest header applied to the contest object.
#include "core/contest_types.h"
#include "core/contest_header.h"
#include "test_support.h"
#include <gtest/gtest.h>

// Header fields are copied onto the log. Band data is replaced per index, and the operator list is
// rebuilt from the header alone.
TEST(ApplyHeaderToLog, StationBandDataAndTickedOperatorsGoToTheLog)
{
    // Applying a header needs no table, so the log is made without a database.
    auto log = CreateContestLog(ckReg1Test, QStringLiteral("Tropolog"), QStringLiteral("1.0"), nullptr);
    log->Operators = QStringList{QStringLiteral("OLD")};
    log->BandData(5)->Category = QStringLiteral("old");
    TContestHeader header;
    header.Call = QStringLiteral("S59ABC");
    header.WWL_sent = QStringLiteral("JN76TA");
    header.ContestName = QStringLiteral("May");
    // The dates span a year end, checking that both dates come through as given.
    header.DateStart = QDate(2024, 12, 31);
    header.DateEnd = QDate(2025, 1, 1);
    header.Adress1 = QStringLiteral("a1");
    header.Adress2 = QStringLiteral("a2");
    header.Bands[3] = {{QStringLiteral("MULTI"), QStringLiteral("500"), QStringLiteral("rx"), QStringLiteral("tx"),
                        QStringLiteral("ant"), QStringLiteral("12")},
                       true,
                       QStringLiteral("1200")};
    header.Bands[16].Category = QStringLiteral("N");
    header.Operators[3] = {QStringLiteral("S52B"), true};
    header.Operators[0] = {QStringLiteral("S51A"), true};
    header.Operators[1] = {QStringLiteral("S53C"), false};
    header.Operators[23] = {QStringLiteral("S54D"), true};

    ApplyHeaderToLog(header, *log);
    EXPECT_EQ(log->OwnCall, QStringLiteral("S59ABC"));
    EXPECT_EQ(log->OwnWWL, QStringLiteral("JN76TA"));
    EXPECT_EQ(log->ContestName, QStringLiteral("May"));
    EXPECT_EQ(log->DateStart.date(), QDate(2024, 12, 31));
    EXPECT_EQ(log->DateEnd.date(), QDate(2025, 1, 1));
    EXPECT_EQ(log->Address1, QStringLiteral("a1"));
    EXPECT_EQ(log->Address2, QStringLiteral("a2"));
    const TBandData *band = log->BandData(3);
    EXPECT_EQ(QStringList({band->Category, band->TXPower, band->RX, band->TX, band->Antennas}),
              QStringList({"MULTI", "500", "rx", "tx", "ant"}));
    // The header left band 5 unset, so the log's old "old" category is overwritten with an empty
    // one rather than kept.
    EXPECT_EQ(log->BandData(5)->Category, QString());
    EXPECT_EQ(log->BandData(16)->Category, QStringLiteral("N"));
    // Only ticked operators are kept, in slot order. Slots 0, 3 and 23 are ticked, so the result
    // is S51A, S52B, S54D. Unticked S53C and the earlier "OLD" are gone.
    EXPECT_EQ(log->Operators, QStringList({"S51A", "S52B", "S54D"}));
}
