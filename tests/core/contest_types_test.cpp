// The four contest types: settings, completeness, numbering, duplicates, points, multiplier
// marks, score lines and band scores.
#include "contest_fixture.h"
#include "core/common.h"
#include "core/locator.h"
#include "platform/errors.h"

namespace {

class ContestTypes : public ContestFixture {
protected:
    // Distance in km from JN76TA, the own locator these tests expect the fixture's log to use.
    // Reg1Test points for a contact equal this distance, so expected values follow the log's own
    // QRB instead of fixed numbers.
    int Km(const char *wwl) { return QRB(QStringLiteral("JN76TA"), QString::fromLatin1(wwl)); }
};

}

// Matching ignores case, so "zrs maraton" maps like "ZRS Maraton". Whitespace still counts: a
// trailing space, an empty name or any unknown name falls back to Reg1Test.
TEST(ContestTypeIndex, NamesAreComparedUpperCasedAndUnknownNamesAreReg1Test)
{
    const struct {
        const char *name;
        TContestKind kind;
    } cases[] = {
        {"Reg1Test", ckReg1Test},       {"ZRS Maraton", ckZRSMaraton}, {"zrs maraton", ckZRSMaraton},
        {"KVP-KV Prvenstvo", ckKVP},    {"EVERY DAY LOG", ckEveryDay}, {"VHF-Region 1", ckReg1Test},
        {"", ckReg1Test},               {"ZRS Maraton ", ckReg1Test},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContestTypeIndex(QString::fromLatin1(c.name)), c.kind) << c.name;
    // Exactly four names are offered, one per kind. Lower-case spellings match but are not
    // separate entries.
    EXPECT_EQ(ContestTypeNames().size(), 4);
}

// Checks what CreateContestLog sets for each kind. KVP uses its own library table, two modes and
// Cabrillo instead of EDI. Reg1Test and ZRS Maraton are the two EDI kinds. ADIF export is on for
// all four.
TEST(ContestTypeSettings, EachTypeShowsItsColumnsModesLibraryAndExports)
{
    const QStringList allModes{"SSB", "CW", "C/S", "S/C", "FM"};
    // Builds the expected "Name=1" entries in order. QStringList equality compares element by
    // element, so both order and repeats are checked.
    auto columns = [](const QStringList &names) {
        QStringList list;
        for (const QString &name : names)
            list << name + QStringLiteral("=1");
        return list;
    };
    for (TContestKind kind : {ckReg1Test, ckZRSMaraton, ckKVP, ckEveryDay}) {
        // The last argument is passed null, so every setting checked here must be set without a
        // database.
        auto log = CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), nullptr);
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(log->ContestKind, kind);
        // A new log starts in state 0, the state that LoadQSOForEdit changes to 1 in the other
        // tests.
        EXPECT_EQ(log->EntryState, 0);
        EXPECT_EQ(log->ProgramName, QStringLiteral("Tropolog"));
        EXPECT_EQ(log->VersionText, QStringLiteral("1.0"));
        EXPECT_EQ(log->LibraryTableName, kind == ckKVP ? QStringLiteral("kvpmstr") : QStringLiteral("vhfmstr"));
        EXPECT_EQ(log->ModeList, kind == ckKVP ? QStringList({"SSB", "CW"}) : allModes);
        const bool reg1 = kind == ckReg1Test || kind == ckZRSMaraton;
        EXPECT_EQ(log->CanExportEDI, reg1);
        EXPECT_EQ(log->CanExportReport, reg1);
        EXPECT_EQ(log->CanImportEDI, reg1);
        EXPECT_EQ(log->CanImportADIF, reg1);
        EXPECT_TRUE(log->CanExportADIF);
        EXPECT_EQ(log->CanExportCabrillo, kind == ckKVP);
        EXPECT_EQ(log->CanImportCabrillo, kind == ckKVP);
        // Bands are indexed 1 to 16, and each band's data carries the name BandName gives for that
        // index. Index 3 is 144 MHz in the later tests.
        for (int band = 1; band <= 16; ++band)
            EXPECT_EQ(log->BandData(band)->BandName, BandName(band));
    }

    auto reg1 = CreateContestLog(ckReg1Test, "", "", nullptr);
    EXPECT_EQ(reg1->ColumnList, columns({"Date", "Time", "Call", "Band", "Sent_RST", "Sent_QSO_number", "Mode",
                                         "Received_RST", "Received_QSO_number", "Received_WWL", "QSO_distance",
                                         "QSO_azimuth"}));
    // Reg1Test switches on every ADIF export field.
    for (bool on : reg1->ADIFExportFields)
        EXPECT_TRUE(on);
    auto zrs = CreateContestLog(ckZRSMaraton, "", "", nullptr);
    EXPECT_EQ(zrs->ColumnList, columns({"Date", "Time", "Call", "Band", "Sent_RST", "Sent_QSO_number", "Mode",
                                        "Received_RST", "Received_QSO_number", "Received_Exchange", "Received_WWL",
                                        "QSO_distance", "QSO_azimuth"}));
    auto kvp = CreateContestLog(ckKVP, "", "", nullptr);
    EXPECT_EQ(kvp->ColumnList, columns({"Date", "Time", "Call", "Band", "Sent_RST", "Sent_QSO_number", "Mode",
                                        "Received_RST", "Received_Exchange"}));
    auto everyDay = CreateContestLog(ckEveryDay, "", "", nullptr);
    // The every-day list repeats Remarks, as contest files expect it.
    EXPECT_EQ(everyDay->ColumnList, columns({"Date", "Time", "Call", "Band", "Sent_RST", "Received_RST", "Mode",
                                             "Remarks", "Received_WWL", "Remarks", "QSO_distance", "QSO_azimuth"}));

    // ADIF switches: KVP its twelve, every-day log the base defaults.
    for (int field = 0; field < afFieldCount; ++field) {
        // These five fields are off in the base defaults: the two serial numbers, both grid
        // squares and the distance. The every-day log uses exactly these defaults; KVP also
        // switches off the comment.
        const bool baseOff = field == afSTX || field == afSRX || field == afGRIDSQUARE || field == afQRB
                             || field == afMY_GRIDSQUARE;
        EXPECT_EQ(everyDay->ADIFExportFields[field], !baseOff) << field;
        EXPECT_EQ(kvp->ADIFExportFields[field], !baseOff && field != afCOMMENT) << field;
    }
}

TEST_F(ContestTypes, CompletenessByType)
{
    struct TCase {
        TContestKind kind;
        C control;
        const char *text;
        bool complete;
    };
    const TCase cases[] = {
        {ckReg1Test, C::Call, "", false},
        {ckReg1Test, C::Sent_RST, "", false},
        {ckReg1Test, C::Received_RST, "", false},
        {ckReg1Test, C::Received_QSO_number, "", false},
        {ckReg1Test, C::Received_QSO_number, "000", false},
        {ckReg1Test, C::Received_WWL, "JN86A", false},
        {ckReg1Test, C::Received_WWL, "JN76??", true},
        {ckReg1Test, C::Received_WWL, "JN76Y?", false},
        {ckZRSMaraton, C::Received_WWL, "JN7???", true},
        {ckZRSMaraton, C::Received_WWL, "JS76??", false},
        {ckReg1Test, C::Received_Exchange, "", true},
        {ckZRSMaraton, C::Received_WWL, "JN86", false},
        {ckKVP, C::Received_Exchange, "", false},
        {ckKVP, C::Received_QSO_number, "", true},
        {ckKVP, C::Received_WWL, "", true},
        {ckEveryDay, C::Received_QSO_number, "", true},
        {ckEveryDay, C::Received_WWL, "", true},
        {ckEveryDay, C::Call, "", false},
        {ckEveryDay, C::Mode, "", false},
    };
    for (const TCase &c : cases) {
        // A new log for each case, so no case inherits another case's kind or state.
        MakeLog(c.kind);
        // Call, number "001", locator and exchange "LJ" together make a line complete for all four
        // kinds.
        View.Set(C::Call, QStringLiteral("S51A"));
        View.Set(C::Received_QSO_number, QStringLiteral("001"));
        View.Set(C::Received_WWL, QStringLiteral("JN86AA"));
        View.Set(C::Received_Exchange, QStringLiteral("LJ"));
        // The starting line must be complete, or the single change below would prove nothing.
        ASSERT_TRUE(Log->IsEntryComplete()) << int(c.kind);
        View.Set(c.control, QString::fromLatin1(c.text));
        EXPECT_EQ(Log->IsEntryComplete(), c.complete) << int(c.kind) << " " << int(c.control) << " '" << c.text << "'";
        // A condition applies only while its control is attached.
        View.Present.remove(c.control);
        EXPECT_TRUE(Log->IsEntryComplete()) << int(c.kind) << " " << int(c.control);
        // Puts the control back so the next case starts with every control attached.
        View.Present.insert(c.control);
    }

    // ZRS Maraton in FM needs the channel in the exchange.
    MakeLog(ckZRSMaraton);
    View.Set(C::Call, QStringLiteral("S51A"));
    View.Set(C::Received_QSO_number, QStringLiteral("1"));
    View.Set(C::Received_WWL, QStringLiteral("JN86AA"));
    // In FM with an empty exchange the ZRS line is incomplete; the channel "24" completes it.
    View.Set(C::Mode, QStringLiteral("FM"));
    EXPECT_FALSE(Log->IsEntryComplete());
    View.Set(C::Received_Exchange, QStringLiteral("24"));
    EXPECT_TRUE(Log->IsEntryComplete());
    View.Set(C::Received_Exchange, QString());
    // With the exchange cleared again, the line is complete once the mode is no longer FM.
    View.Set(C::Mode, QStringLiteral("SSB"));
    EXPECT_TRUE(Log->IsEntryComplete());

    // A received number that is not a number cannot be judged.
    View.Set(C::Received_QSO_number, QStringLiteral("1O"));
    // "1O" (a letter O) fails to convert. Both the completeness check and the points calculation
    // throw EConvertError instead of treating it as 0 or as incomplete.
    EXPECT_THROW(Log->IsEntryComplete(), EConvertError);
    EXPECT_THROW(Log->EntryPoints(), EConvertError);
}

TEST_F(ContestTypes, EveryTypeNumbersPerBand)
{
    for (TContestKind kind : {ckReg1Test, ckZRSMaraton, ckKVP, ckEveryDay}) {
        MakeLog(kind);
        // Enter gives back the sent number it stored; for every kind the first contact on a band
        // is 1.
        EXPECT_EQ(Enter("S51A", "JN86AA", "SSB", "1", "A"), 1) << int(kind);
        EXPECT_EQ(Enter("S51B", "JN86AA", "SSB", "1", "A"), 2) << int(kind);
        SetBand("432 MHz");
        // 432 MHz starts again at 1, although the same call was just logged on 144 MHz.
        EXPECT_EQ(Enter("S51A", "JN86AA", "SSB", "1", "A"), 1) << int(kind);
        SetBand("144 MHz");
        // Back on 144 MHz the line shows 3, the band's highest stored number plus one, recomputed
        // on the band change.
        EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("3")) << int(kind);
        // The log is released before the table is emptied, so the next kind starts with no rows
        // and no live log object.
        Log.reset();
        Exec("DELETE FROM %1");
    }
}

TEST_F(ContestTypes, Reg1TestDuplicatesAndPoints)
{
    MakeLog(ckReg1Test);
    const int first = Enter("S51XYZ", "JN86AA");
    // "S51XYZ/P" has the same base call as "S51XYZ", so on the same band it is a duplicate.
    const int portable = Enter("S51XYZ/P", "JN86AB");
    EXPECT_EQ(Points(first), Km("JN86AA"));
    EXPECT_EQ(Flag(first, "Duplicate_QSO"), QString());
    // A duplicate scores 0 and carries "D", but its distance is still stored.
    EXPECT_EQ(Points(portable), 0);
    EXPECT_EQ(Flag(portable, "Duplicate_QSO"), QStringLiteral("D"));
    EXPECT_EQ(Cell("144 MHz", portable, "QSO_distance"), QString::number(Km("JN86AB")));

    // Another band is another matter.
    SetBand("432 MHz");
    const int other = Enter("S51XYZ", "JN86AA");
    EXPECT_EQ(Flag(other, "Duplicate_QSO", "432 MHz"), QString());
    SetBand("144 MHz");

    // An incomplete locator or a received number 0 scores 0 without a duplicate mark.
    const int unknown = Enter("S52A", "JN86A?");
    const int zero = Enter("S52B", "JN86AA", "SSB", "0");
    // A "?" in the call also scores 0 without a "D".
    const int question = Enter("S5?C", "JN86AA");
    for (int number : {unknown, zero, question}) {
        EXPECT_EQ(Points(number), 0) << number;
        EXPECT_EQ(Flag(number, "Duplicate_QSO"), QString()) << number;
    }

    // Unclaiming the first contact of a call hands its place to the next one...
    Log->UnclaimQSO("144 MHz", first);
    // After the unclaim, the portable contact becomes the first valid one. It loses its "D" and
    // gets its distance as points, so unclaiming re-marks the band's other contacts, not only the
    // unclaimed row.
    EXPECT_EQ(Points(first), 0);
    EXPECT_EQ(Points(portable), Km("JN86AB"));
    EXPECT_EQ(Flag(portable, "Duplicate_QSO"), QString());
    // ...and an unclaimed earlier contact makes no later one a duplicate.
    Log->UnclaimQSO("144 MHz", portable);
    // "/M" reduces to the same base call, yet with both earlier contacts unclaimed this one is the
    // first valid one.
    const int again = Enter("S51XYZ/M", "JN86AC");
    EXPECT_EQ(Flag(again, "Duplicate_QSO"), QString());
    EXPECT_EQ(Points(again), Km("JN86AC"));

    // The live entry flag looks at earlier valid contacts only.
    View.Set(C::Call, "S51XYZ");
    // "D" here, because the valid S51XYZ/M contact is stored before the line.
    EXPECT_EQ(Log->EntryDupeFlag(), QStringLiteral("D"));
    View.Set(C::Call, "S59Q");
    EXPECT_EQ(Log->EntryDupeFlag(), QString());
    // The Reg1Test spot comment is the line's locator, cleared to "JN" by the last save, then
    // "<>", then the own locator.
    EXPECT_EQ(Log->SpotComment(), QStringLiteral("JN<>JN76TA"));
}

TEST_F(ContestTypes, Reg1TestScoreLineAndBandScore)
{
    MakeLog(ckReg1Test);
    // An empty log gives the short "0 QSO's" form.
    EXPECT_EQ(Log->ScoreLine(), QStringLiteral("0 QSO's"));
    EXPECT_EQ(Log->BandScore("144 MHz"), 0);
    Enter("S51A", "JN86AA");
    Enter("S51B", "JO60AA");
    Enter("S51A", "JN86AA");  // duplicate
    const int near = Km("JN86AA"), far = Km("JO60AA");
    ASSERT_GT(far, near);
    // The average km per valid contact, rounded half to even; for example, 100.5 becomes 100.
    const qint64 average = RoundHalfEven((near + far) / 2.0);
    // ODX is the farthest valid contact. Points add up only the two valid contacts; the duplicate
    // adds nothing.
    EXPECT_EQ(Log->ScoreLine(), QStringLiteral("QSO's: 2 ODX:  S51B  JO60AA   %1km   Points: %2   %3 km/QSO")
                                    .arg(far)
                                    .arg(near + far)
                                    .arg(average));
    EXPECT_EQ(Log->BandScore("144 MHz"), near + far);
    EXPECT_EQ(Log->BandScore("432 MHz"), 0);
    // Band 3 is 144 MHz. Reg1Test multipliers are the four-character squares of the valid
    // contacts, each listed once.
    EXPECT_EQ(Log->BandData(3)->Multipliers(), (QStringList{"JN86", "JO60"}));
}

TEST_F(ContestTypes, ZRSMaratonPointsByModeAndSubsquareMultipliers)
{
    MakeLog(ckZRSMaraton);
    const int km = Km("JN86AA");
    const struct {
        const char *mode;
        int factor;
    } modes[] = {{"CW", 3}, {"S/C", 3}, {"SSB", 2}, {"C/S", 2}, {"FM", 1}};
    for (const auto &m : modes) {
        View.Set(C::Mode, m.mode);
        View.Set(C::Call, QStringLiteral("S5%1").arg(m.mode).remove('/'));
        View.Set(C::Received_WWL, "JN86AA");
        View.Set(C::Received_QSO_number, "1");
        // EntryPoints scores the live line only; nothing is saved in this loop.
        EXPECT_EQ(Log->EntryPoints(), km * m.factor) << m.mode;
    }

    // Points beyond 16 bits: CW across some 11,000 km.
    View.Set(C::Mode, "CW");
    View.Set(C::Received_WWL, "QF22AA");
    // 10923 km times 3 is 32769, past 32767, so the points need more than a 16-bit signed value.
    ASSERT_GT(Km("QF22AA"), 10923);
    EXPECT_GT(Log->EntryPoints(), 32767);
    const int longHaul = Enter("VK3AB", "QF22AA", "CW");
    EXPECT_EQ(Points(longHaul), 3 * Km("QF22AA"));
    // Unclaimed, so it scores 0 and drops out of the band totals checked next.
    Log->UnclaimQSO("144 MHz", longHaul);

    // The band has no "N" yet: its score is the sum of points times 1.
    ASSERT_TRUE(IsHomeCountryLocator("JN76PB"));
    ASSERT_FALSE(IsHomeCountryLocator("JN86AA"));
    const int abroad = Enter("S51A", "JN86AA", "SSB");
    EXPECT_EQ(Flag(abroad, "New_WWL"), QString());
    // With no "N" on the band, the multiplier is 1 rather than 0, so the score is 2 × km.
    EXPECT_EQ(Log->BandScore("144 MHz"), 2 * km);

    const int firstInto = Enter("S51B", "JN76PB", "SSB");
    const int secondInto = Enter("S51C", "JN76PB", "CW");
    // FM needs the channel in the exchange, hence "24".
    const int otherInto = Enter("S51D", "JN76PC", "FM", "1", "24");
    EXPECT_EQ(Flag(firstInto, "New_WWL"), QStringLiteral("N"));
    EXPECT_EQ(Flag(secondInto, "New_WWL"), QString());
    EXPECT_EQ(Flag(otherInto, "New_WWL"), QStringLiteral("N"));
    // Points: SSB 2×, CW 3× and FM 1× the distance of each contact. Two "N" marks then double the
    // sum.
    const qint64 sum = 2 * km + 2 * Km("JN76PB") + 3 * Km("JN76PB") + Km("JN76PC");
    EXPECT_EQ(Log->BandScore("144 MHz"), sum * 2);
    EXPECT_TRUE(Log->ScoreLine().contains(QStringLiteral("Points: %1 ").arg(sum * 2))) << Log->ScoreLine().toStdString();
    // ZRS multipliers are full six-character subsquares, unlike the four-character Reg1Test
    // squares.
    EXPECT_EQ(Log->BandData(3)->Multipliers(), (QStringList{"JN76PB", "JN76PC"}));

    // A duplicate into a new subsquare does not count.
    Enter("S51B", "JN76PD", "CW");
    // S51B again is a duplicate, so its new subsquare JN76PD brings neither points nor a
    // multiplier.
    EXPECT_EQ(Log->BandScore("144 MHz"), sum * 2);
}

TEST_F(ContestTypes, KVPDuplicatesPerModeExchangesAndScore)
{
    MakeLog(ckKVP);
    // The own exchange "C" is added into each mode's multiplier count below.
    Log->OwnExchange = "C";
    EXPECT_EQ(Log->ScoreLine(), QStringLiteral("0 QSO's,    0 SSB QSO's,  0 CW QSO's,  0 SSB Mult,  0 CW Mult,   Points=0"));

    // KVP contacts are entered without a locator or received number.
    const int ssb1 = Enter("S51A", "", "SSB", "", "A");
    const int cw1 = Enter("S51A", "", "CW", "", "A");
    const int ssbDupe = Enter("S51A/P", "", "SSB", "", "A");
    EXPECT_EQ(Points(ssb1), 1);
    // CW scores 2 and SSB 1. The same call on CW is not a duplicate, because duplicates are judged
    // per mode.
    EXPECT_EQ(Points(cw1), 2);
    EXPECT_EQ(Flag(cw1, "Duplicate_QSO"), QString());
    EXPECT_EQ(Points(ssbDupe), 0);
    EXPECT_EQ(Flag(ssbDupe, "Duplicate_QSO"), QStringLiteral("D"));
    EXPECT_EQ(Flag(ssb1, "New_Exchange"), QStringLiteral("N"));
    EXPECT_EQ(Flag(cw1, "New_Exchange"), QStringLiteral("N"));  // a new exchange per band and mode

    const int ssb2 = Enter("S51B", "", "SSB", "", "B");
    const int ssb3 = Enter("S51C", "", "SSB", "", "A");
    const int cw2 = Enter("S51D", "", "CW", "", "A");
    EXPECT_EQ(Flag(ssb2, "New_Exchange"), QStringLiteral("N"));
    EXPECT_EQ(Flag(ssb3, "New_Exchange"), QString());
    // Exchange A is already known on CW, so the second CW A gets no "N".
    EXPECT_EQ(Flag(cw2, "New_Exchange"), QString());
    // Other modes score nothing.
    View.Set(C::Mode, "FM");
    View.Set(C::Call, "S51F");
    // KVP scores FM as 0.
    EXPECT_EQ(Log->EntryPoints(), 0);

    // 3 SSB and 2 CW valid; exchanges A, B on SSB and A on CW, own exchange C.
    const QString expected = QStringLiteral("5 QSO's,    3 SSB QSO's,  2 CW QSO's,  3 SSB Mult,  2 CW Mult,   Points=35");
    EXPECT_EQ(Log->ScoreLine(), expected);
    EXPECT_EQ(Log->BandScore("144 MHz"), 35);
    EXPECT_EQ(Log->BandData(3)->Score(), 35);
    // The list holds exchange-mode pairs from the stored contacts; the own exchange counts in the
    // score but is not listed.
    EXPECT_EQ(Log->BandData(3)->Multipliers(), (QStringList{"A-CW", "A-SSB", "B-SSB"}));

    // The spot test looks at all valid contacts; the entry flag at earlier ones.
    TQSORecord spot;
    // Only band, mode and exchange are set on the record.
    spot.Band = "144 MHz";
    spot.Mode = "CW";
    spot.Received_Exchange = "B";
    // B has been logged on SSB but not on CW, so on CW it is new.
    EXPECT_TRUE(Log->IsNewExchange(spot));
    spot.Received_Exchange = "A";
    EXPECT_FALSE(Log->IsNewExchange(spot));
    View.Set(C::Mode, "CW");
    View.Set(C::Received_Exchange, "A");
    View.Set(C::Sent_QSO_number, "1");
    // With sent number 1, no stored contact comes earlier, so CW A is still new. With 7, CW
    // contact 2 is earlier and A is known.
    EXPECT_EQ(Log->EntryNewExchangeFlag(), QStringLiteral("N"));
    View.Set(C::Sent_QSO_number, "7");
    EXPECT_EQ(Log->EntryNewExchangeFlag(), QString());
    View.Set(C::Received_Exchange, "");
    // An empty exchange never earns "N".
    EXPECT_EQ(Log->EntryNewExchangeFlag(), QString());
    View.Set(C::Received_Exchange, "Z");
    // The KVP spot comment is the line's exchange.
    EXPECT_EQ(Log->SpotComment(), QStringLiteral("Z"));
}

TEST_F(ContestTypes, EveryDayLogScoresDistanceWithoutDuplicatesOrScore)
{
    MakeLog(ckEveryDay);
    // The every-day log accepts an empty received number.
    const int first = Enter("S51A", "JN86AA", "SSB", "");
    const int again = Enter("S51A", "JN86AA", "SSB", "");
    EXPECT_EQ(Points(first), Km("JN86AA"));
    EXPECT_EQ(Points(again), Km("JN86AA"));
    EXPECT_EQ(Flag(again, "Duplicate_QSO"), QString());
    // The every-day log has no score line and its band score is 0; its spot comment is empty.
    EXPECT_EQ(Log->ScoreLine(), QString());
    EXPECT_EQ(Log->BandScore("144 MHz"), 0);
    EXPECT_EQ(Log->SpotComment(), QString());
    // The square still appears as a multiplier although nothing is scored.
    EXPECT_EQ(Log->BandData(3)->Multipliers(), QStringList{"JN86"});
    // Rescoring keeps the repeat unmarked and at full points.
    Log->RecalculateScore();
    EXPECT_EQ(Flag(again, "Duplicate_QSO"), QString());
    EXPECT_EQ(Points(again), Km("JN86AA"));
}
