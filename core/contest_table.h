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
// next change number. A reader finds what changed since it last looked without reading the
// contest table. New contest files have it; AddChangeLog gives it to an older one.
inline const QString ChangeLogName = ContestTableName + QStringLiteral("Changes");
bool HasChangeLog(TDatabase &Database);
// Adds the change log in one transaction; a file that has it is left alone. Throws
// EDatabaseError (another station holds the lock, a read-only file) changing nothing.
void AddChangeLog(TDatabase &Database);

// Reads what every station wrote to the contest table since a reader last looked: the table's
// stamp and the change log. Its statements are prepared once; a file without a change log
// answers by the stamp alone (HasLog false).
struct TTableStamp {
    qint64 DataVersion = -1;   // moves when another connection commits
    qint64 TotalChanges = -1;  // this connection's own writes
    bool operator==(const TTableStamp &) const = default;
};

// The stamp read once, without a prepared statement.
TTableStamp ReadTableStamp(TDatabase &Database);

class TChangeLogReader {
public:
    // Throws EDatabaseError when the statements cannot be prepared.
    explicit TChangeLogReader(TDatabase &Database);
    ~TChangeLogReader();
    TChangeLogReader(const TChangeLogReader &) = delete;
    TChangeLogReader &operator=(const TChangeLogReader &) = delete;

    TTableStamp Stamp();
    bool HasLog() const { return FChanged != nullptr; }
    // The rows inserted, updated or deleted after change Since, in change order, at most Limit
    // of them (none: all); Last becomes the last change read, or stays when there is none.
    // Empty without a change log.
    std::vector<qint64> ChangedSince(qint64 Since, qint64 &Last, qint64 Limit = -1);
    // The change log's last number: 0 for an empty log or a file without one.
    qint64 LastChange();

private:
    TDatabase &FDatabase;
    std::unique_ptr<TQuery> FDataVersion;
    std::unique_ptr<TQuery> FChanged;
    std::unique_ptr<TQuery> FLast;
};
