// Enter while another connection holds the contest table: the save waits the engine's busy
// timeout once, not once per statement, then says the table is busy and stores nothing; once
// the lock is gone the same line stores. Typing under the same lock never waits that long.
#include "entry_fixture.h"
#include "platform/messages.h"
#include <QElapsedTimer>
#include <vector>

namespace {

// Another connection's lock on the contest table: the statements that take and end it.
struct TLock {
    const char *Lock;
    QString Begin;
    QString End;
};

std::vector<TLock> Locks()
{
    return {
        // A writer between its first write and its commit: reads go on, writes wait.
        {"reserved", QStringLiteral("BEGIN IMMEDIATE; INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call)"
                                    " VALUES ('2024-05-04', '14:00', '432 MHz', 7, 'S57OTHER')")
                         .arg(ContestTableName),
         QStringLiteral("ROLLBACK")},
        // A writer committing: neither reads nor writes go on.
        {"exclusive", QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("COMMIT")},
    };
}

}

TEST_F(EntryLineTest, EnterWaitsForAnotherConnectionsLockOnceThenSaysTheTableIsBusy)
{
    ASSERT_EQ(Db->BusyTimeout(), TDatabase::BusyTimeoutMs);
    const std::vector<TLock> rows = Locks();
    // The band map looks the CQ spot's call up in the contest table, as the spot store does.
    int lookups = 0;
    Form->Peers.AddSpotToBandMap = [&](const QString &call, const QString &, const QString &, const QString &,
                                       const QString &, qint64) {
        ++lookups;
        TQuery query(*Db, QStringLiteral("SELECT 1 FROM %1 WHERE Call=:Call").arg(ContestTableName));
        query.BindText(QStringLiteral("Call"), call);
        query.Next();
    };
    int stored = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Lock);
        TScopedMessageCapture messages;
        std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());
        TypeInto(Form->Call, QStringLiteral("S51XYZ"));
        TypeInto(Form->Received_QSO_number, QStringLiteral("3"));
        TypeInto(Form->Received_WWL, QStringLiteral("JN65AB"));
        const QString number = Form->Sent_QSO_number->text();

        // Enter on the frequency of the last contact: the CQ frequency goes to the band map first.
        Form->LastSaveFrequency = Form->CurrentFrequency();
        Form->Log->BandData(Form->BandIndex())->CQFrequency = 0;
        lookups = 0;

        other->Exec(row.Begin);
        QElapsedTimer enter;
        enter.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const qint64 elapsed = enter.elapsed();
        // The designed wait is 1.5 s in all; 2 s leaves room for the rest of the save.
        EXPECT_LT(elapsed, 2000) << "Enter took " << elapsed << " ms";
        EXPECT_GE(elapsed, TDatabase::BusyTimeoutMs - 100) << "the save gave up before the designed wait";
        EXPECT_EQ(lookups, 1);
        EXPECT_EQ(messages.Texts(),
                  QStringList{QStringLiteral("The contest table is busy (another station is writing): press Enter again")});
        // Nothing half-written: the table as before, the line as typed.
        other->Exec(row.End);
        EXPECT_EQ(RowCount(), stored);
        EXPECT_EQ(Form->Call->text(), QStringLiteral("S51XYZ"));
        EXPECT_EQ(Form->Received_QSO_number->text(), QStringLiteral("3"));
        EXPECT_EQ(Form->Received_WWL->text(), QStringLiteral("JN65AB"));
        EXPECT_EQ(Form->Sent_QSO_number->text(), number);
        EXPECT_EQ(Form->Log->EntryState, 0);

        // The lock is gone: the same line stores with Enter.
        messages.Clear();
        Form->FocusEntryControl(Form->Received_WWL);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(RowCount(), ++stored);
        EXPECT_EQ(Cell(number.toInt(), QStringLiteral("Call")), QStringLiteral("S51XYZ"));
        EXPECT_EQ(Cell(number.toInt(), QStringLiteral("Received_WWL")), QStringLiteral("JN65AB"));
        EXPECT_EQ(Form->Call->text(), QString());
        // The next contact is a different minute, so its key does not clash with this one.
        Form->Time->SetText(QStringLiteral("14:1%1").arg(stored));
    }
}

// Keys typed into Call while another connection writes: each key (duplicate check, partial
// search, grid) waits the short typing wait at most, never the save's busy timeout. The bound is
// generous for a loaded machine, yet well under the save's wait.
TEST_F(EntryLineTest, AKeyInCallWhileAnotherConnectionWritesNeverWaitsTheSavesTimeout)
{
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    ASSERT_EQ(RowCount(), 1);
    const std::vector<TLock> rows = Locks();
    constexpr qint64 Bound = 500;
    static_assert(Bound < TDatabase::BusyTimeoutMs / 2);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Lock);
        TScopedMessageCapture messages;
        std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());
        Form->Call->clear();
        Form->FocusEntryControl(Form->Call);
        other->Exec(row.Begin);
        qint64 longest = 0;
        for (char key : QByteArrayLiteral("S51XY")) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(QApplication::focusWidget(), key);
            Form->FinishCallSearch();  // the search a key leaves to the next turn of the loop
            longest = qMax(longest, timer.elapsed());
        }
        other->Exec(row.End);
        EXPECT_LT(longest, Bound) << "a key took " << longest << " ms";
        EXPECT_EQ(Form->Call->text(), QStringLiteral("S51XY"));
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    }
}
