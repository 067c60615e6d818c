/*
 * Tests the contest-rule checks on channel numbers and mode changes. A table of cases checks, for
 * each band and typed number, the verdict, message and converted channel. A fixture then builds a
 * fresh contest table in a temporary directory for each test and fills it with numbered 144 MHz
 * contacts. Each test asks whether an entry at a given time and number breaks the channel-repeat
 * rule or the ten-minute rule.
 */
#include "core/contest_table.h"
#include "core/zrs_checks.h"
#include "platform/database.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ZrsChecks, ChannelTable)
{
    // Each case gives the band, the typed number, the expected verdict, the message and the
    // channel that a Convert yields; channel is 0 in every case except the Convert ones, e.g. 520
    // on 144 MHz becomes 42.
    const struct {
        const char *band;
        int n;
        TChannelCheck::TVerdict verdict;
        const char *text;
        int channel;
    } cases[] = {
        {"144 MHz", 40, TChannelCheck::Reject, "contest rules don't allow using V40", 0},
        {"144 MHz", 500, TChannelCheck::Convert, "", 40},  // refused once converted
        {"144 MHz", 520, TChannelCheck::Convert, "", 42},
        {"144 MHz", 42, TChannelCheck::Pass, "", 0},
        {"144 MHz", 16, TChannelCheck::Pass, "", 0},
        {"144 MHz", 47, TChannelCheck::Pass, "", 0},
        {"144 MHz", 48, TChannelCheck::Reject, "16-47", 0},
        {"144 MHz", 15, TChannelCheck::Reject, "16-47", 0},
        {"144 MHz", 588, TChannelCheck::Reject, "16-47", 0},
        {"144 MHz", 0, TChannelCheck::Pass, "", 0},
        {"50 MHz", 51, TChannelCheck::Reject, "contest rules don't allow using F51", 0},
        {"50 MHz", 410, TChannelCheck::Convert, "", 41},
        {"50 MHz", 60, TChannelCheck::Reject, "41-59", 0},
        {"432 MHz", 280, TChannelCheck::Reject, "contest rules don't allow using V40", 0},
        {"432 MHz", 400, TChannelCheck::Convert, "", 272},
        {"432 MHz", 287, TChannelCheck::Reject, "272-286", 0},
        {"70 MHz", 12345, TChannelCheck::Pass, "", 0},
    };
    for (const auto &c : cases) {
        const TChannelCheck r = CheckFMChannelNumber(QLatin1String(c.band), c.n);
        EXPECT_EQ(r.Verdict, c.verdict) << c.band << " " << c.n;
        EXPECT_EQ(r.Text, QLatin1String(c.text)) << c.band << " " << c.n;
        EXPECT_EQ(r.Channel, c.channel) << c.band << " " << c.n;
    }
    // A converted 40 on 144 MHz is then refused by its own rule.
    EXPECT_EQ(CheckFMChannelNumber(QStringLiteral("144 MHz"), 40).Verdict, TChannelCheck::Reject);
    // A range text like the Reject texts above becomes the operator's full message through
    // WrongChannelText.
    EXPECT_EQ(WrongChannelText(QStringLiteral("16-47")), QStringLiteral("Wrong simplex channel (16-47)!!!"));
}

class ZrsTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dir is a member, so it exists before SetUp runs, and the file goes away with the
        // fixture; the table is created on the file first, then opened as Db, which every helper
        // queries.
        const QString file = Dir.filePath(QStringLiteral("Contest.dat"));
        CreateLogTable(file);
        Db = OpenLogTable(file);
    }
    // Contacts of 144 MHz numbered from 1, as "yyyy-MM-dd HH:mm mode channel".
    void Rows(const QStringList &rows, const QString &band = QStringLiteral("144 MHz"))
    {
        // Numbers follow row order from 1, so row i gets Sent_QSO_number i and call S5<i>AA; an
        // entry after two rows is therefore asked about as number 3.
        int number = 0;
        for (const QString &row : rows) {
            const QStringList f = row.split(QLatin1Char(' '));
            TQuery q(*Db, QStringLiteral("INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, Mode, "
                                         "Received_Exchange, QSO_points) VALUES (:D, :T, :B, :N, :C, :M, :X, 1)")
                              .arg(ContestTableName));
            q.BindText(QStringLiteral("D"), f[0]);
            q.BindText(QStringLiteral("T"), f[1]);
            q.BindText(QStringLiteral("B"), band);
            q.BindInt(QStringLiteral("N"), ++number);
            q.BindText(QStringLiteral("C"), QStringLiteral("S5%1AA").arg(number));
            q.BindText(QStringLiteral("M"), f[2]);
            // value(3) yields an empty string for a row without a channel field, such as the SSB
            // and FM rows of the ten-minute tests.
            q.BindText(QStringLiteral("X"), f.value(3));
            q.Exec();
        }
    }
    bool Repeats(const QString &entry, int number, const QString &channel = QStringLiteral("42"))
    {
        // setTimeSpec keeps the parsed date and clock time and only marks them as UTC, so 10:18
        // stays 10:18 rather than being shifted by the local offset.
        QDateTime t = QDateTime::fromString(entry, QStringLiteral("yyyy-MM-dd HH:mm"));
        t.setTimeSpec(Qt::UTC);
        // Only contacts numbered below the entry's number count as before it: with number 2 just
        // contact 1 is seen, and the check fails.
        return ChannelRepeats(*Db, QStringLiteral("144 MHz"), number, t, channel);
    }
    bool TenMinutes(const QString &entry, int number, const QString &mode)
    {
        QDateTime t = QDateTime::fromString(entry, QStringLiteral("yyyy-MM-dd HH:mm"));
        t.setTimeSpec(Qt::UTC);
        return TenMinuteRuleViolated(*Db, QStringLiteral("144 MHz"), number, t, mode);
    }
    QTemporaryDir Dir;
    std::unique_ptr<TDatabase> Db;
};

TEST_F(ZrsTable, ThreeContactsOnOneChannel)
{
    // Contacts at 10:00 and 10:09 plus the entry at 10:18 are three on channel 42 with gaps of 9
    // minutes each.
    Rows({"2024-05-04 10:00 FM 42", "2024-05-04 10:09 FM 42"});
    EXPECT_TRUE(Repeats("2024-05-04 10:18", 3));
    EXPECT_FALSE(Repeats("2024-05-04 10:19", 3));               // 10 minutes after the last
    EXPECT_FALSE(Repeats("2024-05-04 10:18", 3, "43"));         // another channel
    EXPECT_FALSE(Repeats("2024-05-04 10:18", 2));               // only one contact before
    EXPECT_FALSE(Repeats("2024-05-04 10:05", 3));               // the last lies after the entry
    EXPECT_FALSE(Repeats("2024-05-05 10:18", 3));               // a day later
}

TEST_F(ZrsTable, GapsOfTenMinutesDoNotCount)
{
    // Here the first gap is 10 minutes (10:00 to 10:10), so only two contacts stay close enough.
    Rows({"2024-05-04 10:00 FM 42", "2024-05-04 10:10 FM 42"});
    EXPECT_FALSE(Repeats("2024-05-04 10:19", 3));
}

TEST_F(ZrsTable, ThreeContactsAcrossMidnight)
{
    Rows({"2024-05-04 23:55 FM 42", "2024-05-05 00:01 FM 42"});
    EXPECT_TRUE(Repeats("2024-05-05 00:05", 3));  // times of day alone put 23:55 after 00:01
}

TEST_F(ZrsTable, TenMinuteRule)
{
    // FM run begun 4 minutes before the last FM contact; SSB 5 minutes after it warns.
    Rows({"2024-05-04 09:40 SSB", "2024-05-04 10:00 SSB", "2024-05-04 10:06 FM", "2024-05-04 10:10 FM"});
    // The FM run began at 10:06 and ended at 10:10; SSB at 10:15 is 5 minutes later.
    EXPECT_TRUE(TenMinutes("2024-05-04 10:15", 5, "SSB"));
    EXPECT_FALSE(TenMinutes("2024-05-04 10:15", 5, "FM"));      // same mode
    EXPECT_FALSE(TenMinutes("2024-05-04 10:20", 5, "SSB"));     // 10 minutes after the last
}

TEST_F(ZrsTable, TenMinuteRuleLongRun)
{
    // FM run begun 12 minutes before the last FM contact, no SSB in its last 10 minutes.
    Rows({"2024-05-04 09:50 SSB", "2024-05-04 09:58 FM", "2024-05-04 10:05 FM", "2024-05-04 10:10 FM"});
    EXPECT_FALSE(TenMinutes("2024-05-04 10:15", 5, "SSB"));
    EXPECT_FALSE(TenMinutes("2024-05-04 10:15", 5, "CW"));
}

TEST_F(ZrsTable, TenMinuteRuleSingleContactAndFreeChanges)
{
    Rows({"2024-05-04 10:00 FM"});
    EXPECT_TRUE(TenMinutes("2024-05-04 10:05", 2, "SSB"));       // one FM contact warns
    EXPECT_FALSE(TenMinutes("2024-05-04 10:05", 1, "SSB"));      // no contact before the entry
}

TEST_F(ZrsTable, TenMinuteRuleAmongPhoneModesAndAcrossMidnight)
{
    Rows({"2024-05-04 23:50 SSB", "2024-05-04 23:58 FM"});
    // 00:03 is 5 minutes after the 23:58 FM contact once the date change is counted.
    EXPECT_TRUE(TenMinutes("2024-05-05 00:03", 3, "SSB"));
    EXPECT_FALSE(TenMinutes("2024-05-05 00:09", 3, "SSB"));      // 11 minutes after the FM contact
}

TEST_F(ZrsTable, SsbToCwNever)
{
    // A CW contact a minute before does not bind the next entry, whether it goes back to SSB or
    // uses C/S.
    Rows({"2024-05-04 10:00 SSB", "2024-05-04 10:01 CW"});
    EXPECT_FALSE(TenMinutes("2024-05-04 10:02", 3, "SSB"));
    EXPECT_FALSE(TenMinutes("2024-05-04 10:02", 3, "C/S"));
}
