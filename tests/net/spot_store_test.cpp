/*
 * Tests TSpotStore, which keeps the band map and the packet spot list side by side.
 * AddSpotToBandMap puts a spot in the band map and copies some spots (type B in these tests) to
 * the packet list. When the same call is already spotted on that band, the earlier spot is
 * replaced if the new time is not older. Each row gets its marks (duplicate, multiplier, and a
 * display with bearing or exchange) from the current log and call library. The store reaches these
 * through callbacks that the fixture sets, so a test changes the log, the clock or the band just
 * by changing fixture members. Other tests cover expiry by age, beacons from a CSV file, bursts of
 * cluster text, the packet filter and colours, and the caps on rows and file size.
 */
#include "../core/contest_fixture.h"
#include "core/call_library.h"
#include "core/locator.h"
#include "net/packet_spots_form.h"
#include "net/spot_store.h"
#include "spot_lines.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include "test_support.h"
#include <QFile>
#include <QLocale>
#include <cstddef>
#include <new>

namespace {

// Each callback reads a fixture member when it is called. Assigning Now, resetting Log or opening
// Library therefore takes effect on the next store call without rewiring.
class SpotStoreTest : public ContestFixture {
protected:
    void SetUp() override
    {
        ContestFixture::SetUp();
        // Log.get() is read on every call, so after Log.reset() the store sees no log and looks
        // nothing up.
        Store.Log = [this] { return Log.get(); };
        // The library is offered only while it is open. Otherwise the store gets nullptr and has
        // no library locators to draw on.
        Store.Library = [this]() -> const TCallLibrary * { return Library.IsOpen() ? &Library : nullptr; };
        Store.EntryBand = [] { return QStringLiteral("144 MHz"); };
        Store.Now = [this] { return Now; };
        // The store gets a pointer to the flag, so setting MultsOnly later changes
        // VisiblePacketRows at once.
        Store.PacketSpotsMultsOnly = &MultsOnly;
        // Counts OnChange calls. Tests reset or sample the count to check how many changes a
        // single operation reports.
        Store.OnChange = [this] { ++Changes; };
    }
    void TearDown() override
    {
        // The library is closed before the base fixture's TearDown runs.
        Library.Close();
        ContestFixture::TearDown();
    }
    // Every spot made through this helper comes from spotter S50A. By default it is of type B with
    // no remarks.
    void Spot(const QString &Call, const QString &Time, qint64 Hz, const QString &Type = QStringLiteral("B"),
              const QString &Remarks = QString())
    {
        Store.AddSpotToBandMap(Call, Time, Type, QStringLiteral("S50A"), Remarks, Hz);
    }
    // Returns the first row with the call, or nullptr when the band map has none.
    const TBandMapRow *Row(const QString &Call) const
    {
        for (const TBandMapRow &row : BandMap)
            if (row.Call == Call)
                return &row;
        return nullptr;
    }

    TBandMapTable BandMap;
    TPacketSpotsTable Packet;
    bool MultsOnly = false;
    // The store works on the two tables passed here. BandMap and Packet are declared above it, so
    // they are constructed before it is.
    TSpotStore Store{BandMap, Packet};
    TCallLibrary Library;
    // Starts at 14:00 UTC. Tests move it by assigning a new value, and the store reads it through
    // Store.Now.
    QDateTime Now{QDate(2024, 5, 4), QTime(14, 0), Qt::UTC};
    int Changes = 0;
};

}

TEST_F(SpotStoreTest, ALaterOrEqualSpotOfTheCallReplacesTheOldOneInBothTables)
{
    // First time, second time, and the time of the row that must remain. 11:59 after 12:00 is
    // older and loses, and an equal time wins. 00:01 after 23:59 counts as the next day and wins,
    // while 23:59 after 00:01 counts as the day before and loses. 17:59 after 06:00, almost twelve
    // hours on, still wins.
    struct Case {
        const char *First;
        const char *Second;
        const char *Kept;
    } cases[] = {
        {"12:00", "11:59", "12:00"},
        {"12:00", "12:00", "12:00"},
        {"12:00", "12:01", "12:01"},
        {"23:59", "00:01", "00:01"},  // the next day
        {"00:01", "23:59", "00:01"},  // the day before
        {"06:00", "17:59", "17:59"},
    };
    for (const Case &c : cases) {
        // Both tables are emptied so that each pair starts alone.
        BandMap.clear();
        Packet.clear();
        Spot(QStringLiteral("S51ABC"), QLatin1String(c.First), 144300000, QStringLiteral("B"), QStringLiteral("one"));
        Spot(QStringLiteral("S51ABC"), QLatin1String(c.Second), 144301000, QStringLiteral("B"), QStringLiteral("two"));
        // Same call and same band, 1 kHz apart, so there is one row in each table whichever time
        // is kept.
        ASSERT_EQ(BandMap.size(), 1) << c.First << " " << c.Second;
        ASSERT_EQ(Packet.size(), 1) << c.First << " " << c.Second;
        EXPECT_EQ(BandMap[0].Time.toString(QStringLiteral("HH:mm")), QLatin1String(c.Kept)) << c.First << " " << c.Second;
        // The packet row follows the band map row, time included.
        EXPECT_EQ(Packet[0].Time, BandMap[0].Time) << c.First << " " << c.Second;
    }
    // Another band is another spot; only cluster spots are copied to the packet list.
    Spot(QStringLiteral("S51ABC"), QStringLiteral("18:00"), 432200000);
    Spot(QStringLiteral("S52Q"), QStringLiteral("18:00"), 144310000, QStringLiteral("Q"));
    // The band map holds S51ABC on 144 MHz, S51ABC on 432 MHz and S52Q, 3 rows. The packet list
    // holds only the two type B rows of S51ABC.
    EXPECT_EQ(BandMap.size(), 3);
    EXPECT_EQ(Packet.size(), 2);

    // A row added from outside the store is found too; the list shows the spots in the order
    // they came, a replaced one last.
    Packet.append({QStringLiteral("S53OUT"), QTime(17, 0), 144320000, QStringLiteral("144 MHz"), {}, false, {}, {}, {}});
    // S53OUT at 18:01 replaces the appended 17:00 row instead of adding a new one. S51ABC at 18:02
    // then replaces the 144 MHz row and S54NEW is new, so the list goes from three rows to four.
    Spot(QStringLiteral("S53OUT"), QStringLiteral("18:01"), 144321000);
    Spot(QStringLiteral("S51ABC"), QStringLiteral("18:02"), 144302000);
    Spot(QStringLiteral("S54NEW"), QStringLiteral("18:03"), 144303000);
    EXPECT_EQ(Packet.size(), 4);
    QStringList shown;
    // Before these spots the order is S51ABC 144 MHz, S51ABC 432 MHz, S53OUT, and each replaced
    // row moves to the end. After the S53OUT spot the order is unchanged. After S51ABC 18:02 it is
    // the 432 MHz row, S53OUT, then the 144 MHz row. S54NEW follows last.
    for (const int row : Store.VisiblePacketRows(QStringLiteral("All bands")))
        shown << Packet[row].Call + QLatin1Char(' ') + Packet[row].Time.toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("S51ABC 18:00"), QStringLiteral("S53OUT 18:01"),
                                  QStringLiteral("S51ABC 18:02"), QStringLiteral("S54NEW 18:03")}));
}

TEST_F(SpotStoreTest, MarksAndDisplayPerContestType)
{
    // The library has OE3LIB with a full locator and S53BAD with only "JN7", from which no bearing
    // is drawn.
    Library.Open(QStringLiteral("vhfmstr"), Dir.path());
    Library.ReplaceRows({{QStringLiteral("OE3LIB"), QStringLiteral("JN88EF"), 0, QString(), QStringLiteral("WI")},
                         {QStringLiteral("S53BAD"), QStringLiteral("JN7"), 0, QString(), QString()}});

    MakeLog(ckReg1Test);
    // S51XYZ worked on 144 MHz with locator JN65AB.
    Enter(QStringLiteral("S51XYZ"), QStringLiteral("JN65AB"));
    Spot(QStringLiteral("S51XYZ"), QStringLiteral("14:00"), 144300000);
    Spot(QStringLiteral("OE3LIB"), QStringLiteral("14:00"), 144301000);
    Spot(QStringLiteral("DL1NEW"), QStringLiteral("14:00"), 144302000);
    Spot(QStringLiteral("S51XYZ"), QStringLiteral("14:00"), 432300000);  // not worked on 432 MHz
    Spot(QStringLiteral("S53BAD"), QStringLiteral("14:00"), 144303000, QStringLiteral("M"), QStringLiteral("JN"));
    ASSERT_EQ(BandMap.size(), 5);
    // Worked on this band, so the row is a duplicate and takes the exchange from the log.
    EXPECT_TRUE(BandMap[0].Duplicate_QSO);
    EXPECT_EQ(BandMap[0].Received_exchange, QStringLiteral("JN65AB"));
    // Display is the call followed by the bearing from JN76TA to the logged JN65AB, with a degree
    // sign.
    EXPECT_EQ(BandMap[0].Display, QStringLiteral("S51XYZ %1\u00B0").arg(Azimuth(QStringLiteral("JN76TA"), QStringLiteral("JN65AB"))));
    EXPECT_FALSE(BandMap[1].Duplicate_QSO);
    // Not in the log, so the bearing comes from the library's JN88EF.
    EXPECT_EQ(BandMap[1].Display, QStringLiteral("OE3LIB %1\u00B0").arg(Azimuth(QStringLiteral("JN76TA"), QStringLiteral("JN88EF"))));
    // Neither logged nor in the library, so the display is the call alone.
    EXPECT_EQ(BandMap[2].Display, QStringLiteral("DL1NEW"));
    EXPECT_FALSE(BandMap[3].Duplicate_QSO);
    // A locator without a bearing shows the call alone.
    EXPECT_EQ(BandMap[4].Display, QStringLiteral("S53BAD"));
    // This contest type gives no multiplier mark to any row.
    for (const TBandMapRow &row : BandMap)
        EXPECT_TRUE(row.Multiplier.isEmpty());

    BandMap.clear();
    Log.reset();
    // In this contest type a logged call is still a duplicate, but its display has no bearing.
    MakeLog(ckEveryDay);
    Enter(QStringLiteral("S51XYZ"), QStringLiteral("JN65AB"));
    Spot(QStringLiteral("S51XYZ"), QStringLiteral("14:00"), 144300000);
    EXPECT_TRUE(BandMap[0].Duplicate_QSO);
    EXPECT_EQ(BandMap[0].Display, QStringLiteral("S51XYZ"));

    // No contest: no log lookups, the call with the remarks' exchange only in KVP.
    BandMap.clear();
    Log.reset();
    Spot(QStringLiteral("S51XYZ"), QStringLiteral("14:00"), 144300000);
    // Log returns null, so nothing can be a duplicate.
    EXPECT_FALSE(BandMap[0].Duplicate_QSO);
    EXPECT_EQ(BandMap[0].Display, QStringLiteral("S51XYZ"));
}

TEST_F(SpotStoreTest, KVPMarksDuplicatesPerSectionAndNewMultipliers)
{
    MakeLog(ckKVP);
    // The band and the entry line are both set to 3,5 MHz, so these spots fall on the logged band.
    SetBand(QStringLiteral("3,5 MHz"));
    Store.EntryBand = [] { return QStringLiteral("3,5 MHz"); };
    // S51XYZ worked in CW with exchange LJ.
    Enter(QStringLiteral("S51XYZ"), QString(), QStringLiteral("CW"), QStringLiteral("001"), QStringLiteral("LJ"));
    Spot(QStringLiteral("S51XYZ"), QStringLiteral("14:00"), 3520000);  // CW section: worked
    Spot(QStringLiteral("S51XYZ"), QStringLiteral("14:00"), 3700000);  // SSB section: not worked... same band
    ASSERT_EQ(BandMap.size(), 1);  // one call per band: the later replaces
    EXPECT_FALSE(BandMap[0].Duplicate_QSO);
    // The display adds the exchange LJ from the log, since the spot has no remarks.
    EXPECT_EQ(BandMap[0].Display, QStringLiteral("S51XYZ LJ"));
    EXPECT_EQ(BandMap[0].Multiplier, QStringLiteral("M"));  // LJ not yet worked in SSB

    BandMap.clear();
    // Back at 3520000 Hz, in the CW part: the row is a duplicate with no multiplier, because LJ is
    // worked there.
    Spot(QStringLiteral("S51XYZ"), QStringLiteral("14:01"), 3520000);
    EXPECT_TRUE(BandMap[0].Duplicate_QSO);
    EXPECT_TRUE(BandMap[0].Multiplier.isEmpty());
    // The exchange is taken from the remarks with the blanks removed: "K R" shows as "KR" and is a
    // new multiplier.
    Spot(QStringLiteral("S52NEW"), QStringLiteral("14:01"), 3530000, QStringLiteral("B"), QStringLiteral("K R"));
    EXPECT_EQ(BandMap[1].Display, QStringLiteral("S52NEW KR"));
    EXPECT_EQ(BandMap[1].Multiplier, QStringLiteral("M"));

    // A burst from the cluster gets its marks once, at its end, by each spot's own band (the
    // entry line stands on another band now).
    BandMap.clear();
    Store.EntryBand = [] { return QStringLiteral("144 MHz"); };
    TSpotLineBuffer buffer;
    const QString text = ClusterSpotLine(QStringLiteral("S50A"), QStringLiteral("3521.0"), QStringLiteral("S53AA"),
                                         QStringLiteral("LJ"), QStringLiteral("1400")) +
                         QStringLiteral("\r\n") +
                         ClusterSpotLine(QStringLiteral("S50A"), QStringLiteral("3710.0"), QStringLiteral("S54AA"),
                                         QStringLiteral("LJ"), QStringLiteral("1400")) +
                         QStringLiteral("\r\n");
    // Returns 2, the number of spots taken from the text.
    EXPECT_EQ(ParseSpotLines(buffer, Store, text), 2);
    ASSERT_EQ(BandMap.size(), 2);
    EXPECT_TRUE(BandMap[0].Multiplier.isEmpty());          // LJ worked in CW
    EXPECT_EQ(BandMap[1].Multiplier, QStringLiteral("M"));  // not in SSB

    // The log changes between spots, here or from another station on the shared file: the next
    // spot takes the marks of the rows already there from the log as it is now.
    Enter(QStringLiteral("S55SSB"), QString(), QStringLiteral("SSB"), QStringLiteral("002"), QStringLiteral("LJ"));
    Spot(QStringLiteral("S56X"), QStringLiteral("14:02"), 3530000, QStringLiteral("B"), QStringLiteral("ZZ"));
    // The arrival of S56X clears the SSB mark on S54AA. S56X itself has ZZ in the CW part and is a
    // new multiplier.
    ASSERT_EQ(BandMap.size(), 3);
    EXPECT_TRUE(BandMap[1].Multiplier.isEmpty());
    EXPECT_EQ(BandMap[2].Multiplier, QStringLiteral("M"));
    {
        // A second connection to the same file sets S55SSB's points to 0. It is closed at the end
        // of this block, before the next spot.
        const std::unique_ptr<TDatabase> otherStation = OpenLogTable(FileName);
        otherStation->Exec(QStringLiteral("UPDATE %1 SET QSO_points=0 WHERE Call='S55SSB'").arg(ContestTableName));
    }
    Spot(QStringLiteral("S57Y"), QStringLiteral("14:03"), 3531000, QStringLiteral("B"), QStringLiteral("ZZ"));
    // After that change LJ counts as not worked in SSB again, so S54AA is marked M once more.
    EXPECT_EQ(BandMap[1].Multiplier, QStringLiteral("M"));
    // Without a change the marks stay as they were read.
    BandMap[0].Multiplier = QStringLiteral("kept");
    Spot(QStringLiteral("S58Z"), QStringLiteral("14:04"), 3532000, QStringLiteral("B"), QStringLiteral("ZZ"));
    EXPECT_EQ(BandMap[0].Multiplier, QStringLiteral("kept"));
    // S58Z itself, with ZZ in the CW part, still gets M.
    EXPECT_EQ(BandMap[4].Multiplier, QStringLiteral("M"));
}

TEST_F(SpotStoreTest, KVPMarksComeFromAContestOpenedInPlaceOfAnother)
{
    // This contest has LJ worked in CW; the one open before it has nothing.
    MakeLog(ckKVP);
    SetBand(QStringLiteral("3,5 MHz"));
    Store.EntryBand = [] { return QStringLiteral("3,5 MHz"); };
    Enter(QStringLiteral("S51XYZ"), QString(), QStringLiteral("CW"), QStringLiteral("001"), QStringLiteral("LJ"));
    const QString before = Dir.filePath(QStringLiteral("Before.dat"));
    // An empty log file for the contest opened first.
    CreateLogTable(before);

    // Closing a contest and opening the next may give the new connection and log the old ones'
    // places, and a connection that has written nothing counts from the same values.
    alignas(TDatabase) std::byte databaseSpace[sizeof(TDatabase)];
    alignas(TKVP) std::byte logSpace[sizeof(TKVP)];
    TCustomLog *open = nullptr;
    // The store reaches whatever log is open now, and null between contests.
    Store.Log = [&] { return open; };
    const auto openContest = [&](const QString &File) {
        auto *database = new (databaseSpace) TDatabase;
        database->Open(File, false);
        open = new (logSpace) TKVP(QStringLiteral("Tropolog"), QStringLiteral("1.0"), database);
    };
    // The objects were placed by hand, so they are destroyed by hand: the log first, then the
    // database it was given.
    const auto closeContest = [&] {
        TDatabase *database = open->Database();
        open->~TCustomLog();
        database->~TDatabase();
        open = nullptr;
    };
    openContest(before);
    Spot(QStringLiteral("S53AA"), QStringLiteral("14:00"), 3521000, QStringLiteral("B"), QStringLiteral("LJ"));
    // Before.dat has nothing logged, so LJ is a new multiplier.
    EXPECT_EQ(BandMap[0].Multiplier, QStringLiteral("M"));
    closeContest();

    // Same addresses, different file: LJ is worked in CW in this one.
    openContest(FileName);
    Spot(QStringLiteral("S54BB"), QStringLiteral("14:01"), 3522000, QStringLiteral("B"), QStringLiteral("LJ"));
    ASSERT_EQ(BandMap.size(), 2);
    // The earlier row loses its M, so its mark is taken from the newly opened contest, not kept
    // from the old one.
    EXPECT_TRUE(BandMap[0].Multiplier.isEmpty());
    EXPECT_TRUE(BandMap[1].Multiplier.isEmpty());
    closeContest();
}

TEST_F(SpotStoreTest, BeaconsComeFromTheListAndBadLinesAreSkipped)
{
    const QString file = Dir.filePath(QStringLiteral("BeaconList.csv"));
    // A header, one good line, a frequency in letters, a line with only two fields, a 10 GHz line
    // with half a hertz, and 1e400, beyond the range of a double.
    ASSERT_TRUE(WriteTextFile(file,
                              {QStringLiteral("Freq;Band;Call;Locator"), QStringLiteral("144413000;144 MHz;S55ZMS;JN76"),
                               QStringLiteral("abc;144 MHz;BAD1;JN76"), QStringLiteral("432413000;432 MHz"),
                               QStringLiteral("10368950000.5;10 GHz;S55ZRS;JN75"),
                               QStringLiteral("1e400;10 GHz;BAD2;JN75")},
                              nullptr));
    // Only the 144 MHz line and the 10 GHz line count.
    EXPECT_EQ(Store.LoadBeacons(file), 2);
    ASSERT_EQ(BandMap.size(), 2);
    EXPECT_EQ(BandMap[0].Call, QStringLiteral("S55ZMS"));
    // Beacon rows are type F at 00:00.
    EXPECT_EQ(BandMap[0].SpotType, QStringLiteral("F"));
    EXPECT_EQ(BandMap[0].Time, QTime(0, 0));
    EXPECT_EQ(BandMap[1].Freq, 10368950000);  // a half goes to the even neighbour
    // A file that cannot be opened gives -1 rather than 0.
    EXPECT_EQ(Store.LoadBeacons(Dir.filePath(QStringLiteral("missing.csv"))), -1);
}

TEST_F(SpotStoreTest, ABeaconRowIsFixedAndASpotOfItsCallIsARowOfItsOwn)
{
    const QString file = Dir.filePath(QStringLiteral("BeaconList.csv"));
    ASSERT_TRUE(WriteTextFile(file, {QStringLiteral("Freq;Band;Call;Locator"), QStringLiteral("144413000;144 MHz;S55ZMS;JN76")},
                               nullptr));
    // Morning, afternoon and late spots: beacon rows carry 00:00, which no spot time may beat.
    for (const char *time : {"06:00", "12:00", "17:30", "23:59"}) {
        // Each round starts from empty tables with the beacon loaded again.
        Store.Clear();
        ASSERT_EQ(Store.LoadBeacons(file), 1);
        Now = QDateTime(QDate(2024, 5, 4), QTime::fromString(QLatin1String(time), QStringLiteral("HH:mm")), Qt::UTC);
        // 100 Hz off the beacon's frequency, at the current time.
        Spot(QStringLiteral("S55ZMS"), QLatin1String(time), 144413100, QStringLiteral("B"), QStringLiteral("559"));
        ASSERT_EQ(BandMap.size(), 2) << time;
        EXPECT_EQ(BandMap[0].SpotType, QStringLiteral("F")) << time;
        EXPECT_EQ(BandMap[0].Time, QTime(0, 0)) << time;
        EXPECT_EQ(BandMap[0].Freq, 144413000) << time;
        EXPECT_EQ(BandMap[1].SpotType, QStringLiteral("B")) << time;
        EXPECT_EQ(BandMap[1].Time.toString(QStringLiteral("HH:mm")), QLatin1String(time)) << time;
        // The packet list takes the spot but not the beacon.
        ASSERT_EQ(Packet.size(), 1) << time;
        EXPECT_EQ(Packet[0].Freq, 144413100) << time;

        // A later spot replaces the spot, not the beacon; expiry takes the spot only.
        const QTime later = BandMap[1].Time.addSecs(60);
        // One minute later. In the 23:59 round this wraps to 00:00, equal to the beacon's time,
        // and it still goes to the spot row.
        Spot(QStringLiteral("S55ZMS"), later.toString(QStringLiteral("HH:mm")), 144413200);
        ASSERT_EQ(BandMap.size(), 2) << time;
        EXPECT_EQ(BandMap[0].SpotType, QStringLiteral("F")) << time;
        EXPECT_EQ(BandMap[1].Freq, 144413200) << time;
        // An hour later the spot is gone from both tables, while the beacon stays.
        Now = Now.addSecs(3600);
        Store.ExpireSpots();
        ASSERT_EQ(BandMap.size(), 1) << time;
        EXPECT_EQ(BandMap[0].SpotType, QStringLiteral("F")) << time;
        EXPECT_TRUE(Packet.isEmpty()) << time;
    }
}

TEST_F(SpotStoreTest, SpotsExpireByTheirAgeAsTimesOfDay)
{
    // Ages in seconds. The cases show B and P gone at 601 s, Q gone at 301 s, M still held at 601
    // s, and F never gone.
    Store.Expiry = {600, 600, 300, 900};
    // Across midnight the age is counted on the clock face: 23:58 to 00:03 is 5 minutes, while
    // 23:50 to 00:03 is 13 minutes, over 600 s. A time two minutes ahead of Now counts as fresh,
    // but six minutes ahead counts as the day before.
    struct Case {
        const char *Type;
        QTime Time;
        QTime Now;
        bool Expired;
    } cases[] = {
        {"B", QTime(14, 0), QTime(14, 10), false},      // 600 s
        {"B", QTime(14, 0), QTime(14, 10, 1), true},    // 601 s
        {"P", QTime(14, 0), QTime(14, 10, 1), true},
        {"Q", QTime(14, 0), QTime(14, 5, 1), true},
        {"M", QTime(14, 0), QTime(14, 10, 1), false},
        {"F", QTime(0, 0), QTime(23, 59), false},
        {"B", QTime(23, 58), QTime(0, 3), false},       // across midnight
        {"B", QTime(23, 50), QTime(0, 3), true},
        {"B", QTime(14, 2), QTime(14, 0), false},       // the node's clock two minutes ahead
        {"B", QTime(14, 6), QTime(14, 0), true},        // more than five minutes ahead: a day old
    };
    for (const Case &c : cases) {
        Now = QDateTime(QDate(2024, 5, 4), c.Now, Qt::UTC);
        EXPECT_EQ(Store.IsSpotExpired(QLatin1String(c.Type), c.Time), c.Expired)
            << c.Type << " " << c.Time.toString().toStdString() << " " << c.Now.toString().toStdString();
    }

    Now = QDateTime(QDate(2024, 5, 4), QTime(14, 0), Qt::UTC);
    // Eleven minutes old at 14:00, which is over 600 s.
    Spot(QStringLiteral("OLD1"), QStringLiteral("13:49"), 144300000);
    // Five minutes old, so it is kept.
    Spot(QStringLiteral("NEW1"), QStringLiteral("13:55"), 144301000);
    // A beacon row added straight to the band map; type F does not expire.
    BandMap.append({QStringLiteral("S55ZMS"), QTime(0, 0), 144413000, QStringLiteral("144 MHz"), {}, false, {}, {},
                    QStringLiteral("S55ZMS"), {}, 0, QStringLiteral("F")});
    Changes = 0;
    Store.ExpireSpots();
    // Removing a spot from both tables is reported as a single change.
    EXPECT_EQ(Changes, 1);
    QStringList left;
    for (const TBandMapRow &row : BandMap)
        left << row.Call;
    EXPECT_EQ(left, (QStringList{QStringLiteral("NEW1"), QStringLiteral("S55ZMS")}));
    ASSERT_EQ(Packet.size(), 1);
    // OLD1 is gone from the packet list too.
    EXPECT_EQ(Packet[0].Call, QStringLiteral("NEW1"));
}

TEST_F(SpotStoreTest, ABurstOfClusterTextChangesTheTablesOnce)
{
    MakeLog(ckReg1Test);
    TSpotLineBuffer buffer;
    QString text;
    // Twenty spots, S50AA to S519AA, on 144300.0 to 144319.0 kHz.
    for (int i = 0; i < 20; ++i)
        text += ClusterSpotLine(QStringLiteral("S50A"), QString::number(144300 + i) + QStringLiteral(".0"),
                                QStringLiteral("S5%1AA").arg(i), QString(), QStringLiteral("1358")) +
                QStringLiteral("\r\n");
    // Bad lines among them are skipped, the good ones around them still count.
    text += ClusterSpotLine(QStringLiteral("S50A"), QStringLiteral("abc"), QStringLiteral("BAD"), QString(),
                            QStringLiteral("1358")) +
            QStringLiteral("\r\n") + QString(QChar(0)) + QStringLiteral("<b>markup</b> \"quotes\"\r\n") +
            ClusterSpotLine(QStringLiteral("S50A"), QStringLiteral("144399.9"), QStringLiteral("LAST"), QString(),
                            QStringLiteral("1359")) +
            QStringLiteral("\r\nDX de S5");
    Changes = 0;
    // The twenty spots plus LAST make 21. The line with a bad frequency and the line with a NUL
    // and markup give nothing.
    EXPECT_EQ(ParseSpotLines(buffer, Store, text), 21);
    // The whole burst is one change, not one per spot.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(BandMap.size(), 21);
    EXPECT_EQ(BandMap.last().Freq, 144399900);
    // The unfinished "DX de S5" stays in the buffer for the next text.
    EXPECT_EQ(buffer.Pending(), QStringLiteral("DX de S5"));
}

TEST_F(SpotStoreTest, PacketListFilterAndColours)
{
    // Rows A to D: B is flagged duplicate, C is marked M on 432 MHz, and D has no band and 1000
    // Hz.
    Packet = {
        {QStringLiteral("A"), QTime(14, 0), 144300000, QStringLiteral("144 MHz"), {}, false, {}, {}, {}},
        {QStringLiteral("B"), QTime(14, 0), 144300000, QStringLiteral("144 MHz"), {}, true, {}, {}, {}},
        {QStringLiteral("C"), QTime(14, 0), 432300000, QStringLiteral("432 MHz"), {}, false, {}, QStringLiteral("M"), {}},
        {QStringLiteral("D"), QTime(14, 0), 1000, QString(), {}, false, {}, {}, {}},
    };
    // "All bands" shows every row, even D, which has no band.
    EXPECT_EQ(Store.VisiblePacketRows(QStringLiteral("All bands")), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(Store.VisiblePacketRows(QStringLiteral("144 MHz")), QList<int>{0});
    EXPECT_EQ(Store.VisiblePacketRows(QStringLiteral("432 MHz")), QList<int>{2});
    MultsOnly = true;
    // With MultsOnly set, only C, the row marked M, remains, and none is left on 144 MHz.
    EXPECT_EQ(Store.VisiblePacketRows(QStringLiteral("All bands")), QList<int>{2});
    EXPECT_EQ(Store.VisiblePacketRows(QStringLiteral("144 MHz")), QList<int>{});

    const QString entry = QStringLiteral("144 MHz");
    EXPECT_EQ(PacketSpotColor(Packet[0], entry), QColor(0, 0, 128));
    EXPECT_EQ(PacketSpotColor(Packet[1], entry), QColor(Qt::red));
    EXPECT_EQ(PacketSpotColor(Packet[2], entry), QColor(128, 0, 0));
    // A row without a band is gray whatever the entry band is.
    EXPECT_EQ(PacketSpotColor(Packet[3], entry), QColor(Qt::gray));
}

// A note marks the call's spots of its band duplicate, except in KVP, where a station worked
// in one mode is still open in the other.
TEST_F(SpotStoreTest, ANoteMarksTheCallsSpotsDuplicateExceptInKVP)
{
    const struct {
        TContestKind Kind;
        bool Marks;
    } kinds[] = {{ckReg1Test, true}, {ckZRSMaraton, true}, {ckEveryDay, true}, {ckKVP, false}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(int(k.Kind));
        // Each kind gets a fresh log, and the tables are emptied below.
        MakeLog(k.Kind);
        BandMap.clear();
        Packet.clear();
        Spot(QStringLiteral("S51XYZ"), QStringLiteral("14:00"), 144300000);
        // The same call on 432 MHz, which the note for 144 MHz must leave alone.
        Spot(QStringLiteral("S51XYZ"), QStringLiteral("14:00"), 432300000);
        ASSERT_EQ(BandMap.size(), 2);
        ASSERT_EQ(Packet.size(), 2);
        ASSERT_FALSE(BandMap[0].Duplicate_QSO);
        // The count before the note. Marking rows adds one change, and KVP, which marks nothing,
        // adds none.
        const int changes = Changes;
        Store.MarkDuplicate(QStringLiteral("S51XYZ"), QStringLiteral("144 MHz"));
        EXPECT_EQ(BandMap[0].Duplicate_QSO, k.Marks);
        EXPECT_FALSE(BandMap[1].Duplicate_QSO);
        EXPECT_EQ(Packet[0].Duplicate_QSO, k.Marks);
        EXPECT_FALSE(Packet[1].Duplicate_QSO);
        EXPECT_EQ(Changes, changes + (k.Marks ? 1 : 0));
    }
}

TEST_F(SpotStoreTest, SpotsOneByOneBeyondTheBoundKeepTheNewestWithTheirMarks)
{
    MakeLog(ckKVP);
    SetBand(QStringLiteral("3,5 MHz"));
    Store.EntryBand = [] { return QStringLiteral("3,5 MHz"); };
    Enter(QStringLiteral("S51XYZ"), QString(), QStringLiteral("CW"), QStringLiteral("001"), QStringLiteral("LJ"));

    // Manual spots, each a change of its own: LJ is worked in CW, ZZ is a new multiplier.
    const int total = int(TSpotStore::MaxSpots) + 1;
    // Calls S50M, S51M and on, by number.
    auto call = [](int Number) { return QStringLiteral("S5%1M").arg(Number); };
    // Odd numbers carry ZZ, even numbers LJ.
    for (int i = 0; i < total; ++i)
        Spot(call(i), QStringLiteral("14:00"), 3510000 + i, QStringLiteral("M"),
             i % 2 ? QStringLiteral("ZZ") : QStringLiteral("LJ"));
    // One spot past MaxSpots leaves the KeptSpots newest rows: the first kept is number total −
    // KeptSpots and the last is total − 1.
    ASSERT_EQ(BandMap.size(), TSpotStore::KeptSpots);
    EXPECT_EQ(BandMap.first().Call, call(total - int(TSpotStore::KeptSpots)));
    EXPECT_EQ(BandMap.last().Call, call(total - 1));
    // Each row still has its mark after the cut: M where the exchange is ZZ, none where it is LJ.
    for (const TBandMapRow &row : BandMap)
        ASSERT_EQ(row.Multiplier, row.Received_exchange == QLatin1String("ZZ") ? QStringLiteral("M") : QString())
            << row.Call.toStdString();
    // One change per spot, the trim included.
    EXPECT_EQ(Changes, total);

    // ZZ worked now: the next spot marks the rows kept again.
    Enter(QStringLiteral("S52ZZ"), QString(), QStringLiteral("CW"), QStringLiteral("002"), QStringLiteral("ZZ"));
    // With ZZ now logged, this spot re-marks every kept row and clears each M.
    Spot(call(total), QStringLiteral("14:01"), 3509000, QStringLiteral("M"), QStringLiteral("ZZ"));
    for (const TBandMapRow &row : BandMap)
        ASSERT_TRUE(row.Multiplier.isEmpty()) << row.Call.toStdString();
}

// A beacon list larger than the cap is refused with a notice naming its size, before any of it is
// held: 50 MB of beacon lines leave the band map empty and memory as it was.
TEST_F(SpotStoreTest, HugeBeaconListIsRefusedNamingItsSize)
{
    const QString file = Dir.filePath(QStringLiteral("BeaconList.csv"));
    QByteArray bytes = "Freq;Band;Call;Locator\r\n";
    const QByteArray line = "144413000;144 MHz;S55ZMS;JN76\r\n";
    // Whole lines are appended until the bytes reach 50 MB, so the file ends slightly above that
    // size.
    while (bytes.size() < 50 * 1024 * 1024)
        bytes += line;
    WriteBytes(file, bytes);
    const qint64 size = bytes.size();
    // The test's own copy is dropped before measuring, so it does not count in the growth.
    bytes = QByteArray();
    TScopedMessageCapture capture;
    int count = 0;
    // Peak growth while LoadBeacons runs. It is bounded below at zero and above at twice the
    // file's size.
    const qint64 growth = PeakMemoryGrowth([&] { count = Store.LoadBeacons(file); });
    // A refused file gives the same -1 as a missing one.
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(BandMap.isEmpty());
    ASSERT_EQ(capture.Texts().size(), 1);
    // The size is written with English digit grouping, and the cap as 1 MB.
    EXPECT_EQ(capture.Texts()[0], QStringLiteral("Cannot read %1: the file is too large (%2 bytes, at most 1 MB).")
                                      .arg(file, QLocale(QLocale::English).toString(size)));
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 2 * size);
}
