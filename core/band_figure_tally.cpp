/*
 * Keeps each band's figures as running sums over the rows of a contest table, with the row each id
 * last contributed, so an edit can take back its old share and add its new one. Follow decides
 * between answering from SQL, a full read and a read of only the changed rows; ReadAll builds a
 * fresh state and swaps it in, and ReadChanges reads every changed row before applying any. Band,
 * mode and exchange texts are turned into small ids shared by the rows and the mode-and-exchange
 * keys.
 */
#include "core/band_figure_tally.h"
#include "platform/database.h"
#include <sqlite3.h>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The columns a row's figures come from, after its row id.
const char *const RowColumns =
    "Band, Mode, Received_Exchange, QSO_points>0, QSO_points, QSO_distance, New_WWL IS NOT NULL";

quint64 ModeExchangeKey(int Mode, int Exchange)
{
    // Mode goes in the high 32 bits and exchange in the low ones: mode 2 and exchange 5 give
    // 0x0000000200000005, which ModeExchangeCounts splits back apart.
    return (quint64(quint32(Mode)) << 32) | quint32(Exchange);
}

}  // namespace

void TBandFigureTally::TState::Add(const TRow &Row, int Sign)
{
    // Sign is +1 to add a row and -1 to take it back; every row counts toward QSOCount, the other
    // figures only valid rows.
    TBandCounts &band = Bands[Row.Band];
    band.QSOCount += Sign;
    if (!Row.Valid)
        return;
    band.ValidCount += Sign;
    band.SumQRB += qint64(Sign) * Row.Distance;
    band.SumPoints += qint64(Sign) * Row.Points;
    band.NewWWLCount += Row.NewWWL ? Sign : 0;
    const quint64 key = ModeExchangeKey(Row.Mode, Row.Exchange);
    const int count = band.ModeExchange.value(key) + Sign;
    // Dropping a count that reaches zero keeps only present combinations, so ModeExchangeCounts
    // never reports a zero.
    if (count == 0)
        band.ModeExchange.remove(key);
    else
        band.ModeExchange.insert(key, count);
}

void TBandFigureTally::TState::Put(qint64 RowId, const TRow &Row)
{
    // When the id already held a row, that row's share is taken off before the new one is added,
    // so an update is not counted twice.
    if (const std::optional<TRow> old = Rows.Put(RowId, Row))
        Add(*old, -1);
    Add(Row, 1);
}

void TBandFigureTally::TState::Remove(qint64 RowId)
{
    if (const std::optional<TRow> old = Rows.Remove(RowId))
        Add(*old, -1);
}

TBandFigureTally::TBandFigureTally(TDatabase &Database) : FDatabase(Database) {}

TBandFigureTally::~TBandFigureTally() = default;

int TBandFigureTally::TextId(const QString &Text)
{
    const auto found = FTextIds.constFind(Text);
    if (found != FTextIds.constEnd())
        return found.value();
    // Ids are handed out densely from 0 in first-seen order and never reused, so they index FTexts
    // directly.
    const int id = int(FTexts.size());
    FTexts.push_back(Text);
    FTextIds.insert(Text, id);
    return id;
}

TBandFigureTally::TRow TBandFigureTally::ReadRow(const TQuery &Query, int First)
{
    TRow row;
    // Columns are read in RowColumns order starting at First: 1 after the rowid in ReadAll, 0 for
    // the by-id query.
    row.Band = TextId(Query.Text(First));
    row.Mode = TextId(Query.Text(First + 1));
    row.Exchange = TextId(Query.Text(First + 2));
    row.Valid = Query.Int(First + 3) != 0;
    row.Points = Query.Int(First + 4);
    row.Distance = Query.Int(First + 5);
    row.NewWWL = Query.Int(First + 6) != 0;
    return row;
}

bool TBandFigureTally::Follow()
{
    // What a transaction wrote may still be rolled back: its figures come from SQL.
    if (!sqlite3_get_autocommit(FDatabase.Handle()))
        return false;
    if (!FChanges)
        FChanges = std::make_unique<TChangeLogReader>(FDatabase);
    // Past this many changes (a rescoring touches every row) one pass over the table is quicker.
    const TTableChanges changes = FChanges->Look(std::max<qint64>(1000, qint64(FState.Rows.Size()) / 4));
    if (!FChanges->HasLog())
        return false;
    if (changes.Unchanged)
        return true;
    if (changes.All)
        ReadAll();
    else
        ReadChanges(changes.Rows);
    // The changes go to Take only after they have been applied, so when a read throws, Take is
    // never reached for them.
    FChanges->Take(changes);
    return true;
}

void TBandFigureTally::ReadAll()
{
    // Building into a local state and moving it in at the end leaves FState untouched if a query
    // throws partway.
    TState state;
    TQuery rows(FDatabase, QStringLiteral("SELECT rowid, %1 FROM %2").arg(QLatin1String(RowColumns), ContestTableName));
    while (rows.Next()) {
        state.Put(rows.Int64(0), ReadRow(rows, 1));
        ++FRowsRead;
    }
    FState = std::move(state);
}

void TBandFigureTally::ReadChanges(const std::vector<qint64> &Ids)
{
    if (!FRowById)
        FRowById = std::make_unique<TQuery>(
            FDatabase,
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid=:RowId").arg(QLatin1String(RowColumns), ContestTableName));
    // Read first, applied afterwards, so a failure keeps the figures as they were.
    std::vector<std::pair<qint64, std::optional<TRow>>> rows;
    rows.reserve(Ids.size());
    for (qint64 id : Ids) {
        FRowById->BindInt64(QStringLiteral("RowId"), id);
        TResetAfter reset(*FRowById);
        // No row for an id means it was deleted, so it is recorded as nullopt and later removed
        // from the figures.
        if (FRowById->Next())
            rows.emplace_back(id, ReadRow(*FRowById, 0));
        else
            rows.emplace_back(id, std::nullopt);
    }
    for (const auto &[id, row] : rows) {
        if (row)
            FState.Put(id, *row);
        else
            FState.Remove(id);
    }
    FRowsRead += qint64(rows.size());
}

const TBandCounts &TBandFigureTally::Band(const QString &Band) const
{
    static const TBandCounts none;
    // An unknown band maps to -1, which no text id has, so it gets the shared zeroed counts.
    const int id = FTextIds.value(Band, -1);
    const auto found = FState.Bands.constFind(id);
    return found == FState.Bands.constEnd() ? none : found.value();
}

std::vector<TModeExchangeCount> TBandFigureTally::ModeExchangeCounts(const QString &Band) const
{
    std::vector<TModeExchangeCount> counts;
    const TBandCounts &band = this->Band(Band);
    counts.reserve(size_t(band.ModeExchange.size()));
    for (auto it = band.ModeExchange.constBegin(); it != band.ModeExchange.constEnd(); ++it)
        counts.push_back({FTexts[size_t(it.key() >> 32)], FTexts[size_t(it.key() & 0xFFFFFFFFu)], it.value()});
    // QHash order is arbitrary; sorting by mode, then exchange, gives callers a stable order.
    std::sort(counts.begin(), counts.end(), [](const TModeExchangeCount &a, const TModeExchangeCount &b) {
        return a.Mode != b.Mode ? a.Mode < b.Mode : a.Exchange < b.Exchange;
    });
    return counts;
}
