/*
 * Counts the worked multipliers per mode from the contest table and keeps the counts current
 * between reads. Each row with mode CW or SSB gets a TMark, keyed by rowid, holding its mode index
 * and multiplier number (-1 when the row scores nothing); Count adds or subtracts one mark, so a
 * row read again first undoes its old mark. Follow opens the database when needed, asks the change
 * log what changed, and reads either every row or only the changed ones. Sets turns the counts
 * into per-mode flags for multiplier numbers 0 to 99.
 */
#include "reports/multiplier_tally.h"
#include "platform/database.h"
#include <algorithm>
#include <vector>

namespace {

constexpr int CW = 0;
constexpr int SSB = 1;

// Any other mode gives -1, and Put then treats the row as absent.
int ModeIndex(const QString &Mode)
{
    if (Mode == QLatin1String("CW"))
        return CW;
    if (Mode == QLatin1String("SSB"))
        return SSB;
    return -1;
}

}  // namespace

void TMultiplierTally::TCounts::Count(const TMark &Mark, int Sign)
{
    // Rows counts every CW or SSB row; Worked counts only rows that have a multiplier number.
    Rows[size_t(Mark.Mode)] += Sign;
    if (Mark.Number >= 0)
        Worked[size_t(Mark.Mode)][size_t(Mark.Number)] += Sign;
}

void TMultiplierTally::TCounts::Put(qint64 RowId, const QString &Mode, const QString &Exchange, bool Scores)
{
    const int mode = ModeIndex(Mode);
    // A row whose mode changed to anything else loses the mark it had.
    if (mode < 0) {
        Remove(RowId);
        return;
    }
    const TMark mark{qint8(mode), qint8(Scores ? MultiplierNumber(Exchange) : -1)};
    // Marks.Put hands back the row's previous mark, which is subtracted before the new one is
    // added, so a row read again is never counted twice.
    if (const std::optional<TMark> old = Marks.Put(RowId, mark))
        Count(*old, -1);
    Count(mark, 1);
}

void TMultiplierTally::TCounts::Remove(qint64 RowId)
{
    if (const std::optional<TMark> old = Marks.Remove(RowId))
        Count(*old, -1);
}

TMultiplierTally::TMultiplierTally() = default;

TMultiplierTally::~TMultiplierTally() = default;

void TMultiplierTally::Clear()
{
    // The query and the change reader are released before the database they were built on.
    FRowById.reset();
    FChanges.reset();
    FDatabase.reset();
    FPath.clear();
    FCounts = {};
}

void TMultiplierTally::Open(const QString &Path)
{
    Clear();
    auto database = std::make_unique<TDatabase>();
    database->Open(Path, false);
    FChanges = std::make_unique<TChangeLogReader>(*database);
    FRowById = std::make_unique<TQuery>(
        *database, QStringLiteral("SELECT Mode, Received_Exchange, QSO_points>0 FROM %1 WHERE rowid=:RowId")
                       .arg(ContestTableName));
    FDatabase = std::move(database);
    FPath = Path;
}

void TMultiplierTally::Follow(const QString &Path)
{
    try {
        // Reopens on the first call, for a new path, or when the file was moved.
        if (!FDatabase || Path != FPath || FDatabase->FileMoved())
            Open(Path);
        // Past this many changes (a rescoring touches every row) one pass over the table is quicker.
        const TTableChanges changes = FChanges->Look(std::max<qint64>(1000, qint64(FCounts.Marks.Size()) / 4));
        if (changes.Unchanged)
            return;
        if (changes.All)
            ReadAll();
        else
            ReadChanges(changes.Rows);
        // Changes are taken only after they were read, so a throw above leaves them to be seen
        // again.
        FChanges->Take(changes);
    } catch (...) {
        // Clearing makes the next Follow reopen the table and read every row.
        Clear();
        throw;
    }
}

void TMultiplierTally::ReadAll()
{
    // Counts are built fresh and replace the old ones only after every row was read.
    TCounts counts;
    TQuery rows(*FDatabase, QStringLiteral("SELECT rowid, Mode, Received_Exchange, QSO_points>0 FROM %1")
                                .arg(ContestTableName));
    while (rows.Next()) {
        counts.Put(rows.Int64(0), rows.Text(1), rows.Text(2), rows.Int(3) != 0);
        ++FRowsRead;
    }
    FCounts = std::move(counts);
}

void TMultiplierTally::ReadChanges(const std::vector<qint64> &Ids)
{
    // A row read again replaces its mark; a row gone takes its mark away. A failure part way
    // forgets the counts (Follow clears them), so the next look reads every row.
    for (qint64 id : Ids) {
        FRowById->BindInt64(QStringLiteral("RowId"), id);
        TResetAfter reset(*FRowById);
        if (FRowById->Next())
            FCounts.Put(id, FRowById->Text(0), FRowById->Text(1), FRowById->Int(2) != 0);
        else
            FCounts.Remove(id);
        ++FRowsRead;
    }
}

TMultiplierSets TMultiplierTally::Sets(const QString &LicenceYear) const
{
    TMultiplierSets sets;
    for (size_t n = 0; n < 100; ++n) {
        sets.CW[n] = FCounts.Worked[CW][n] > 0;
        sets.SSB[n] = FCounts.Worked[SSB][n] > 0;
    }
    // The own licence year's multiplier counts as worked in a mode once that mode has any row.
    const int own = MultiplierNumber(LicenceYear);
    if (own >= 0) {
        if (FCounts.Rows[CW] > 0)
            sets.CW[size_t(own)] = true;
        if (FCounts.Rows[SSB] > 0)
            sets.SSB[size_t(own)] = true;
    }
    return sets;
}
