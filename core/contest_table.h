// The contest table: one SQLite file per contest, "<contest>.dat" beside the contest file, holding
// one table of contacts and its indexes.
//
// Conventions every query relies on:
// - a contact is identified by Band and Sent_QSO_number; updates also match Call;
// - a valid contact has QSO_points > 0; a contact at 0 points without "D" is unclaimed;
// - flags are "D" and "N"; an unset flag is stored as NULL (so is every empty text), so
//   COUNT(flag) counts the set flags and an unset flag is tested with IFNULL(flag,'')='';
// - Date is stored as "yyyy-MM-dd", Time as "HH:mm";
// - a negative points, distance or bearing value and an empty received number are stored as NULL.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TDatabase;
class TQuery;

// The table's name inside every contest file.
inline const QString ContestTableName = QStringLiteral("Tekmovanje");

// The 25 columns in table order.
QStringList ContestTableColumns();

// Creates the contest file with the table and its indexes. A file that already holds the table
// is left as it is; any other failure throws EDatabaseError.
void CreateLogTable(const QString &FileName);

// Opens an existing contest file and checks that it holds the contest table. Throws
// EDatabaseError when the file is missing, is not a database or lacks the table.
std::unique_ptr<TDatabase> OpenLogTable(const QString &FileName);

// True when the open database holds the contest table.
bool HasLogTable(TDatabase &Database);

// The change log of the contest table: the table ChangeLogName (RowId, Change), kept by triggers
// in the file, so that every station's insert, update and delete gives the row it touched the
// next change number; a row that INSERT OR REPLACE or UPDATE OR REPLACE deletes (without the
// delete trigger) is logged before it goes. Each change number also gets a random tag in
// ChangeTagsName (the last 4,096 of them, and the log's own at number 0), so that a reader can
// tell the history it read from another one: a restored backup or a file copied over numbers
// its changes again, but never with the same tags. A reader finds what changed since it last
// looked without reading the contest table. New contest files have it; AddChangeLog gives it to
// an older one.
inline const QString ChangeLogName = ContestTableName + QStringLiteral("Changes");
inline const QString ChangeTagsName = ContestTableName + QStringLiteral("ChangeTags");
// True when the file has the whole log: both tables and all five triggers.
bool HasChangeLog(TDatabase &Database);
// Adds the change log, or brings an older one up to date, in one transaction; a file that has
// it is left alone. Throws EDatabaseError (another station holds the lock, a read-only file)
// changing nothing.
void AddChangeLog(TDatabase &Database);

// The table's stamp: when neither figure moved, nothing was written since.
struct TTableStamp {
    qint64 DataVersion = -1;   // moves when another connection commits
    qint64 TotalChanges = -1;  // this connection's own writes
    bool operator==(const TTableStamp &) const = default;
};

// The stamp read once, without a prepared statement.
TTableStamp ReadTableStamp(TDatabase &Database);

// Where a reader stands in the table's history.
struct TLogPosition {
    TTableStamp Stamp;
    qint64 Schema = -1;     // the file's schema version: triggers dropped or added move it
    qint64 Change = -1;     // the last change read; -1 without a change log
    qint64 Tag = 0;         // that change's tag
    bool Tainted = false;   // read inside a transaction, which may still roll back
};

// What a cache must read to stand where the table stands now (TChangeLogReader::Look).
struct TTableChanges {
    bool Unchanged = false;     // nothing was written since the last Take: nothing to read
    bool All = false;           // read every row again
    std::vector<qint64> Rows;   // else: the rows written since (gone ones included)
    TTableStamp Before;         // the stamp of the last Take (DataVersion -1 before the first)
    TLogPosition Position;      // where the reader stands once the caller took these
};

// The one follower of the change log that every cache of the contest table (band figures,
// multiplier window, log grid, partial-call search) keeps: it alone decides what was written
// since the cache last read and when the cache must read everything again. Look() tells; the
// cache reads and applies it and then calls Take(), so a failure in between leaves the reader
// where it was and the next look tells the same again. Everything is read again when the cache
// never read, the file has no change log (or lost its triggers: the schema moved), a read was
// made inside a transaction that has ended since, the history is another (the change last read
// is gone or has another tag: a restored backup, a file copied over, a rolled back write), or
// more rows changed than Limit.
class TChangeLogReader {
public:
    // Throws EDatabaseError when the statements cannot be prepared.
    explicit TChangeLogReader(TDatabase &Database);
    ~TChangeLogReader();
    TChangeLogReader(const TChangeLogReader &) = delete;
    TChangeLogReader &operator=(const TChangeLogReader &) = delete;

    // What changed since the last Take; Limit: more changed rows than this read everything
    // (none: no limit). Throws EDatabaseError, the reader staying where it was.
    TTableChanges Look(qint64 Limit = -1);
    // The caller read and applied what Look gave.
    void Take(const TTableChanges &Changes);
    // The next look reads everything (what the caller holds cannot be trusted).
    void Forget() { FTaken = false; }

    TTableStamp Stamp();
    // Whether the file had the whole change log at the last look (or when made).
    bool HasLog() const { return FHasLog; }
    // The rows inserted, updated or deleted after change Since, in change order, at most Limit
    // of them (none: all); Last becomes the last change read, or stays when there is none.
    // Empty without a change log.
    std::vector<qint64> ChangedSince(qint64 Since, qint64 &Last, qint64 Limit = -1);
    // The change log's last number: 0 for an empty log or a file without one.
    qint64 LastChange();

private:
    void Prepare();
    qint64 Schema();
    // The tag of a change number; nullopt when it has none.
    std::optional<qint64> TagOf(qint64 Change);

    TDatabase &FDatabase;
    std::unique_ptr<TQuery> FDataVersion;
    std::unique_ptr<TQuery> FSchema;
    std::unique_ptr<TQuery> FChanged;
    std::unique_ptr<TQuery> FLast;
    std::unique_ptr<TQuery> FTag;
    bool FHasLog = false;
    qint64 FPreparedSchema = -1;
    bool FTaken = false;
    TLogPosition FPosition;
};
