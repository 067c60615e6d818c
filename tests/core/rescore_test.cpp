// Rescoring the contest, and the claim and unclaim of stored contacts.
#include "contest_fixture.h"
#include "core/locator.h"
#include <sqlite3.h>

namespace {

class Rescore : public ContestFixture {
protected:
    int Km(const char *wwl, const char *own = "JN76TA") { return QRB(QString::fromLatin1(own), QString::fromLatin1(wwl)); }
    QString Az(const char *wwl) { return QString::number(Azimuth(QStringLiteral("JN76TA"), QString::fromLatin1(wwl))); }

    void Update(int number, const QString &assignments)
    {
        Exec(QStringLiteral("UPDATE %1 SET ") + assignments
             + QStringLiteral(" WHERE Band='144 MHz' AND Sent_QSO_number=") + QString::number(number));
    }
};

}

TEST_F(Rescore, RecalculateScoreMarksDuplicatesKeepsUnclaimedAndIsStable)
{
    MakeLog(ckReg1Test);
    Enter("S51A", "JN86AA");
    Enter("S51A/P", "JN86AB");  // duplicate of 1
    Enter("S51B", "JN86AC");
    Enter("S51B/P", "JN86AD");  // duplicate of 3
    Enter("S51C", "JN86AE", "SSB", "0");  // not scorable
    Enter("S51D", "JN86AF");
    SetBand("432 MHz");
    Enter("S51A", "JN86AA");
    SetBand("144 MHz");

    // States a rescoring must put right.
    Update(1, "QSO_distance=1, QSO_azimuth=NULL");       // stale figures
    Update(2, "Duplicate_QSO=NULL, QSO_points=5");        // an unmarked duplicate
    Update(3, "QSO_points=0");                            // unclaimed
    Update(6, "Duplicate_QSO='D', QSO_points=0");         // a stale duplicate mark
    const int changes = Changes;

    Log->RecalculateScore();
    EXPECT_EQ(Changes, changes + 1);
    EXPECT_EQ(Points(1), Km("JN86AA"));
    EXPECT_EQ(Cell("144 MHz", 1, "QSO_distance"), QString::number(Km("JN86AA")));
    EXPECT_EQ(Cell("144 MHz", 1, "QSO_azimuth"), Az("JN86AA"));
    EXPECT_EQ(Points(2), 0);
    EXPECT_EQ(Flag(2, "Duplicate_QSO"), QStringLiteral("D"));
    EXPECT_EQ(Points(3), 0);  // unclaimed stays unclaimed
    EXPECT_EQ(Flag(3, "Duplicate_QSO"), QString());
    EXPECT_EQ(Points(4), Km("JN86AD"));  // its earlier contact no longer counts
    EXPECT_EQ(Flag(4, "Duplicate_QSO"), QString());
    EXPECT_EQ(Points(5), 0);
    EXPECT_EQ(Points(6), Km("JN86AF"));
    EXPECT_EQ(Flag(6, "Duplicate_QSO"), QString());
    EXPECT_EQ(Points(1, "432 MHz"), Km("JN86AA"));

    // A second rescoring finds nothing to change.
    const QStringList once = Dump();
    const int written = sqlite3_total_changes(Db->Handle());
    Log->RecalculateScore();
    EXPECT_EQ(Dump(), once);
    EXPECT_EQ(sqlite3_total_changes(Db->Handle()), written);
}

TEST_F(Rescore, NewOwnLocatorRescoresDistancesAndModeFactors)
{
    MakeLog(ckZRSMaraton);
    Enter("S51A", "JN86AA", "CW");
    Enter("S51B", "JN86AB", "SSB");
    Enter("S51C", "JN86AC", "FM", "1", "24");
    Log->OwnWWL = "JN75XX";
    Log->RecalculateScore();
    EXPECT_EQ(Points(1), 3 * Km("JN86AA", "JN75XX"));
    EXPECT_EQ(Points(2), 2 * Km("JN86AB", "JN75XX"));
    EXPECT_EQ(Points(3), Km("JN86AC", "JN75XX"));
    EXPECT_EQ(Cell("144 MHz", 2, "QSO_distance"), QString::number(Km("JN86AB", "JN75XX")));
}

TEST_F(Rescore, MultiplierMarksFollowTheFirstValidContact)
{
    MakeLog(ckZRSMaraton);
    Enter("S51A", "JN76PB");
    Enter("S51B", "JN76PB");
    Enter("S51C", "JN76PC");
    Update(3, "QSO_points=0");  // unclaimed, still marked
    // A deletion does not rescore: the second contact into the subsquare is still unmarked.
    Log->DeleteQSO("144 MHz", 1);
    EXPECT_EQ(Flag(2, "New_WWL"), QString());

    Log->RecalculateScore();
    EXPECT_EQ(Flag(2, "New_WWL"), QStringLiteral("N"));
    // No earlier valid contact has its subsquare: marked as the entry line marks it, though it
    // counts for nothing while it is unclaimed.
    EXPECT_EQ(Flag(3, "New_WWL"), QStringLiteral("N"));
    EXPECT_EQ(Log->BandScore("144 MHz"), 2 * Km("JN76PB"));

    MakeLog(ckKVP);
    Exec("DELETE FROM %1");
    Log->ClearEntry();
    Enter("S51A", "", "SSB", "", "A");
    Enter("S51B", "", "SSB", "", "A");
    Enter("S51C", "", "CW", "", "A");
    // A duplicate: its exchange is no multiplier, but no earlier valid contact brought it.
    Enter("S51A", "", "SSB", "", "B");
    EXPECT_EQ(Flag(4, "New_Exchange"), QStringLiteral("N"));
    EXPECT_EQ(Log->BandScore("144 MHz"), (2 + 2 * 1) * (1 + 1));  // A in each mode; B counts for nothing
    Log->RecalculateScore();
    EXPECT_EQ(Flag(1, "New_Exchange"), QStringLiteral("N"));
    EXPECT_EQ(Flag(2, "New_Exchange"), QString());
    EXPECT_EQ(Flag(3, "New_Exchange"), QStringLiteral("N"));
    EXPECT_EQ(Flag(4, "New_Exchange"), QStringLiteral("N"));
    Log->UnclaimQSO("144 MHz", 1);
    EXPECT_EQ(Flag(1, "New_Exchange"), QStringLiteral("N"));
    EXPECT_EQ(Flag(2, "New_Exchange"), QStringLiteral("N"));
    // With 1 unclaimed, contact 4 is no duplicate any more and brings B.
    EXPECT_EQ(Points(4), 1);
    EXPECT_EQ(Flag(4, "New_Exchange"), QStringLiteral("N"));
    const QStringList once = Dump();
    Log->RecalculateScore();
    EXPECT_EQ(Dump(), once);
}

TEST_F(Rescore, ClaimAndUnclaimRescoreTheBandAndLeaveTheEntryLineAlone)
{
    MakeLog(ckReg1Test);
    Enter("S51A", "JN86AA");
    Enter("S51B", "JN86AB");
    Enter("S51A/P", "JN86AC");  // duplicate of 1
    Enter("S51E", "JN86AD", "SSB", "0");  // not scorable
    SetBand("432 MHz");
    Enter("S51Z", "JN86AA");  // the same number on another band
    SetBand("144 MHz");

    // A contact half typed, logged with another rig frequency and operator.
    View.Set(C::Call, "S5HALF");
    View.Set(C::Received_WWL, "JN76");
    View.Set(C::Operator, "S52OTHER");
    View.FrequencyHz = 144390000;
    const QMap<C, QString> line = View.Texts;
    int changes = Changes;

    Log->UnclaimQSO("144 MHz", 1);
    EXPECT_EQ(Points(1), 0);
    EXPECT_EQ(Flag(1, "Duplicate_QSO"), QString());
    EXPECT_EQ(Points(2), Km("JN86AB"));  // the others keep their points
    EXPECT_EQ(Points(3), Km("JN86AC"));  // no longer a duplicate
    EXPECT_EQ(Flag(3, "Duplicate_QSO"), QString());
    EXPECT_EQ(Points(4), 0);
    EXPECT_EQ(Points(1, "432 MHz"), Km("JN86AA"));  // other bands untouched
    EXPECT_EQ(View.Texts, line);
    EXPECT_EQ(Changes, ++changes);

    // A claim on 144 MHz leaves the same number unclaimed on 432 MHz.
    Log->UnclaimQSO("432 MHz", 1);
    EXPECT_EQ(Points(1, "432 MHz"), 0);
    EXPECT_EQ(Points(2), Km("JN86AB"));
    ++changes;
    Log->ClaimQSO("144 MHz", 1);
    EXPECT_EQ(Points(1, "432 MHz"), 0);
    EXPECT_EQ(Points(1), Km("JN86AA"));
    EXPECT_EQ(Cell("144 MHz", 1, "QSO_azimuth"), Az("JN86AA"));
    EXPECT_EQ(Cell("144 MHz", 1, "Freq"), QStringLiteral("144.300,00"));
    EXPECT_EQ(Cell("144 MHz", 1, "Operator"), QStringLiteral("S51OP"));
    EXPECT_EQ(Points(3), 0);
    EXPECT_EQ(Flag(3, "Duplicate_QSO"), QStringLiteral("D"));
    EXPECT_EQ(View.Texts, line);
    EXPECT_EQ(Changes, ++changes);

    // A duplicate claimed stays a duplicate; a contact without a score stays at 0.
    Log->ClaimQSO("144 MHz", 3);
    EXPECT_EQ(Points(3), 0);
    EXPECT_EQ(Flag(3, "Duplicate_QSO"), QStringLiteral("D"));
    Log->ClaimQSO("144 MHz", 4);
    EXPECT_EQ(Points(4), 0);
    EXPECT_EQ(Flag(4, "Duplicate_QSO"), QString());

    // An unclaimed duplicate stays unclaimed when its earlier contact goes.
    Log->UnclaimQSO("144 MHz", 3);
    Log->UnclaimQSO("144 MHz", 1);
    EXPECT_EQ(Points(3), 0);
    EXPECT_EQ(Flag(3, "Duplicate_QSO"), QString());
    Log->ClaimQSO("144 MHz", 3);
    EXPECT_EQ(Points(3), Km("JN86AC"));

    // While a stored contact is edited, a claim elsewhere leaves the edit alone.
    ASSERT_TRUE(Log->LoadQSOForEdit("144 MHz", 2));
    const QMap<C, QString> editing = View.Texts;
    Log->ClaimQSO("144 MHz", 1);
    EXPECT_EQ(Log->EntryState, 1);
    EXPECT_EQ(View.Texts, editing);
    EXPECT_EQ(Points(1), Km("JN86AA"));
    EXPECT_EQ(Points(3), 0);
    EXPECT_EQ(Changes, changes + 6);
}

TEST_F(Rescore, AClaimReadsItsOwnContactWhereItsNumberStandsOnAnotherBandToo)
{
    MakeLog(ckReg1Test);
    // Number 1 on two bands; the table's first row is 144 MHz's, a contact without a distance
    // (and so without points), which the band's rescoring would keep unclaimed.
    const struct {
        const char *Band;
        const char *Call;
        const char *Locator;
        const char *Time;
        int Points;
    } rows[] = {
        {"144 MHz", "S51A", "JN86??", "14:00", 0},
        {"432 MHz", "S51Z", "JO60AA", "14:01", 1},
    };
    for (const auto &r : rows)
        Db->Exec(QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode, Sent_RST,"
                                " Received_RST, Received_QSO_number, Received_WWL, QSO_points, QSO_distance) VALUES"
                                " ('2024-05-04', '%2', '%3', 1, '%4', '%4', 'SSB', '59', '59', 7, '%5', %6, %6)")
                     .arg(ContestTableName, QLatin1String(r.Time), QLatin1String(r.Band), QLatin1String(r.Call))
                     .arg(QLatin1String(r.Locator))
                     .arg(r.Points ? Km(r.Locator) : 0));
    ASSERT_EQ(Km("JN86??"), 0);
    ASSERT_GT(Km("JO60AA"), 0);

    Log->UnclaimQSO("432 MHz", 1);
    ASSERT_EQ(Points(1, "432 MHz"), 0);
    Log->ClaimQSO("432 MHz", 1);
    EXPECT_EQ(Points(1, "432 MHz"), Km("JO60AA"));
    EXPECT_EQ(Cell("432 MHz", 1, "QSO_distance"), QString::number(Km("JO60AA")));
    EXPECT_EQ(Cell("432 MHz", 1, "QSO_azimuth"), Az("JO60AA"));
    EXPECT_EQ(Cell("432 MHz", 1, "Call"), QStringLiteral("S51Z"));
    // The other band's contact is left as it was.
    EXPECT_EQ(Points(1), 0);
    EXPECT_EQ(Cell("144 MHz", 1, "Received_WWL"), QStringLiteral("JN86??"));
}

// Each band keeps its own keys: a call, subsquare or exchange worked on one band is new on the
// next, though its earlier number there is lower.
TEST_F(Rescore, EachBandStartsWithoutTheKeysOfTheBandBefore)
{
    const QString band432 = QStringLiteral("432 MHz");
    const struct {
        TContestKind kind;
        const char *flag;  // the column the second 432 MHz contact must have empty, or "N"
        const char *expected;
    } cases[] = {
        {ckReg1Test, "Duplicate_QSO", ""},
        {ckZRSMaraton, "New_WWL", "N"},
        {ckKVP, "New_Exchange", "N"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        Exec("DELETE FROM %1");
        MakeLog(c.kind);
        Enter("S51A", "JN76PB", "SSB", "001", "A");
        SetBand(band432);
        Enter("S51X", "JN76PC", "SSB", "001", "B");
        Enter("S51A", "JN76PB", "SSB", "001", "A");
        Update(1, "QSO_distance=1");  // something to rescore
        Log->RecalculateScore();
        EXPECT_GT(Points(2, band432), 0);
        EXPECT_EQ(Flag(2, QString::fromLatin1(c.flag), band432), QString::fromLatin1(c.expected));
    }
}
