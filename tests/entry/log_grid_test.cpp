// The log grid on a real contest table: band filter, row order, lazy reading and incremental
// refresh, cell texts and colours, browse mode and the column layout, and the grid commands.
#include "grid_fixture.h"
#include <functional>
#include "platform/messages.h"
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalSpy>
#include <algorithm>

namespace {

using C = TEntryControl;
using M = TLogGridModel;

// Shares the grid fixture and adds a bulk insert of numbered 144 MHz contacts.
class LogGridTest : public GridFixture {
protected:
    // Count contacts on 144 MHz in one transaction: number N is S5N at N minutes past 10:00.
    void InsertContacts(int Count)
    {
        // A single transaction commits all Count inserts at once instead of one commit per row.
        TTransaction transaction(*Db);
        for (int i = 1; i <= Count; ++i)
            Insert(QStringLiteral("144 MHz"), i, QStringLiteral("S5%1").arg(i),
                   QStringLiteral("%1:%2").arg(10 + i / 60).arg(i % 60, 2, 10, QLatin1Char('0')));
        transaction.Commit();
    }
};

// Walks the header by on-screen position, maps each position to its logical column and skips
// hidden columns. The names therefore come out in the order the operator sees them.
QStringList VisibleFields(const QHeaderView *header)
{
    QStringList fields;
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (!header->isSectionHidden(column))
            fields << M::FieldName(column);
    }
    return fields;
}

}

// ---------------------------------------------------------------- band filter and order

TEST_F(LogGridTest, BandFilterShowsAllOneBandTrimmedItemsAndTheEntryLinesBand)
{
    // One contact each on 144, 432 and 1,3 GHz, plus a second 144 MHz contact, give every filter
    // something to match or miss.
    Insert(QStringLiteral("144 MHz"), 1, QStringLiteral("A144"), QStringLiteral("10:00"));
    Insert(QStringLiteral("432 MHz"), 1, QStringLiteral("A432"), QStringLiteral("10:01"));
    Insert(QStringLiteral("1,3 GHz"), 1, QStringLiteral("A1G3"), QStringLiteral("10:02"));
    Insert(QStringLiteral("144 MHz"), 2, QStringLiteral("B144"), QStringLiteral("10:03"));
    struct TCase {
        const char *filter;
        const char *entryBand;
        QStringList calls;
    };
    // Each case pairs a filter with the entry line's band. The band only matters for "Follow me",
    // which shows the entry line's band. Filter texts with a trailing blank must match the same
    // band as their trimmed form.
    const TCase cases[] = {
        {"All", "144 MHz", {"A144", "A432", "A1G3", "B144"}},
        {"144 MHz", "432 MHz", {"A144", "B144"}},
        {"432 MHz ", "144 MHz", {"A432"}},  // the old item text with its trailing blank
        {"1,3 GHz ", "144 MHz", {"A1G3"}},
        {"2,3 GHz ", "144 MHz", {}},
        {"Follow me", "432 MHz", {"A432"}},
        {"Follow me", "1,3 GHz", {"A1G3"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.filter + std::string(" / ") + c.entryBand);
        View.Set(C::Band, QString::fromLatin1(c.entryBand));
        Grid->SetBandFilterText(QString::fromLatin1(c.filter));
        EXPECT_EQ(GridCalls(), c.calls);
    }
    // Follow me follows the entry line at every refresh.
    View.Set(C::Band, QStringLiteral("144 MHz"));
    // A refresh alone must pick up the entry line's new band while "Follow me" is set.
    Grid->RefreshRows();
    EXPECT_EQ(GridCalls(), (QStringList{QStringLiteral("A144"), QStringLiteral("B144")}));

    for (const QString &item : TLogGrid::BandFilterItems())
        EXPECT_EQ(item, item.trimmed());
    // The band filter box holds 17 items, and the loop above checks that none of them carries a
    // leading or trailing blank.
    EXPECT_EQ(Grid->BandFilter->count(), 17);
}

TEST_F(LogGridTest, ABandChangeTakesEveryFilterButAll)
{
    struct TCase {
        const char *filter;
        const char *after;
    };
    // "All" survives a band change. Any single band, and "Follow me", is replaced by the new band.
    const TCase cases[] = {{"All", "All"}, {"144 MHz", "432 MHz"}, {"Follow me", "432 MHz"}, {"432 MHz", "432 MHz"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.filter);
        Grid->SetBandFilterText(QString::fromLatin1(c.filter));
        View.Set(C::Band, QStringLiteral("432 MHz"));
        Grid->FollowBand(QStringLiteral("432 MHz"));
        EXPECT_EQ(Grid->BandFilterText(), QString::fromLatin1(c.after));
        EXPECT_EQ(Grid->BandFilter->currentText(), QString::fromLatin1(c.after));
    }
    // A band without an item of its own still filters and shows its name.
    Grid->SetBandFilterText(QStringLiteral("144 MHz"));
    // 3,5 MHz has no item in the list. Following it leaves no item selected and shows the band
    // name as the placeholder, but the filter still applies.
    Insert(QStringLiteral("3,5 MHz"), 1, QStringLiteral("KV1"), QStringLiteral("10:00"));
    Grid->FollowBand(QStringLiteral("3,5 MHz"));
    EXPECT_EQ(GridCalls(), QStringList{QStringLiteral("KV1")});
    EXPECT_EQ(Grid->BandFilter->currentIndex(), -1);
    EXPECT_EQ(Grid->BandFilter->placeholderText(), QStringLiteral("3,5 MHz"));
}

TEST_F(LogGridTest, RowsComeInThePrimaryKeysOrderNotTheOrderStored)
{
    Grid->SetBandFilterText(QStringLiteral("All"));
    // Stored out of order on purpose. NEXTDAY has the earliest time but a later date; EARLY is
    // stored after the 23:50 rows.
    Insert(QStringLiteral("144 MHz"), 3, QStringLiteral("NEXTDAY"), QStringLiteral("00:10"), 1, QStringLiteral("2024-05-05"));
    Insert(QStringLiteral("432 MHz"), 1, QStringLiteral("U432"), QStringLiteral("23:50"));
    Insert(QStringLiteral("144 MHz"), 2, QStringLiteral("V144B"), QStringLiteral("23:50"));
    Insert(QStringLiteral("144 MHz"), 1, QStringLiteral("V144A"), QStringLiteral("23:50"));
    Insert(QStringLiteral("1,3 GHz"), 1, QStringLiteral("EARLY"), QStringLiteral("08:00"));
    Grid->ReopenAtEnd();
    // Date, then time, set the order. The three 23:50 rows come as 144 MHz number 1, 144 MHz
    // number 2, then 432 MHz. NEXTDAY's later date puts it last despite its 00:10.
    EXPECT_EQ(GridCalls(), (QStringList{QStringLiteral("EARLY"), QStringLiteral("V144A"), QStringLiteral("V144B"),
                                        QStringLiteral("U432"), QStringLiteral("NEXTDAY")}));
    EXPECT_EQ(CurrentCall(), QStringLiteral("NEXTDAY"));
    EXPECT_TRUE(Grid->IsAtEnd());
}

// ---------------------------------------------------------------- lazy reading and refresh

TEST_F(LogGridTest, RowsAreReadOnlyWhenShownAPageAtATime)
{
    // A hidden grid paints nothing, so the only reads counted are the Text calls made here.
    Grid->hide();
    InsertContacts(500);
    Grid->SetBandFilterText(QStringLiteral("144 MHz"));
    EXPECT_EQ(Grid->Model->rowCount(), 500);
    const int before = Grid->Model->RowReads();
    EXPECT_EQ(Grid->Model->Text(100, M::cCall), QStringLiteral("S5101"));
    // Asking for row 100 reads a block of 64 rows. Row 127 falls in that same block and costs no
    // further read.
    EXPECT_EQ(Grid->Model->RowReads() - before, 64);
    EXPECT_EQ(Grid->Model->Text(127, M::cCall), QStringLiteral("S5128"));
    EXPECT_EQ(Grid->Model->RowReads() - before, 64);
}

// Scrolling through a long log holds only the rows around what is shown: rows scrolled away
// from long ago are dropped, and show their own values again when scrolled back to.
TEST_F(LogGridTest, ScrollingThroughALongLogHoldsOnlyTheRowsAroundWhatIsShown)
{
    // 2,000 contacts as InsertContacts writes them, in one statement.
    Db->Exec(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 2000)"
                            " INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, QSO_points)"
                            " SELECT '2024-05-04', (10 + I / 60) || ':' || substr('0' || (I % 60), -2), '144 MHz',"
                            " I, 'S5' || I, 100 FROM N")
                 .arg(ContestTableName));
    // A taller viewport means fewer page steps from top to bottom.
    Grid->resize(900, 1000);  // a tall window: fewer steps
    Grid->ReopenAtEnd();
    ASSERT_EQ(Grid->Model->rowCount(), 2000);
    QScrollBar *bar = Grid->LogGrid->verticalScrollBar();
    // A repaint before reading rowAt(0) makes the model fetch what is actually shown. The pair
    // returned is the top row and its call.
    const auto topCall = [this] {
        Grid->LogGrid->viewport()->repaint();
        const int row = Grid->LogGrid->rowAt(0);
        return std::make_pair(row, Grid->Model->index(row, M::cCall).data().toString());
    };
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    int mostHeld = 0;
    int steps = 0;
    for (;;) {
        const auto [row, call] = topCall();
        // The top row's call must always be S5 followed by row + 1, so a dropped row shows a wrong
        // or empty call.
        ASSERT_EQ(call, QStringLiteral("S5%1").arg(row + 1));
        mostHeld = std::max(mostHeld, Grid->Model->HeldRows());
        if (bar->value() == bar->maximum())
            break;
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        ++steps;
    }
    EXPECT_GT(steps, 30);
    // A few pages around the screen, never the rows scrolled through.
    EXPECT_LE(mostHeld, M::MostHeldRows);
    // A limit held below half the log: holding every row scrolled through would break it.
    EXPECT_LT(M::MostHeldRows, 2000 / 2);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // Back at the top, the dropped rows are read again and show their own values. Row 0 has call
    // S51 and time 10:01, as written for I = 1.
    EXPECT_EQ(topCall(), std::make_pair(0, QStringLiteral("S51")));
    EXPECT_EQ(Grid->Model->Text(0, M::cTime), QStringLiteral("10:01"));
    EXPECT_LE(Grid->Model->HeldRows(), M::MostHeldRows);
}

// After writes by this station or another one, a refresh reads again only the rows written
// (by the table's change log); without one, after a rescore of many rows, or after rows read
// inside a transaction that rolled back, every shown row is read again.
TEST_F(LogGridTest, ARefreshReadsAgainOnlyTheRowsWritten)
{
    // A hidden grid reads only the rows the loops below ask for, so RowReads counts exactly those.
    Grid->hide();
    InsertContacts(300);
    Grid->SetBandFilterText(QStringLiteral("All"));
    // A second connection on the same file acts as another station.
    TDatabase other;
    other.Open(FileName, false);
    const QString table = ContestTableName;
    auto sql = [table](TDatabase &db, const char *text) { db.Exec(QString::fromLatin1(text).arg(table)); };
    // Each case gives the expected number of rows read again and one row whose Remarks must show
    // the written text. The row numbers account for earlier cases. After S51 is deleted, S530
    // moves from row 29 to row 28 and S540 from row 39 to row 38.
    const struct {
        const char *name;
        std::function<void()> write;
        int reads;  // rows read again when all are shown
        int row;    // a row that must show the written text
        const char *remarks;
    } cases[] = {
        {"their note", [&] { sql(other, "UPDATE %1 SET Remarks='B' WHERE Call='S510'"); }, 1, 9, "B"},
        {"own note", [&] { sql(*Db, "UPDATE %1 SET Remarks='A' WHERE Call='S520'"); }, 1, 19, "A"},
        {"their two contacts", [&] {
             sql(other, "INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call, Remarks) VALUES"
                        " ('2024-05-05', '10:00', '432 MHz', 1, 'NEW1', 'N')");
             sql(other, "INSERT INTO %1 (Date, Time, Band, Sent_QSO_number, Call) VALUES"
                        " ('2024-05-05', '10:01', '432 MHz', 2, 'NEW2')");
         }, 2, 300, "N"},
        {"their delete and note", [&] {
             sql(other, "DELETE FROM %1 WHERE Call='S51'");
             sql(other, "UPDATE %1 SET Remarks='C' WHERE Call='S530'");
         }, 1, 28, "C"},
        {"their rescore of every row", [&] { sql(other, "UPDATE %1 SET QSO_points=QSO_points+1, Remarks='R'"); }, 301, 5, "R"},
        {"own rolled back", [&] {
             // The transaction is never committed and rolls back when it leaves scope. The rows
             // read inside it cannot be trusted afterwards, so all of them are read again.
             TTransaction transaction(*Db);
             sql(*Db, "UPDATE %1 SET Remarks='X' WHERE Call='S540'");
             Grid->RefreshRows();
             for (int row = 0; row < Grid->Model->rowCount(); ++row)
                 Grid->Model->Text(row, M::cCall);
         }, 301, 38, "R"},
        {"without a change log", [&] {
             // With the change log triggers dropped, a reattached model cannot tell which rows
             // changed and reads every shown row again.
             for (const char *trigger : {"Inserted", "Updated", "Deleted"})
                 Db->Exec(QStringLiteral("DROP TRIGGER %1%2").arg(table, QLatin1String(trigger)));
             Grid->Model->SetDatabase(nullptr);  // a file made before the change log
             Grid->Model->SetDatabase(Db.get());
             Grid->RefreshRows();
             for (int row = 0; row < Grid->Model->rowCount(); ++row)
                 Grid->Model->Text(row, M::cCall);
             sql(*Db, "UPDATE %1 SET Remarks='D' WHERE Call='S550'");
         }, 301, 48, "D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row is read before the write, so each row is held and the count after the refresh
        // shows only rows read again.
        for (int row = 0; row < Grid->Model->rowCount(); ++row)
            Grid->Model->Text(row, M::cCall);
        c.write();
        Grid->RefreshRows();
        const int before = Grid->Model->RowReads();
        for (int row = 0; row < Grid->Model->rowCount(); ++row)
            Grid->Model->Text(row, M::cCall);
        EXPECT_EQ(Grid->Model->RowReads() - before, c.reads);
        EXPECT_EQ(Grid->Model->Text(c.row, M::cRemarks), QLatin1String(c.remarks));
    }
}

TEST_F(LogGridTest, AGridScrolledToItsEndClosesAndGoesQuietly)
{
    {
        TTransaction transaction(*Db);
        for (int i = 1; i <= 100; ++i)
            Insert(QStringLiteral("144 MHz"), i, QStringLiteral("S5%1").arg(i), QStringLiteral("10:00"));
        transaction.Commit();
    }
    Grid->ReopenAtEnd();
    QCoreApplication::processEvents();
    // The grid starts scrolled down from the top, so closing the table moves its scroll bar.
    ASSERT_GT(Grid->LogGrid->verticalScrollBar()->value(), 0);
    // The table closes: the grid is empty and has not gone browsing.
    View.Target = nullptr;
    Grid->SetContest(nullptr, nullptr);
    EXPECT_EQ(Grid->Model->rowCount(), 0);
    EXPECT_EQ(Host.Mode, 0);
    // The view's scroll bar then moves back while the grid is destroyed, and that must no
    // longer reach the grid or, through it, the host.
    const int reads = Host.ModeReads;
    Grid.reset();
    EXPECT_EQ(Host.ModeReads, reads);
    EXPECT_EQ(Host.Mode, 0);
}

TEST_F(LogGridTest, ASaveInsertsOneRowAtTheEndWithoutReopeningTheGrid)
{
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"), QStringLiteral("14:00"));
    Enter(QStringLiteral("S52B"), QStringLiteral("JN86AB"), QStringLiteral("14:01"));
    // Spies on reset, insert and remove. A save must show up as one insert only.
    QSignalSpy resets(Grid->Model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(Grid->Model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(Grid->Model, &QAbstractItemModel::rowsRemoved);
    Enter(QStringLiteral("S53C"), QStringLiteral("JN86AC"), QStringLiteral("14:02"));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserts.count(), 1);
    // The inserted range begins and ends at row 2, which is the third contact appended at the end.
    EXPECT_EQ(inserts[0][1].toInt(), 2);
    EXPECT_EQ(inserts[0][2].toInt(), 2);
    EXPECT_EQ(CurrentCall(), QStringLiteral("S53C"));

    // Nothing written: the refresh reads nothing again.
    Grid->Model->Text(0, M::cCall);
    const int reads = Grid->Model->RowReads();
    Grid->RefreshRows();
    Grid->Model->Text(0, M::cCall);
    EXPECT_EQ(Grid->Model->RowReads(), reads);
    EXPECT_EQ(inserts.count(), 1);

    // A row removed in the middle goes alone.
    Db->Exec(QStringLiteral("DELETE FROM %1 WHERE Call='S52B'").arg(ContestTableName));
    Grid->RefreshRows();
    ASSERT_EQ(removes.count(), 1);
    // Only row 1, the middle contact, is removed, and no reset follows.
    EXPECT_EQ(removes[0][1].toInt(), 1);
    EXPECT_EQ(GridCalls(), (QStringList{QStringLiteral("S51A"), QStringLiteral("S53C")}));
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(LogGridTest, ARefreshPlacesTheRowsWrittenWhereAFullReadPutsThem)
{
    InsertContacts(100);
    TDatabase other;
    other.Open(FileName, false);
    const QString table = ContestTableName;
    auto sql = [table](TDatabase &db, const char *text) { db.Exec(QString::fromLatin1(text).arg(table)); };
    // Each case checks the refreshed grid key by key against a model freshly opened on the same
    // filter. readsAll marks the writes that force the refresh to read every row id again instead
    // of placing the written rows.
    const struct {
        const char *name;
        const char *filter;
        std::function<void()> write;
        bool readsAll;  // every row id is read again
    } cases[] = {
        {"own save", "All", [&] { Enter(QStringLiteral("S5OWN"), QStringLiteral("JN86AA")); }, false},
        {"their contacts with earlier times", "All", [&] {
             // Times earlier than rows already shown, on 432 MHz and on "1296 MHz", must be placed
             // among the existing rows, not appended.
             Insert(QStringLiteral("432 MHz"), 1, QStringLiteral("EARLY1"), QStringLiteral("10:30"), 100,
                    QStringLiteral("2024-05-04"), &other);
             Insert(QStringLiteral("144 MHz"), 500, QStringLiteral("EARLY2"), QStringLiteral("09:00"), 100,
                    QStringLiteral("2024-05-04"), &other);
             Insert(QStringLiteral("1296 MHz"), 1, QStringLiteral("EARLY3"), QStringLiteral("10:30"), 100,
                    QStringLiteral("2024-05-04"), &other);
         }, false},
        {"deletes and a note", "All", [&] {
             sql(*Db, "DELETE FROM %1 WHERE Call='S57'");
             sql(other, "DELETE FROM %1 WHERE Call='S5OWN'");
             sql(other, "UPDATE %1 SET Remarks='N' WHERE Call='S540'");
         }, false},
        {"the last stored deleted and its id stored again elsewhere", "All", [&] {
             // EARLY3 is deleted and a new row is stored. The description says the row id comes
             // back on another row, which makes the refresh read every id again.
             sql(other, "DELETE FROM %1 WHERE Call='EARLY3'");
             Insert(QStringLiteral("144 MHz"), 101, QStringLiteral("S5101"), QStringLiteral("12:00"), 100,
                    QStringLiteral("2024-05-04"), &other);
         }, true},
        {"a time edited out of place", "All", [&] { sql(other, "UPDATE %1 SET Time='10:02' WHERE Call='S560'"); },
         true},
        {"a number edited in place", "All", [&] { sql(*Db, "UPDATE %1 SET Sent_QSO_number=130 WHERE Call='S530'"); },
         false},
        {"a contact moved to another band", "144 MHz", [&] {
             // Under the 144 MHz filter, S520 leaves the grid. The 432 MHz insert stays out, and
             // the 08:00 contact on 144 MHz is placed early.
             sql(other, "UPDATE %1 SET Band='432 MHz' WHERE Call='S520'");
             Insert(QStringLiteral("432 MHz"), 2, QStringLiteral("S5432"), QStringLiteral("13:00"), 100,
                    QStringLiteral("2024-05-04"), &other);
             Insert(QStringLiteral("144 MHz"), 102, QStringLiteral("S5102"), QStringLiteral("08:00"), 100,
                    QStringLiteral("2024-05-04"), &other);
         }, false},
        {"a contact without a time", "All", [&] {
             // A row with no time is read in full.
             sql(other, "INSERT INTO %1 (Date, Band, Sent_QSO_number, Call) VALUES ('2024-05-04', '144 MHz', 700, 'NOTIME')");
         }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Grid->SetBandFilterText(QLatin1String(c.filter));
        Grid->RefreshRows();
        // Taken after a first refresh, so only the refresh after the write is counted.
        const int before = Grid->Model->IdReads();
        c.write();
        Grid->RefreshRows();
        EXPECT_EQ(Grid->Model->IdReads() - before, c.readsAll ? 1 : 0);
        TLogGridModel fresh;
        fresh.SetDatabase(Db.get());
        fresh.Open(Grid->Model->Filter());
        ASSERT_EQ(Grid->Model->rowCount(), fresh.rowCount());
        for (int row = 0; row < fresh.rowCount(); ++row)
            ASSERT_EQ(Grid->Model->QSOKeyOf(row), fresh.QSOKeyOf(row)) << row;
    }
}

// While one contact is shown (it is being edited) the band's rows are kept and follow what is
// written; shown again, they are what a full read gives, read whole only when a write cannot be
// placed.
TEST_F(LogGridTest, TheBandShownAgainAfterOneContactIsWhatAFullReadShows)
{
    InsertContacts(100);
    TDatabase other;
    other.Open(FileName, false);
    const QString table = ContestTableName;
    auto sql = [table](TDatabase &db, const char *text) { db.Exec(QString::fromLatin1(text).arg(table)); };
    const QString band = QStringLiteral("144 MHz");
    // While FilterToContact shows a single contact, the band's rows are kept. idReads counts full
    // id reads once the band is shown again.
    const struct {
        const char *name;
        const char *filter;
        std::function<void()> write;
        int idReads;  // reads of row ids after the contact was shown
    } cases[] = {
        {"nothing written", "144 MHz", [] {}, 0},
        {"the shown contact edited", "144 MHz", [&] { sql(*Db, "UPDATE %1 SET Call='S5EDIT', Remarks='x' WHERE Call='S540'"); },
         0},
        {"their contacts, a refresh, a delete", "All", [&] {
             Insert(QStringLiteral("432 MHz"), 1, QStringLiteral("EARLY1"), QStringLiteral("10:30"), 100,
                    QStringLiteral("2024-05-04"), &other);
             // LATE1 arrives on the band while one contact is shown. The refresh in the middle
             // must keep the rows consistent before the delete follows.
             Insert(band, 500, QStringLiteral("LATE1"), QStringLiteral("12:30"), 100, QStringLiteral("2024-05-04"), &other);
             Grid->RefreshRows();
             sql(other, "DELETE FROM %1 WHERE Call='S57'");
         }, 0},
        {"another contact shown, a contact moved off the band", "144 MHz", [&] {
             // Another contact of the band is shown, then S520 moves off the band. The rows are
             // read whole once.
             Grid->FilterToContact(band, 60);
             sql(other, "UPDATE %1 SET Band='432 MHz' WHERE Call='S520'");
         }, 1},
        {"a time edited out of place", "144 MHz", [&] { sql(other, "UPDATE %1 SET Time='10:02' WHERE Call='S560'"); },
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Grid->SetFilter(TGridFilter{});
        Grid->SetBandFilterText(QLatin1String(c.filter));
        // Contact number 40 of 144 MHz is S540, which is the row edited in the second case.
        Grid->FilterToContact(band, 40);
        const int before = Grid->Model->IdReads();
        c.write();
        // An empty filter brings the grid back from the single contact to the band filter set
        // above.
        Grid->SetFilter(TGridFilter{});
        EXPECT_EQ(Grid->Model->IdReads() - before, c.idReads);
        TLogGridModel fresh;
        fresh.SetDatabase(Db.get());
        fresh.Open(Grid->Model->Filter());
        ASSERT_EQ(Grid->Model->rowCount(), fresh.rowCount());
        for (int row = 0; row < fresh.rowCount(); ++row)
            ASSERT_EQ(Grid->Model->QSOKeyOf(row), fresh.QSOKeyOf(row)) << row;
        // The contact is there with what it holds now.
        for (int row = 0; row < fresh.rowCount(); ++row)
            ASSERT_EQ(Grid->Model->Text(row, M::cCall), fresh.Text(row, M::cCall)) << row;
    }
}

TEST_F(LogGridTest, AnotherStationsContactsAppearAtTheNextRefresh)
{
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"), QStringLiteral("14:00"));
    TDatabase other;
    other.Open(FileName, false);
    // A row stored by the other connection. It is not shown until the next refresh.
    Insert(QStringLiteral("144 MHz"), 2, QStringLiteral("OTHER"), QStringLiteral("14:30"), 100, QStringLiteral("2024-05-04"), &other);
    // A row already shown that the other station changed is read again as well.
    other.Exec(QStringLiteral("UPDATE %1 SET Remarks='from B' WHERE Call='S51A'").arg(ContestTableName));
    EXPECT_EQ(GridCalls(), QStringList{QStringLiteral("S51A")});
    Grid->RefreshRows();
    EXPECT_EQ(GridCalls(), (QStringList{QStringLiteral("S51A"), QStringLiteral("OTHER")}));
    EXPECT_EQ(Grid->Model->Text(0, M::cRemarks), QStringLiteral("from B"));
    // The grid was at its end and stays there.
    EXPECT_EQ(CurrentCall(), QStringLiteral("OTHER"));

    // A grid moved away from its end keeps its contact.
    Grid->First();
    Insert(QStringLiteral("144 MHz"), 3, QStringLiteral("THIRD"), QStringLiteral("14:40"), 100, QStringLiteral("2024-05-04"), &other);
    Grid->RefreshRows();
    EXPECT_EQ(CurrentCall(), QStringLiteral("S51A"));
    EXPECT_EQ(Grid->Model->rowCount(), 3);
}

// ---------------------------------------------------------------- cells

TEST_F(LogGridTest, CellTextsTitlesAndAlignment)
{
    const QString remarks40 = QStringLiteral("1234567890123456789012345678901234567890");
    // The fifth argument gives the contact 70000 points, read back both as text and through
    // Points(0).
    Insert(QStringLiteral("144 MHz"), 7, QStringLiteral("S51A"), QStringLiteral("09:05"), 70000);
    // The remarks are exactly 40 characters long, and the azimuth is NULL so its cell shows an
    // empty text.
    Db->Exec(QStringLiteral("UPDATE %1 SET Remarks='%2', QSO_distance=40000, QSO_azimuth=NULL").arg(ContestTableName, remarks40));
    Grid->ReopenAtEnd();
    const struct {
        int column;
        const char *text;
    } cells[] = {{M::cDate, "04.05.2024"}, {M::cTime, "09:05"}, {M::cSent_QSO_number, "7"},
                 {M::cQSO_points, "70000"}, {M::cQSO_distance, "40000"}, {M::cQSO_azimuth, ""},
                 {M::cFreq, "144.300,00"}, {M::cOperator, "S51OP"}};
    for (const auto &cell : cells)
        EXPECT_EQ(Grid->Model->Text(0, cell.column), QString::fromLatin1(cell.text)) << M::FieldName(cell.column).toStdString();
    EXPECT_EQ(Grid->Model->Text(0, M::cRemarks), remarks40);
    EXPECT_EQ(Grid->Model->Points(0), 70000);

    const struct {
        int column;
        const char *title;
    } titles[] = {{M::cSent_RST, "RSTs"}, {M::cSent_QSO_number, "NRs"}, {M::cReceived_RST, "RSTr"},
                  {M::cReceived_QSO_number, "NRr"}, {M::cReceived_Exchange, "#FM"}, {M::cReceived_WWL, "Locator"},
                  {M::cQSO_points, "Pts"}, {M::cQSO_distance, "QRB"}, {M::cQSO_azimuth, "QTF"}, {M::cCall, "Call"}};
    for (const auto &title : titles)
        EXPECT_EQ(Grid->Model->headerData(title.column, Qt::Horizontal).toString(), QString::fromLatin1(title.title));
    const auto alignment = [this](int column) {
        return Grid->Model->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    // Number columns align right and the call aligns left. The section widths that follow are the
    // ones the layout must give.
    EXPECT_EQ(alignment(M::cSent_QSO_number), Qt::AlignRight);
    EXPECT_EQ(alignment(M::cQSO_azimuth), Qt::AlignRight);
    EXPECT_EQ(alignment(M::cCall), Qt::AlignLeft);
    EXPECT_EQ(Grid->LogGrid->horizontalHeader()->sectionSize(M::cSent_QSO_number), 39);
    EXPECT_EQ(Grid->LogGrid->horizontalHeader()->sectionSize(M::cSent_RST), 33);
    EXPECT_EQ(Grid->LogGrid->horizontalHeader()->sectionSize(M::cQSO_azimuth), 31);
}

TEST_F(LogGridTest, TheDuplicatesEarlierContactAndUnclaimedDistancesArePaintedRed)
{
    Insert(QStringLiteral("144 MHz"), 1, QStringLiteral("S51A"), QStringLiteral("10:00"));
    // The contact stored with 0 points is the unclaimed one.
    Insert(QStringLiteral("144 MHz"), 2, QStringLiteral("S52B"), QStringLiteral("10:01"), 0);
    Insert(QStringLiteral("432 MHz"), 1, QStringLiteral("S51A"), QStringLiteral("10:02"));
    Grid->SetBandFilterText(QStringLiteral("All"));
    const auto colour = [this](int row, int column) {
        return Grid->Model->index(row, column).data(Qt::ForegroundRole).value<QColor>();
    };
    const auto bold = [this](int row) {
        const QVariant font = Grid->Model->index(row, M::cCall).data(Qt::FontRole);
        return font.isValid() && font.value<QFont>().bold();
    };
    // No duplicate typed: only the unclaimed contact's distance.
    EXPECT_EQ(colour(1, M::cQSO_distance), QColor(Qt::red));
    EXPECT_FALSE(colour(1, M::cCall).isValid());
    EXPECT_FALSE(colour(0, M::cQSO_distance).isValid());
    EXPECT_FALSE(bold(0));

    // A duplicate of contact 1 typed on 144 MHz: that row only, not number 1 of 432 MHz.
    Host.Dupe = 1;
    EXPECT_EQ(colour(0, M::cCall), QColor(Qt::red));
    EXPECT_EQ(colour(0, M::cQSO_azimuth), QColor(Qt::red));
    EXPECT_TRUE(bold(0));
    const QFont font = Grid->Model->index(0, M::cCall).data(Qt::FontRole).value<QFont>();
    EXPECT_EQ(font.pointSizeF(), Grid->LogGrid->font().pointSizeF() + 1);
    EXPECT_FALSE(bold(2));
    EXPECT_FALSE(colour(2, M::cCall).isValid());

    // The highlight goes with the next search that finds no duplicate.
    Host.Dupe = 0;
    EXPECT_FALSE(bold(0));
}

// ---------------------------------------------------------------- browse mode and columns

TEST_F(LogGridTest, BrowseModeSavesTheLayoutShowsMoreColumnsAndRestoresItAfterwards)
{
    Insert(QStringLiteral("144 MHz"), 1, QStringLiteral("S51ABCDEFGHIJKLMN"), QStringLiteral("10:00"));
    Grid->ReopenAtEnd();
    Grid->ApplyColumnLayout(Log->ColumnList);
    QHeaderView *header = Grid->LogGrid->horizontalHeader();
    // Call gets width 40 and Freq gets 44, set while Freq is briefly visible. Freq is then hidden
    // again, so its width must survive being hidden.
    header->resizeSection(M::cCall, 40);
    Grid->SetColumnVisible(QStringLiteral("Freq"), true);
    header->resizeSection(M::cFreq, 44);
    Grid->SetColumnVisible(QStringLiteral("Freq"), false);

    // Entering browse mode sets the host's Mode to 1 and saves the widths to the LogGrid section.
    // Call's width is stored under Column[2] and Freq's under Column[4].
    Grid->SetBrowseMode(true);
    EXPECT_EQ(Host.Mode, 1);
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("LogGrid"), QStringLiteral("Column[2].Width"), -1), 40);
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("LogGrid"), QStringLiteral("Column[4].Width"), -1), 44);
    for (const char *field : {"Freq", "Operator", "Remarks"})
        EXPECT_TRUE(Grid->IsColumnVisible(QString::fromLatin1(field))) << field;
    // The columns widen to their contents.
    EXPECT_GT(header->sectionSize(M::cCall), Grid->LogGrid->fontMetrics().horizontalAdvance(QStringLiteral("S51ABCDEFGHIJKLMN")));
    const int widened = header->sectionSize(M::cCall);

    // A second step of browsing keeps the layout saved when browsing began.
    Grid->SetBrowseMode(true);
    EXPECT_EQ(Ini->ReadInteger(QStringLiteral("LogGrid"), QStringLiteral("Column[2].Width"), -1), 40);
    EXPECT_EQ(header->sectionSize(M::cCall), widened);

    // Leaving browse mode restores Call's width of 40 and hides the extra columns again.
    Grid->SetBrowseMode(false);
    EXPECT_EQ(Host.Mode, 0);
    EXPECT_EQ(header->sectionSize(M::cCall), 40);
    for (const char *field : {"Freq", "Operator", "Remarks"})
        EXPECT_FALSE(Grid->IsColumnVisible(QString::fromLatin1(field))) << field;
    // Hidden columns keep their stored widths too.
    Grid->SetColumnVisible(QStringLiteral("Freq"), true);
    EXPECT_EQ(header->sectionSize(M::cFreq), 44);
}

TEST_F(LogGridTest, PostContestEntryStaysThroughBrowsing)
{
    // In Mode 3, browsing neither changes the host's mode nor saves a layout section, though it
    // still shows the extra columns.
    Host.Mode = 3;
    Grid->SetBrowseMode(true);
    EXPECT_EQ(Host.Mode, 3);
    EXPECT_TRUE(Grid->IsColumnVisible(QStringLiteral("Freq")));
    EXPECT_FALSE(Ini->SectionExists(QStringLiteral("LogGrid")));
    Grid->SetBrowseMode(false);
    EXPECT_EQ(Host.Mode, 3);
    EXPECT_FALSE(Grid->IsColumnVisible(QStringLiteral("Freq")));
}

TEST_F(LogGridTest, MaratonShowsTheExchangeWhileBrowsingOrInFM)
{
    // Exchange is hidden in normal entry and shown while browsing, or in normal entry when the
    // entry line's mode is FM.
    MakeLog(ckZRSMaraton);
    Grid->ApplyColumnLayout(Log->ColumnList);
    Grid->SetBrowseMode(false);
    EXPECT_FALSE(Grid->IsColumnVisible(QStringLiteral("Received_Exchange")));
    Grid->SetBrowseMode(true);
    EXPECT_TRUE(Grid->IsColumnVisible(QStringLiteral("Received_Exchange")));
    View.Set(C::Mode, QStringLiteral("FM"));
    Grid->SetBrowseMode(false);
    EXPECT_TRUE(Grid->IsColumnVisible(QStringLiteral("Received_Exchange")));
}

TEST_F(LogGridTest, ScrollingAwayFromTheEndBrowsesAndBackToItEnds)
{
    InsertContacts(100);
    Grid->ReopenAtEnd();
    QScrollBar *bar = Grid->LogGrid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Scrolling up a page leaves the end and starts browsing. Scrolling back to the maximum ends
    // browsing.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(Host.Mode, 1);
    EXPECT_TRUE(Grid->IsColumnVisible(QStringLiteral("Freq")));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Host.Mode, 0);
    EXPECT_FALSE(Grid->IsColumnVisible(QStringLiteral("Freq")));
}

TEST_F(LogGridTest, ColumnLayoutOfEachContestType)
{
    for (TContestKind kind : {ckReg1Test, ckZRSMaraton, ckKVP, ckEveryDay}) {
        SCOPED_TRACE(int(kind));
        MakeLog(kind);
        // A layout the operator left in another order.
        QHeaderView *header = Grid->LogGrid->horizontalHeader();
        // Remarks is moved to the front first, so the layout must put the columns back itself.
        header->moveSection(header->visualIndex(M::cRemarks), 0);
        Grid->ApplyColumnLayout(Log->ColumnList);
        // A column named twice ends where its last entry puts it.
        QStringList expected;
        // Each entry's field is the text before '='. Removing it before appending means a field
        // named twice ends where its last entry puts it. For example, Call, Date, Call gives Date,
        // Call.
        for (const QString &entry : Log->ColumnList) {
            expected.removeAll(entry.section(QLatin1Char('='), 0, 0));
            expected << entry.section(QLatin1Char('='), 0, 0);
        }
        EXPECT_EQ(VisibleFields(header), expected);
    }
}

TEST_F(LogGridTest, EntryControlsLineUpUnderTheirColumns)
{
    Grid->ApplyColumnLayout(Log->ColumnList);
    const QStringList controls = {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Call"),
                                  QStringLiteral("Band"), QStringLiteral("Received_WWL")};
    const QList<TLogGrid::TControlPlace> places = Grid->EntryControlPlaces(controls);
    ASSERT_EQ(places.size(), 5);
    EXPECT_EQ(places[0].FieldName, QStringLiteral("Date"));
    // The first control is placed at 1. Each control after it sits at the frame plus the row
    // header plus its column's viewport position, and is one pixel narrower than its column.
    EXPECT_EQ(places[0].Left, 1);
    QHeaderView *header = Grid->LogGrid->horizontalHeader();
    const int origin = Grid->LogGrid->frameWidth() + Grid->LogGrid->verticalHeader()->width();
    for (int i = 1; i < places.size(); ++i) {
        const int column = M::ColumnOf(places[i].FieldName);
        EXPECT_EQ(places[i].Left, origin + header->sectionViewportPosition(column)) << i;
        EXPECT_EQ(places[i].Width, header->sectionSize(column) - 1) << i;
        // Each control starts right of where the previous one ends, so no two overlap.
        EXPECT_GT(places[i].Left, places[i - 1].Left + places[i - 1].Width) << i;
    }
    EXPECT_EQ(places[4].FieldName, QStringLiteral("Received_WWL"));
    // While browsing there is no entry line to line up, so no places are returned.
    Host.Mode = 1;
    EXPECT_TRUE(Grid->EntryControlPlaces(controls).isEmpty());
}

// ---------------------------------------------------------------- commands

TEST_F(LogGridTest, EditFromTheGridLoadsTheRowAndShowsItAlone)
{
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"), QStringLiteral("14:00"));
    Enter(QStringLiteral("S52B"), QStringLiteral("JN86AB"), QStringLiteral("14:01"));
    Enter(QStringLiteral("S53C"), QStringLiteral("JN86AC"), QStringLiteral("14:02"));
    // One row up from the last contact, S53C, is S52B.
    Grid->MoveBy(-1);
    ASSERT_EQ(CurrentCall(), QStringLiteral("S52B"));
    // Editing sets EntryState to 1, loads the row into the entry line, narrows the grid to that
    // row and moves focus to the entry line, recorded as Host.Focus 1.
    Grid->EditSelectedQSO();
    EXPECT_EQ(Log->EntryState, 1);
    EXPECT_EQ(View[C::Call], QStringLiteral("S52B"));
    EXPECT_EQ(View[C::Sent_QSO_number], QStringLiteral("2"));
    EXPECT_EQ(GridCalls(), QStringList{QStringLiteral("S52B")});
    EXPECT_EQ(Host.Focus, 1);

    // Editing the row again and then cancelling gives back the whole grid.
    Grid->EditSelectedQSO();
    Log->CancelEdit();
    EXPECT_EQ(GridCalls().size(), 3);

    // Edit by number from the entry line leaves browsing; the save shows every row again.
    Host.Mode = 1;
    // Editing by number also leaves browse mode. Saving the edited call brings back every row with
    // the change in place. A number not on the band returns false.
    EXPECT_TRUE(Grid->EditQSOByNumber(1));
    EXPECT_EQ(Host.Mode, 0);
    EXPECT_EQ(View[C::Call], QStringLiteral("S51A"));
    View.Set(C::Call, QStringLiteral("S51AA"));
    ASSERT_TRUE(Log->SaveEntry());
    EXPECT_EQ(GridCalls(), (QStringList{QStringLiteral("S51AA"), QStringLiteral("S52B"), QStringLiteral("S53C")}));
    EXPECT_FALSE(Grid->EditQSOByNumber(99));
}

// A contact without points shows why in place of its distance ("0" unclaimed, "DUPE" a
// duplicate), in red, and the red shows on the selected row too: Unclaim is seen where it was
// given.
TEST_F(LogGridTest, AContactWithoutPointsShowsWhyInRedAlsoOnTheSelectedRow)
{
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"), QStringLiteral("14:00"));
    Enter(QStringLiteral("S52B"), QStringLiteral("JN86AB"), QStringLiteral("14:01"));
    // S51A is typed a second time, so contact 3 is stored as the duplicate "D".
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"), QStringLiteral("14:02"));
    ASSERT_EQ(Cell(QStringLiteral("144 MHz"), 3, QStringLiteral("Duplicate_QSO")), QStringLiteral("D"));
    const QString distance = Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("QSO_distance"));
    ASSERT_GT(distance.toInt(), 0);
    const auto shown = [this](int row) { return Grid->Model->index(row, M::cQSO_distance).data().toString(); };
    // Pixels of the distance cell drawn in (nearly) pure red, on whatever background.
    const auto redPixels = [this](int row) {
        const QModelIndex index = Grid->Model->index(row, M::cQSO_distance);
        Grid->LogGrid->scrollTo(index);
        const QImage image = Grid->LogGrid->viewport()->grab(Grid->LogGrid->visualRect(index)).toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return red;
    };

    Grid->ReopenAtEnd();
    Grid->First();
    // Row 0 is selected, so its cell is drawn over the selection colour.
    ASSERT_TRUE(Grid->LogGrid->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(shown(0), distance);
    EXPECT_EQ(redPixels(0), 0);
    EXPECT_EQ(shown(2), QStringLiteral("DUPE"));
    EXPECT_GT(redPixels(2), 0);

    // The popup is opened first so the action is set up for the selected row. The first trigger
    // unclaims contact 1, which then shows "0" in red on the selected row.
    Grid->PopupLogPopup();
    Grid->ClaimUnclaimQSO1->trigger();
    ASSERT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("QSO_points")), QStringLiteral("0"));
    ASSERT_TRUE(Grid->LogGrid->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(shown(0), QStringLiteral("0"));
    EXPECT_GT(redPixels(0), 0);
    // Row 1 still shows its own distance, so the unclaim touched only the selected contact.
    EXPECT_EQ(shown(1), Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("QSO_distance")));

    Grid->PopupLogPopup();
    // The second trigger claims again, which brings back the distance and removes the red.
    Grid->ClaimUnclaimQSO1->trigger();
    ASSERT_TRUE(Grid->LogGrid->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(shown(0), distance);
    EXPECT_EQ(redPixels(0), 0);
}

TEST_F(LogGridTest, ClaimAndUnclaimRescoreTheRowAndLeaveTheEntryLineAlone)
{
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"), QStringLiteral("14:00"));
    Enter(QStringLiteral("S52B"), QStringLiteral("JN86AB"), QStringLiteral("14:01"));
    const QString points = Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("QSO_points"));
    ASSERT_GT(points.toInt(), 0);
    // Another frequency and operator on the row, and a contact half typed.
    Db->Exec(QStringLiteral("UPDATE %1 SET Freq='144.390,00', Operator='S52OP' WHERE Sent_QSO_number=1").arg(ContestTableName));
    View.Set(C::Call, QStringLiteral("S57X"));
    View.Set(C::Remarks, QStringLiteral("typing"));
    // A snapshot of the half-typed entry line. Claiming and unclaiming must leave it unchanged.
    const auto entryLine = View.Texts;
    const int changes = Changes;

    Grid->ReopenAtEnd();
    Grid->First();
    Grid->PopupLogPopup();
    // The action's text toggles with the row's state: "Unclaim QSO" for a claimed row, "Claim QSO"
    // for an unclaimed one.
    EXPECT_EQ(Grid->ClaimUnclaimQSO1->text(), QStringLiteral("Unclaim QSO"));
    Grid->ClaimUnclaimQSO1->trigger();
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("QSO_points")), QStringLiteral("0"));
    EXPECT_EQ(Grid->Model->Points(0), 0);
    EXPECT_EQ(Grid->Model->index(0, M::cQSO_distance).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    Grid->PopupLogPopup();
    EXPECT_EQ(Grid->ClaimUnclaimQSO1->text(), QStringLiteral("Claim QSO"));

    Grid->ClaimUnclaimQSO1->trigger();
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("QSO_points")), points);
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Freq")), QStringLiteral("144.390,00"));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Operator")), QStringLiteral("S52OP"));
    EXPECT_EQ(View.Texts, entryLine);
    EXPECT_EQ(Log->EntryState, 0);
    // One change is counted for the unclaim and one for the claim.
    EXPECT_EQ(Changes, changes + 2);
}

TEST_F(LogGridTest, ANoteChangesOnlyTheRemarksAndNeverAnEditInProgress)
{
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"), QStringLiteral("14:00"));
    Enter(QStringLiteral("S52B"), QStringLiteral("JN86AB"), QStringLiteral("14:01"));
    Enter(QStringLiteral("S53C"), QStringLiteral("JN86AC"), QStringLiteral("14:02"));
    // Contact 1 is being edited in the entry line.
    ASSERT_TRUE(Log->LoadQSOForEdit(QStringLiteral("144 MHz"), 1));
    View.Set(C::Call, QStringLiteral("S51AB"));
    const auto entryLine = View.Texts;

    QStringList prompts;
    QString answer = QStringLiteral("heard him on 144.390 via the beacon of S55ZRS, beaming south");
    // Records the caption, the prompt and the value offered, then answers with the test's text.
    Grid->InputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
        prompts << caption << prompt << value;
        value = answer;
        return true;
    };
    Grid->AddNote();
    // The band's latest contact gets the note, cut to the 40 characters of the column.
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("Add a note"), QStringLiteral("Enter note:"), QString()}));
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 3, QStringLiteral("Remarks")), answer.left(40));
    EXPECT_EQ(View.Texts, entryLine);
    EXPECT_EQ(Log->EntryState, 1);

    // The edit is then saved under its own number.
    ASSERT_TRUE(Log->SaveEntry());
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Call")), QStringLiteral("S51AB"));
    // Saving writes the edit to contact 1. No contact 4 appears, so the note did not turn the edit
    // into a new contact.
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 4, QStringLiteral("Call")), QStringLiteral("<no row>"));

    // After a duplicate was typed the note goes to the earlier contact.
    Host.Dupe = 2;
    answer = QStringLiteral("QSB");
    Grid->AddNote();
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Remarks")), QStringLiteral("QSB"));
    EXPECT_EQ(Grid->Model->Text(1, M::cRemarks), QStringLiteral("QSB"));

    // A note cut where a blank falls keeps no blank at its end, as every door keeps a cut remark.
    answer = QStringLiteral("heard him on 144.390 via the beacon of  S55ZRS");
    Grid->AddNote();
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Remarks")),
              QStringLiteral("heard him on 144.390 via the beacon of"));
}

TEST_F(LogGridTest, ANoteThatIsCancelledOrUnchangedWritesNothing)
{
    Enter(QStringLiteral("S51A"), QStringLiteral("JN86AA"));
    // Every row gets the remark "old", which is the value offered when the note is asked for.
    Db->Exec(QStringLiteral("UPDATE %1 SET Remarks='old'").arg(ContestTableName));
    struct TCase {
        const char *name;
        bool confirm;
    } cases[] = {{"cancelled", false}, {"unchanged", true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 changes = Db->Changes();
        // "cancelled" alters the value but returns false. "unchanged" confirms the offered "old"
        // without altering it. Neither may write to the table.
        Grid->InputQuery = [&](const QString &, const QString &, QString &value) {
            if (!c.confirm)
                value = QStringLiteral("other");
            return c.confirm;
        };
        Grid->AddNote();
        EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 1, QStringLiteral("Remarks")), QStringLiteral("old"));
        EXPECT_EQ(Db->Changes(), changes);
    }
    // No contact on the band: no question.
    View.Set(C::Band, QStringLiteral("432 MHz"));
    bool asked = false;
    // The assignment also returns true, so a question that was asked would read as confirmed.
    Grid->InputQuery = [&](const QString &, const QString &, QString &) { return asked = true; };
    Grid->AddNote();
    EXPECT_FALSE(asked);
}

TEST_F(LogGridTest, DeleteLastRemovesTheLatestContactOfTheFilterInKeyOrder)
{
    // Stored latest first, so the table's natural order ends with the earlier contacts.
    Insert(QStringLiteral("432 MHz"), 1, QStringLiteral("LATEST432"), QStringLiteral("16:00"));
    Insert(QStringLiteral("144 MHz"), 2, QStringLiteral("LATE144"), QStringLiteral("15:00"));
    Insert(QStringLiteral("144 MHz"), 1, QStringLiteral("EARLY144"), QStringLiteral("14:00"));
    Insert(QStringLiteral("432 MHz"), 2, QStringLiteral("EARLY432"), QStringLiteral("13:00"));
    TScopedMessageCapture messages;

    Grid->SetBandFilterText(QStringLiteral("144 MHz"));
    // The first answer is Cancel. The box offers OK and Cancel, nothing is deleted and the score
    // is not refreshed.
    messages.QueueAnswer(mrCancel);
    Grid->DeleteLastQSO();
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("You are about to delete last QSO from log: 2 LATE144 15:00")});
    EXPECT_EQ(messages.Messages()[0].Buttons, TMsgDlgButtons(mbOK | mbCancel));
    EXPECT_EQ(GridCalls().size(), 2);
    EXPECT_EQ(Host.ScoreRefreshes, 0);

    // OK deletes 144 MHz number 2 and refreshes the score once.
    messages.QueueAnswer(mrOk);
    Grid->DeleteLastQSO();
    EXPECT_EQ(Cell(QStringLiteral("144 MHz"), 2, QStringLiteral("Call")), QStringLiteral("<no row>"));
    EXPECT_EQ(Host.ScoreRefreshes, 1);
    EXPECT_EQ(GridCalls(), QStringList{QStringLiteral("EARLY144")});

    Grid->SetBandFilterText(QStringLiteral("All"));
    // Under "All", the latest contact is LATEST432 at 16:00. The two earlier contacts remain, in
    // time order.
    messages.QueueAnswer(mrOk);
    Grid->DeleteLastQSO();
    EXPECT_EQ(GridCalls(), (QStringList{QStringLiteral("EARLY432"), QStringLiteral("EARLY144")}));

    // An empty grid asks nothing.
    Grid->SetBandFilterText(QStringLiteral("1,3 GHz"));
    messages.Clear();
    Grid->DeleteLastQSO();
    EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(LogGridTest, DeleteLastTakesTheRowShownNotOneAnotherStationStoredSinceTheLastRefresh)
{
    Insert(QStringLiteral("144 MHz"), 1, QStringLiteral("SHOWN"), QStringLiteral("14:00"));
    Grid->ReopenAtEnd();
    TDatabase other;
    other.Open(FileName, false);
    // Stored by the other connection after the grid opened, and later than the shown row, but not
    // yet shown.
    Insert(QStringLiteral("144 MHz"), 2, QStringLiteral("THEIRS"), QStringLiteral("14:10"), 100, QStringLiteral("2024-05-04"), &other);
    TScopedMessageCapture messages;
    messages.QueueAnswer(mrOk);
    Grid->DeleteLastQSO();
    // The box names the row shown, SHOWN. After the delete the grid shows THEIRS, which was never
    // deleted.
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("You are about to delete last QSO from log: 1 SHOWN 14:00")});
    EXPECT_EQ(GridCalls(), QStringList{QStringLiteral("THEIRS")});
}

// Two stations gave one number twice: the grid's commands reach the row they are given on.
TEST_F(LogGridTest, TheGridsCommandsActOnTheirRowAloneWhenTwoRowsShareANumber)
{
    Insert(QStringLiteral("144 MHz"), 1, QStringLiteral("FIRST"), QStringLiteral("14:00"));
    // Two contacts on 144 MHz carry sent number 1, so a command keyed by number alone would hit
    // both.
    Insert(QStringLiteral("144 MHz"), 1, QStringLiteral("S5TWIN"), QStringLiteral("14:01"));
    auto points = [this](const char *call) {
        TQuery query(*Db, QStringLiteral("SELECT QSO_points FROM %1 WHERE Call=:Call").arg(ContestTableName));
        query.BindText(QStringLiteral("Call"), QString::fromLatin1(call));
        return query.Next() ? query.Int(0) : -1;
    };
    // Both rows get the same received number before the rescore, so they start with equal points.
    Db->Exec(QStringLiteral("UPDATE %1 SET Received_QSO_number=5").arg(ContestTableName));
    Log->RecalculateScore();  // settles both rows: the commands below rescore the band
    const int firstPoints = points("FIRST");
    ASSERT_GT(firstPoints, 0);
    ASSERT_EQ(points("S5TWIN"), firstPoints);
    Grid->ReopenAtEnd();
    ASSERT_EQ(GridCalls(), (QStringList{QStringLiteral("FIRST"), QStringLiteral("S5TWIN")}));

    // Claim and unclaim on the second row.
    Grid->Last();
    Grid->ClaimUnclaimQSO();
    EXPECT_EQ(points("S5TWIN"), 0);
    EXPECT_EQ(points("FIRST"), firstPoints);

    // Edit of the second row loads and writes that row.
    Grid->Last();
    Grid->EditSelectedQSO();
    ASSERT_EQ(Log->EntryState, 1);
    EXPECT_EQ(View[C::Call], QStringLiteral("S5TWIN"));
    View.Set(C::Remarks, QStringLiteral("renumber me"));
    ASSERT_TRUE(Log->SaveEntry());
    {
        // Only S5TWIN may carry the saved remark, which shows the edit wrote that row alone.
        TQuery remarks(*Db, QStringLiteral("SELECT Call FROM %1 WHERE Remarks IS NOT NULL").arg(ContestTableName));
        QStringList calls;
        while (remarks.Next())
            calls << remarks.Text(0);
        EXPECT_EQ(calls, QStringList{QStringLiteral("S5TWIN")});
    }

    // Delete last takes the last row, not every row of its number.
    TScopedMessageCapture messages;
    messages.QueueAnswer(mrOk);
    // The delete takes the last row alone. FIRST stays, with the points it had.
    Grid->DeleteLastQSO();
    EXPECT_EQ(GridCalls(), QStringList{QStringLiteral("FIRST")});
    EXPECT_EQ(points("FIRST"), firstPoints);
}

// A paint does not wait for another station's lock: rows keep what they showed and are read
// again at the next refresh after the lock is gone.
TEST_F(LogGridTest, APaintWhileAnotherStationHoldsTheTableShowsTheRowsAsTheyWere)
{
    Insert(QStringLiteral("144 MHz"), 1, QStringLiteral("S51A"), QStringLiteral("14:00"));
    Grid->ReopenAtEnd();
    const QModelIndex call = Grid->Model->index(0, M::cCall);
    ASSERT_EQ(call.data().toString(), QStringLiteral("S51A"));

    TDatabase other;
    other.Open(FileName, false);
    // The other connection's update is committed, and the refresh below marks the row to be read
    // again.
    other.Exec(QStringLiteral("UPDATE %1 SET Call='S59Z'").arg(ContestTableName));
    Grid->RefreshRows();  // the change is seen: the row is stale
    // The other connection holds an exclusive lock. The paint must show the old call instead of
    // waiting, and the busy timeout must still be the usual one afterwards.
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    EXPECT_EQ(call.data().toString(), QStringLiteral("S51A"));
    EXPECT_EQ(Db->BusyTimeout(), TDatabase::BusyTimeoutMs);
    other.Exec(QStringLiteral("COMMIT"));
    // The lock is gone, but the row is retried only at the next refresh, which then shows S59Z.
    EXPECT_EQ(call.data().toString(), QStringLiteral("S51A")) << "a paint retries only after a refresh";
    Grid->RefreshRows();
    EXPECT_EQ(call.data().toString(), QStringLiteral("S59Z"));
}
