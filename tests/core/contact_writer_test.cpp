// The one writer of contact rows: numbering of contacts that bring no number, and contacts added
// in any order scored and marked as the entry line scores and marks them, for each contest type.
#include "contest_fixture.h"
#include "core/contact_writer.h"
#include "core/frequency.h"
#include "platform/date_text.h"

namespace {

class ContactWriter : public ContestFixture {
protected:
    // Rows of another, empty contest table in the same folder, with a log of the kind.
    void MakeOther(TContestKind kind)
    {
        const QString file = Dir.filePath(QStringLiteral("Other.dat"));
        CreateLogTable(file);
        OtherDb = OpenLogTable(file);
        OtherLog = CreateContestLog(kind, QStringLiteral("Tropolog"), QStringLiteral("1.0"), OtherDb.get());
        OtherLog->OwnWWL = QStringLiteral("JN76TA");
    }

    void TearDown() override
    {
        OtherLog.reset();
        OtherDb.reset();
        ContestFixture::TearDown();
    }

    static QStringList AllRows(TDatabase &db)
    {
        QStringList rows;
        TQuery query(db, QStringLiteral("SELECT * FROM %1 ORDER BY Band, Sent_QSO_number, Call").arg(ContestTableName));
        const int columns = int(ContestTableColumns().size());
        while (query.Next())
            rows << RowText(query, columns);
        return rows;
    }

    std::unique_ptr<TDatabase> OtherDb;
    std::unique_ptr<TCustomLog> OtherLog;
};

struct TContact {
    int Number;
    const char *Time;
    const char *Call;
    const char *Mode;
    const char *WWL;
    const char *Received;  // the received number, or the exchange of a KV contest
};

}

// The same contacts saved in the entry line in number order and added through the writer in
// the reverse order give equal rows: a repeat in the same or another mode, a number two
// stations gave, a contact without a received number, a home-country subsquare.
TEST_F(ContactWriter, AddedContactsEqualTheEntryLinesInAnyOrder)
{
    const std::vector<TContact> contacts = {
        {1, "14:05", "S51ABC", "SSB", "JN76PO", "001"},
        {2, "14:06", "S51ABC", "CW", "JN76PO", "002"},   // the same station in the other mode
        {3, "14:07", "9A1XYZ", "CW", "JN75XT", "003"},
        {3, "14:08", "OK1KKK", "SSB", "JO70FE", "004"},  // number 3 from a second station
        {4, "14:09", "S51ABC/P", "SSB", "JN76PO", "001"},
        {5, "14:10", "DL1ABC", "SSB", "JN58TD", ""},
        {6, "14:11", "S53X", "SSB", "JN75XT", "006"},
    };
    for (TContestKind kind : {ckReg1Test, ckZRSMaraton, ckKVP, ckEveryDay}) {
        SCOPED_TRACE(int(kind));
        MakeLog(kind);
        for (const TContact &c : contacts) {
            View.Set(C::Time, QString::fromLatin1(c.Time));
            View.Set(C::Mode, QString::fromLatin1(c.Mode));
            View.Set(C::Sent_QSO_number, QString::number(c.Number));
            View.Set(C::Call, QString::fromLatin1(c.Call));
            const QString report = QString::fromLatin1(c.Mode) == QLatin1String("CW") ? QStringLiteral("599")
                                                                                     : QStringLiteral("59");
            View.Set(C::Sent_RST, report);
            View.Set(C::Received_RST, report);
            View.Set(C::Received_WWL, QString::fromLatin1(c.WWL));
            View.Set(kind == ckKVP ? C::Received_Exchange : C::Received_QSO_number, QString::fromLatin1(c.Received));
            ASSERT_TRUE(Log->SaveEntry());
        }
        const QStringList entered = AllRows(*Db);
        ASSERT_EQ(entered.size(), qsizetype(contacts.size()));

        MakeOther(kind);
        {
            TTransaction transaction(*OtherDb);
            TContactWriter writer(*OtherLog);
            for (auto c = contacts.rbegin(); c != contacts.rend(); ++c) {
                TContactRow row;
                row.Date = QDate(2024, 5, 4);
                row.Time = ParseHM(QString::fromLatin1(c->Time));
                row.Band = QStringLiteral("144 MHz");
                row.Freq = FrequencyToFreqText(144300000);
                row.SentNumber = c->Number;
                row.Call = QString::fromLatin1(c->Call);
                row.Mode = QString::fromLatin1(c->Mode);
                row.SentRST = row.Mode == QLatin1String("CW") ? QStringLiteral("599") : QStringLiteral("59");
                row.ReceivedRST = row.SentRST;
                row.ReceivedWWL = QString::fromLatin1(c->WWL);
                const QString received = QString::fromLatin1(c->Received);
                if (kind == ckKVP)
                    row.ReceivedExchange = received;
                else if (!received.isEmpty())
                    row.ReceivedNumber = received.toInt();
                row.Operator = QStringLiteral("S51OP");
                writer.Add(row);
            }
            writer.Finish();
            transaction.Commit();
        }
        EXPECT_EQ(AllRows(*OtherDb), entered);

        Log.reset();
        Exec("DELETE FROM %1");
        OtherLog.reset();
        OtherDb.reset();
        QFile::remove(Dir.filePath(QStringLiteral("Other.dat")));
    }
}

// Contacts without a number take the band's next ones above the stored numbers and those the
// contacts bring; contacts may share a number, but one the band already holds is refused and
// nothing is numbered.
TEST_F(ContactWriter, NumbersContactsAboveStoredAndGivenNumbers)
{
    MakeLog(ckReg1Test);
    Enter(QStringLiteral("S51A"), QStringLiteral("JN76PO"));  // 144 MHz number 1
    Enter(QStringLiteral("S51B"), QStringLiteral("JN76PO"));  // number 2
    const struct {
        const char *name;
        std::vector<std::pair<const char *, int>> rows;  // band and number, 0 for none
        std::vector<int> numbers;
        std::optional<size_t> taken;
    } cases[] = {
        {"after the stored ones", {{"144 MHz", 0}, {"144 MHz", 0}}, {3, 4}, std::nullopt},
        {"above a given one", {{"144 MHz", 0}, {"144 MHz", 9}, {"144 MHz", 0}}, {10, 9, 11}, std::nullopt},
        {"a shared number", {{"144 MHz", 5}, {"144 MHz", 5}, {"144 MHz", 0}}, {5, 5, 6}, std::nullopt},
        {"bands apart", {{"432 MHz", 0}, {"144 MHz", 0}, {"432 MHz", 2}}, {3, 3, 2}, std::nullopt},
        {"a stored number", {{"144 MHz", 0}, {"144 MHz", 7}, {"144 MHz", 2}}, {0, 7, 2}, size_t(2)},
        // The column ends at 32767: a band whose numbers reach it numbers no row, another band goes on.
        {"past the column", {{"432 MHz", 0}, {"144 MHz", 32766}, {"144 MHz", 0}, {"144 MHz", 0}}, {0, 32766, 0, 0}, size_t(3)},
        {"up to the column", {{"144 MHz", 32766}, {"144 MHz", 0}}, {32766, 32767}, std::nullopt},
    };
    for (const auto &c : cases) {
        std::vector<TContactRow> rows;
        for (const auto &[band, number] : c.rows) {
            TContactRow row;
            row.Band = QString::fromLatin1(band);
            if (number > 0)
                row.SentNumber = number;
            rows.push_back(row);
        }
        EXPECT_EQ(NumberContacts(*Db, rows.size(), [&rows](size_t i) -> TContactRow & { return rows[i]; }), c.taken)
            << c.name;
        std::vector<int> numbers;
        for (const TContactRow &row : rows)
            numbers.push_back(row.SentNumber.value_or(0));
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}
