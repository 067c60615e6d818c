// The band figures kept up to date with the contest table: after every kind of write, by this
// connection and by another station's, they equal what SQL reads from the table afresh, and a
// stored contact costs a read of that contact alone.
#include "contest_fixture.h"
#include "core/band_figure_tally.h"
#include "platform/errors.h"
#include <gtest/gtest.h>

namespace {

const QString Band144 = QStringLiteral("144 MHz");
const QString Band432 = QStringLiteral("432 MHz");

// A band's figures, compared as one text.
QString Figures(int QSOs, int Valid, qint64 QRB, qint64 Points, int NewWWL, const std::vector<TModeExchangeCount> &Groups)
{
    QStringList groups;
    for (const TModeExchangeCount &g : Groups)
        groups << QStringLiteral("%1/%2=%3").arg(g.Mode, g.Exchange).arg(g.Count);
    return QStringLiteral("qsos %1 valid %2 qrb %3 points %4 newwwl %5 [%6]")
        .arg(QSOs)
        .arg(Valid)
        .arg(QRB)
        .arg(Points)
        .arg(NewWWL)
        .arg(groups.join(QLatin1Char(' ')));
}

// What SQL reads from the table afresh (on a connection of its own).
QString FromTable(const QString &FileName, const QString &Band)
{
    TDatabase db;
    db.Open(FileName, false);
    TQuery all(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Band=:Band").arg(ContestTableName));
    all.BindText(QStringLiteral("Band"), Band);
    all.Next();
    TQuery valid(db, QStringLiteral("SELECT COUNT(*), SUM(QSO_distance), SUM(QSO_points), COUNT(New_WWL) FROM %1"
                                    " WHERE Band=:Band AND QSO_points>0")
                         .arg(ContestTableName));
    valid.BindText(QStringLiteral("Band"), Band);
    valid.Next();
    std::vector<TModeExchangeCount> groups;
    TQuery grouped(db, QStringLiteral("SELECT Mode, Received_Exchange, COUNT(*) FROM %1 WHERE Band=:Band AND QSO_points>0"
                                      " GROUP BY Mode, Received_Exchange ORDER BY Mode, Received_Exchange")
                           .arg(ContestTableName));
    grouped.BindText(QStringLiteral("Band"), Band);
    while (grouped.Next())
        groups.push_back({grouped.Text(0), grouped.Text(1), grouped.Int(2)});
    return Figures(all.Int(0), valid.Int(0), valid.Int64(1), valid.Int64(2), valid.Int(3), groups);
}

QString FromTally(const TBandFigureTally &Tally, const QString &Band)
{
    const TBandCounts &c = Tally.Band(Band);
    return Figures(c.QSOCount, c.ValidCount, c.SumQRB, c.SumPoints, c.NewWWLCount, Tally.ModeExchangeCounts(Band));
}

void Insert(TDatabase &Db, const QString &Band, int Number, const QString &Mode, const QString &Exchange, int Points,
            int Distance, const QString &NewWWL = QString())
{
    TQuery insert(Db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, BaseCall, Mode,"
                                     " Received_Exchange, QSO_points, QSO_distance, New_WWL)"
                                     " VALUES ('2024-05-04', '15:00', :Band, :N, 'S51A', 'S51A', :Mode, :Exchange,"
                                     " :P, :D, :W)")
                          .arg(ContestTableName));
    insert.BindText(QStringLiteral("Band"), Band);
    insert.BindInt(QStringLiteral("N"), Number);
    insert.BindText(QStringLiteral("Mode"), Mode);
    insert.BindText(QStringLiteral("Exchange"), Exchange);
    insert.BindInt(QStringLiteral("P"), Points);
    insert.BindInt(QStringLiteral("D"), Distance);
    insert.BindText(QStringLiteral("W"), NewWWL);
    insert.Exec();
}

class BandFigureTallyTest : public ContestFixture {
protected:
    void ExpectAsTheTable(TBandFigureTally &Tally, const char *Step)
    {
        SCOPED_TRACE(Step);
        ASSERT_TRUE(Tally.Follow());
        for (const QString &band : {Band144, Band432})
            EXPECT_EQ(FromTally(Tally, band), FromTable(FileName, band)) << band.toStdString();
    }
};

}  // namespace

TEST_F(BandFigureTallyTest, FollowsEveryWriteOfEveryStationAndReadsOnlyWhatChanged)
{
    for (int n = 1; n <= 40; ++n)
        Insert(*Db, n % 4 ? Band144 : Band432, n, n % 3 ? QStringLiteral("SSB") : QStringLiteral("CW"),
               QStringLiteral("%1").arg(n % 7, 2, 10, QLatin1Char('0')), n % 5 ? n : 0, 10 * n,
               n % 6 ? QString() : QStringLiteral("N"));
    TBandFigureTally tally(*Db);
    ExpectAsTheTable(tally, "the first look");
    EXPECT_EQ(tally.RowsRead(), 40);

    // Writes of this connection: a store, an edit that moves a contact to another band and
    // mode, a claim to 0 points, a deletion.
    Insert(*Db, Band144, 41, QStringLiteral("CW"), QStringLiteral("93"), 7, 70, QStringLiteral("N"));
    Db->Exec(QStringLiteral("UPDATE %1 SET Band='432 MHz', Mode='CW', Received_Exchange='5' WHERE Sent_QSO_number=2")
                 .arg(ContestTableName));
    Db->Exec(QStringLiteral("UPDATE %1 SET QSO_points=0 WHERE Sent_QSO_number=3").arg(ContestTableName));
    Db->Exec(QStringLiteral("DELETE FROM %1 WHERE Sent_QSO_number=6").arg(ContestTableName));
    ExpectAsTheTable(tally, "this station's writes");
    EXPECT_EQ(tally.RowsRead(), 44);

    // Another station's writes, and the highest row deleted and its id taken again.
    {
        TDatabase other;
        other.Open(FileName, false);
        Insert(other, Band432, 42, QStringLiteral("SSB"), QStringLiteral("17"), 3, 30);
        Insert(other, Band144, 43, QStringLiteral("SSB"), QString(), 4, 40);
        other.Exec(QStringLiteral("DELETE FROM %1 WHERE Sent_QSO_number=43").arg(ContestTableName));
        Insert(other, Band144, 44, QStringLiteral("CW"), QStringLiteral("17"), 5, 50);
    }
    ExpectAsTheTable(tally, "another station's writes");
    EXPECT_LE(tally.RowsRead(), 48);

    // Inside a transaction the table answers; what it wrote and rolled back is never counted.
    {
        TTransaction transaction(*Db);
        Insert(*Db, Band144, 45, QStringLiteral("CW"), QStringLiteral("88"), 9, 90);
        EXPECT_FALSE(tally.Follow());
    }
    ExpectAsTheTable(tally, "a rolled back transaction");
    {
        TTransaction transaction(*Db);
        Insert(*Db, Band144, 46, QStringLiteral("SSB"), QStringLiteral("88"), 9, 90);
        transaction.Commit();
    }
    ExpectAsTheTable(tally, "a committed transaction");

    // Nothing written: nothing read.
    const qint64 read = tally.RowsRead();
    ExpectAsTheTable(tally, "no write");
    EXPECT_EQ(tally.RowsRead(), read);

    // More changes than are worth reading one by one: every row is read once.
    {
        TTransaction transaction(*Db);
        for (int n = 100; n < 1200; ++n)
            Insert(*Db, Band432, n, QStringLiteral("SSB"), QStringLiteral("42"), 1, 1);
        transaction.Commit();
    }
    ExpectAsTheTable(tally, "a thousand rows at once");
}

// The contest object answers its band figures and score line from the tally outside a
// transaction and from SQL inside one, with the same result.
TEST_F(BandFigureTallyTest, TheContestObjectsFiguresAreTheTablesInAndOutOfATransaction)
{
    MakeLog(ckKVP);
    Log->OwnExchange = QStringLiteral("93");
    Enter(QStringLiteral("S51A"), QString(), QStringLiteral("SSB"), QStringLiteral("1"), QStringLiteral("05"));
    Enter(QStringLiteral("S51B"), QString(), QStringLiteral("CW"), QStringLiteral("1"), QStringLiteral("61"));
    const QString line = Log->ScoreLine();
    EXPECT_EQ(line, QStringLiteral("2 QSO's,    1 SSB QSO's,  1 CW QSO's,  2 SSB Mult,  2 CW Mult,   Points=12"));
    {
        TTransaction transaction(*Db);
        Enter(QStringLiteral("S51C"), QString(), QStringLiteral("SSB"), QStringLiteral("1"), QStringLiteral("07"));
        EXPECT_EQ(Log->ScoreLine(),
                  QStringLiteral("3 QSO's,    2 SSB QSO's,  1 CW QSO's,  3 SSB Mult,  2 CW Mult,   Points=20"));
        EXPECT_EQ(Log->BandQSOCount(Band144), 3);
    }
    EXPECT_EQ(Log->ScoreLine(), line);
    EXPECT_EQ(Log->BandQSOCount(Band144), 2);
    EXPECT_EQ(Log->BandValidCount(Band144), 2);
    EXPECT_EQ(Log->BandSumPoints(Band144), 3);
}
