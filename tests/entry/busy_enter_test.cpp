// Enter while another connection holds the contest table: the contact waits for the table and
// the line is free for the next one at once; the waiting contacts are stored in order once the
// lock is gone. Typing under the same lock never waits the save's timeout.
#include "entry/waiting_file.h"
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

// Enter under another connection's lock waits only a moment: the contact waits for the table
// behind the line, which is cleared for the next contact at once and numbered after it; the
// next contact waits behind the first; once the lock is gone both are stored in order, each
// exactly as typed, and nothing is told.
TEST_F(EntryLineTest, EnterUnderAnotherConnectionsLockKeepsTheContactAndStoresItOnceTheTableIsFree)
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
        const int number = Form->Sent_QSO_number->text().toInt();

        // Enter on the frequency of the last contact: the CQ frequency goes to the band map first.
        Form->LastSaveFrequency = Form->CurrentFrequency();
        Form->Log->BandData(Form->BandIndex())->CQFrequency = 0;
        lookups = 0;

        other->Exec(row.Begin);
        QElapsedTimer enter;
        enter.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const qint64 elapsed = enter.elapsed();
        // Well under the designed wait of a command: the line is free for the next contact.
        EXPECT_LT(elapsed, TDatabase::BusyTimeoutMs) << "Enter took " << elapsed << " ms";
        EXPECT_EQ(lookups, 1);
        EXPECT_EQ(Form->WaitingContacts(), 1);
        EXPECT_EQ(Form->Call->text(), QString());
        EXPECT_EQ(Form->Received_WWL->text(), QStringLiteral("JN"));
        EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(number + 1));
        EXPECT_EQ(QApplication::focusWidget(), Form->Call);

        // The next contact, typed at once, waits behind it with the next number.
        Form->Time->SetText(QStringLiteral("14:2%1").arg(stored));
        EnterContact(QStringLiteral("S52NXT"), QStringLiteral("4"), QStringLiteral("JN75CD"));
        EXPECT_EQ(Form->WaitingContacts(), 2);
        EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(number + 2));

        // The lock is gone: both are stored in order, each as typed, then announced.
        EXPECT_TRUE(NextDatagram(ContactListener, 0).isEmpty()) << "a contact announced before it was stored";
        other->Exec(row.End);
        EXPECT_EQ(RowCount(), stored);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
        stored += 2;
        ASSERT_EQ(RowCount(), stored);
        EXPECT_EQ(Cell(number, QStringLiteral("Call")), QStringLiteral("S51XYZ"));
        EXPECT_EQ(Cell(number, QStringLiteral("Received_QSO_number")), QStringLiteral("3"));
        EXPECT_EQ(Cell(number, QStringLiteral("Received_WWL")), QStringLiteral("JN65AB"));
        EXPECT_EQ(Cell(number + 1, QStringLiteral("Call")), QStringLiteral("S52NXT"));
        EXPECT_EQ(Cell(number + 1, QStringLiteral("Received_QSO_number")), QStringLiteral("4"));
        EXPECT_EQ(Cell(number + 1, QStringLiteral("Received_WWL")), QStringLiteral("JN75CD"));
        EXPECT_EQ(Cell(number + 1, QStringLiteral("Time")), QStringLiteral("14:2%1").arg(stored - 2));
        EXPECT_TRUE(NextDatagram(ContactListener).contains("S51XYZ"));
        EXPECT_TRUE(NextDatagram(ContactListener).contains("S52NXT"));
        EXPECT_EQ(Form->Sent_QSO_number->text(), QString::number(number + 2));
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Form->PastNotices().isEmpty()) << Form->PastNotices().join(QLatin1Char('|')).toStdString();
        Form->Time->SetText(QStringLiteral("14:3%1").arg(stored));
    }
}

// A table that stays busy is told in the status line with the warning beep, never a box, and
// the contact is kept until it is stored; a contest closed meanwhile names what it could not
// store.
TEST_F(EntryLineTest, ATableThatStaysBusyIsToldAndTheContactKept)
{
    TScopedMessageCapture messages;
    std::unique_ptr<TDatabase> other = OpenLogTable(Db->Path());
    Form->WaitingTellMs = 0;
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    Tones.Played.clear();
    EnterContact(QStringLiteral("S51XYZ"), QStringLiteral("3"), QStringLiteral("JN65AB"));
    ASSERT_EQ(Form->WaitingContacts(), 1);
    const QString told = QStringLiteral("Not stored yet, the contest table is busy (another station is writing):"
                                        " S51XYZ; stored as soon as it is free");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->StatusText() == told; }, 10000)) << Form->StatusText().toStdString();
    EXPECT_EQ(Tones.Played, QList<TToneSequence>{WarningBeep()});
    other->Exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->WaitingContacts() == 0; }, 10000));
    EXPECT_EQ(Cell(1, QStringLiteral("Call")), QStringLiteral("S51XYZ"));
    EXPECT_EQ(Form->StatusText(), QStringLiteral("The contacts that waited for the contest table are stored"));

    // The contest closes while a contact waits and the table stays busy: named in a message.
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    EnterContact(QStringLiteral("S52NXT"), QStringLiteral("4"), QStringLiteral("JN75CD"));
    ASSERT_EQ(Form->WaitingContacts(), 1);
    Form->CloseWaitMs = 100;
    Form->SetLog(nullptr);
    other->Exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(messages.Texts(),
              QStringList{QStringLiteral("These contacts could not be stored (the contest table stayed busy or cannot"
                                         " be written); %1 keeps them, and they are stored when the contest is opened"
                                         " again:\n04.05.2024 14:05 144 MHz 2 S52NXT 4 JN75CD")
                              .arg(Db->Path().chopped(4) + QStringLiteral(".%1.waiting").arg(WaitingStationName()))});
    EXPECT_EQ(RowCount(), 1);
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
