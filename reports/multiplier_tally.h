// The KVP multipliers worked per mode, kept up to date with a contest table. The first look reads
// every row; later looks read only the rows that the table's change log names (every station's
// inserts, updates and deletes since the last look), so the work after a stored contact is that
// contact's. The change log's reader decides when every row is read again (a file without a change
// log, many changes at once, a restored backup); a file replaced on disk is opened again.
#pragma once
#include "core/contest_table.h"
#include "core/row_map.h"
#include "reports/statistics_figures.h"
#include <QString>
#include <array>
#include <memory>
#include <vector>

class TDatabase;
class TQuery;

class TMultiplierTally {
public:
    TMultiplierTally();
    ~TMultiplierTally();
    TMultiplierTally(const TMultiplierTally &) = delete;
    TMultiplierTally &operator=(const TMultiplierTally &) = delete;

    // Brings the counts up to date with the contest table at Path, which stays open between
    // looks (opened again when Path names another file or the file was replaced). Throws
    // EDatabaseError when the table cannot be read; the counts are then forgotten and the next
    // look reads every row.
    void Follow(const QString &Path);
    // Forgets the counts and closes the table.
    void Clear();
    // What ReadMultiplierSets reads: the scoring contacts' exchanges per mode, and the own
    // licence year for a mode the log holds any contact of.
    TMultiplierSets Sets(const QString &LicenceYear) const;
    // Rows read so far (every row of a full read, one per changed row after it).
    qint64 RowsRead() const { return FRowsRead; }

private:
    // A row of mode CW or SSB: which, and its multiplier when it scores (-1 when it gives none).
    struct TMark {
        qint8 Mode = 0;  // 0 CW, 1 SSB
        qint8 Number = -1;
    };
    struct TCounts {
        std::array<std::array<int, 100>, 2> Worked{};  // scoring rows per mode and multiplier
        std::array<int, 2> Rows{};                     // rows per mode
        TRowMap<TMark> Marks;
        // The row's mark replaced by one from its values.
        void Put(qint64 RowId, const QString &Mode, const QString &Exchange, bool Scores);
        void Remove(qint64 RowId);
        void Count(const TMark &Mark, int Sign);
    };

    void Open(const QString &Path);
    void ReadAll();
    void ReadChanges(const std::vector<qint64> &Ids);

    QString FPath;
    std::unique_ptr<TDatabase> FDatabase;
    std::unique_ptr<TChangeLogReader> FChanges;
    std::unique_ptr<TQuery> FRowById;
    TCounts FCounts;
    qint64 FRowsRead = 0;
};
