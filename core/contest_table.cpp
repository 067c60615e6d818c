#include "core/contest_table.h"
#include "platform/database.h"
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// %1 is the table name. The widths in the comments are those the entry line keeps to; SQLite
// stores every text whole.
const char *const CreateStatements[] = {
    "CREATE TABLE %1 ("
    " Date TEXT,"                    // yyyy-MM-dd
    " Time TEXT,"                    // HH:mm
    " Band TEXT,"                    // 7, "144 MHz"
    " Freq TEXT,"                    // 12, kHz "144.300,00"; longer from 10 GHz up
    " Sent_QSO_number INTEGER,"
    " Call TEXT,"                    // 14
    " BaseCall TEXT,"                // 14, key of the duplicate tests
    " Mode TEXT,"                    // 6
    " Sent_RST TEXT,"                // 3
    " Received_RST TEXT,"            // 3
    " Received_QSO_number INTEGER,"
    " Received_Exchange TEXT,"       // 10
    " Received_WWL TEXT,"            // 6
    " QSO_points INTEGER,"
    " QSO_distance INTEGER,"
    " QSO_azimuth INTEGER,"
    " New_Exchange TEXT,"            // "N"
    " New_WWL TEXT,"                 // "N"
    " New_DXCC TEXT,"                // "N"
    " Duplicate_QSO TEXT,"           // "D"
    " Remarks TEXT,"                 // 40
    " Sent_QSL TEXT,"                // reserved
    " Received_QSL TEXT,"            // reserved
    " Operator TEXT,"                // 14
    " Last_updated TEXT,"            // reserved
    " PRIMARY KEY (Date, Time, Band, Sent_QSO_number, Call))",
    "CREATE INDEX ByCall ON %1 (Call, Date, Time, Sent_QSO_number)",
    "CREATE INDEX ByBand ON %1 (Band, Sent_QSO_number, Date, Time)",
    "CREATE INDEX ByWWL ON %1 (Received_WWL, Call, Date, Time, Sent_QSO_number)",
    "CREATE INDEX ByBaseCall ON %1 (BaseCall, Date, Time, Sent_QSO_number)",
    // The band totals, score lines and band scores read only valid contacts; these two cover
    // them, so each is answered from a short index range without touching the rows.
    "CREATE INDEX ByBandDistance ON %1 (Band, QSO_distance, QSO_points, New_WWL) WHERE QSO_points>0",
    "CREATE INDEX ByBandMode ON %1 (Band, Mode, Received_Exchange, Sent_QSO_number, QSO_points) WHERE QSO_points>0",
};

// %1 is the table name, %2 the change log's.
const char *const ChangeLogStatements[] = {
    "CREATE TABLE IF NOT EXISTS %2 (RowId INTEGER PRIMARY KEY, Change INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS %2ByChange ON %2 (Change)",
    "CREATE TRIGGER IF NOT EXISTS %1Inserted AFTER INSERT ON %1 BEGIN"
    " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT new.rowid, IFNULL(MAX(Change), 0) + 1 FROM %2; END",
    "CREATE TRIGGER IF NOT EXISTS %1Updated AFTER UPDATE ON %1 BEGIN"
    " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT old.rowid, IFNULL(MAX(Change), 0) + 1 FROM %2;"
    " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT new.rowid, IFNULL(MAX(Change), 0) + 1 FROM %2; END",
    "CREATE TRIGGER IF NOT EXISTS %1Deleted AFTER DELETE ON %1 BEGIN"
    " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT old.rowid, IFNULL(MAX(Change), 0) + 1 FROM %2; END",
};

void CreateChangeLog(TDatabase &Database)
{
    for (const char *statement : ChangeLogStatements)
        Database.Exec(QString::fromLatin1(statement)
                          .replace(QLatin1String("%2"), ChangeLogName)
                          .replace(QLatin1String("%1"), ContestTableName));
}

}

QStringList ContestTableColumns()
{
    return {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Band"), QStringLiteral("Freq"),
            QStringLiteral("Sent_QSO_number"), QStringLiteral("Call"), QStringLiteral("BaseCall"),
            QStringLiteral("Mode"), QStringLiteral("Sent_RST"), QStringLiteral("Received_RST"),
            QStringLiteral("Received_QSO_number"), QStringLiteral("Received_Exchange"),
            QStringLiteral("Received_WWL"), QStringLiteral("QSO_points"), QStringLiteral("QSO_distance"),
            QStringLiteral("QSO_azimuth"), QStringLiteral("New_Exchange"), QStringLiteral("New_WWL"),
            QStringLiteral("New_DXCC"), QStringLiteral("Duplicate_QSO"), QStringLiteral("Remarks"),
            QStringLiteral("Sent_QSL"), QStringLiteral("Received_QSL"), QStringLiteral("Operator"),
            QStringLiteral("Last_updated")};
}

bool HasLogTable(TDatabase &Database)
{
    TQuery query(Database, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=:Name"));
    query.BindText(QStringLiteral("Name"), ContestTableName);
    return query.Next() && query.Int(0) > 0;
}

void CreateLogTable(const QString &FileName)
{
    TDatabase database;
    database.Open(FileName, true);
    TTransaction transaction(database);
    if (HasLogTable(database))
        return;
    for (const char *statement : CreateStatements)
        database.Exec(QString::fromLatin1(statement).arg(ContestTableName));
    CreateChangeLog(database);
    transaction.Commit();
}

std::unique_ptr<TDatabase> OpenLogTable(const QString &FileName)
{
    auto database = std::make_unique<TDatabase>();
    database->Open(FileName, false);
    if (!HasLogTable(*database))
        throw EDatabaseError(QStringLiteral("%1 holds no contest table").arg(QFileInfo(FileName).fileName()),
                             SQLITE_ERROR);
    return database;
}

bool HasChangeLog(TDatabase &Database)
{
    // The log is whole only with its three triggers.
    TQuery query(Database, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE (type='table' AND name=:Log)"
                                          " OR (type='trigger' AND tbl_name=:Table AND name IN (:Inserted, :Updated, :Deleted))"));
    query.BindText(QStringLiteral("Log"), ChangeLogName);
    query.BindText(QStringLiteral("Table"), ContestTableName);
    query.BindText(QStringLiteral("Inserted"), ContestTableName + QStringLiteral("Inserted"));
    query.BindText(QStringLiteral("Updated"), ContestTableName + QStringLiteral("Updated"));
    query.BindText(QStringLiteral("Deleted"), ContestTableName + QStringLiteral("Deleted"));
    return query.Next() && query.Int(0) == 4;
}

void AddChangeLog(TDatabase &Database)
{
    TTransaction transaction(Database);
    if (HasChangeLog(Database))
        return;
    CreateChangeLog(Database);
    transaction.Commit();
}

TTableStamp ReadTableStamp(TDatabase &Database)
{
    TQuery version(Database, QStringLiteral("PRAGMA data_version"));
    TTableStamp stamp;
    stamp.DataVersion = version.Next() ? version.Int64(0) : -1;
    stamp.TotalChanges = sqlite3_total_changes64(Database.Handle());
    return stamp;
}

TChangeLogReader::TChangeLogReader(TDatabase &Database)
    : FDatabase(Database), FDataVersion(std::make_unique<TQuery>(Database, QStringLiteral("PRAGMA data_version")))
{
    if (HasChangeLog(Database)) {
        FChanged = std::make_unique<TQuery>(
            Database, QStringLiteral("SELECT RowId, Change FROM %1 WHERE Change>:Change ORDER BY Change LIMIT :Limit")
                          .arg(ChangeLogName));
        FLast = std::make_unique<TQuery>(Database, QStringLiteral("SELECT IFNULL(MAX(Change), 0) FROM %1").arg(ChangeLogName));
    }
}

TChangeLogReader::~TChangeLogReader() = default;

TTableStamp TChangeLogReader::Stamp()
{
    TTableStamp stamp;
    {
        TResetAfter reset(*FDataVersion);
        stamp.DataVersion = FDataVersion->Next() ? FDataVersion->Int64(0) : -1;
    }
    stamp.TotalChanges = sqlite3_total_changes64(FDatabase.Handle());
    return stamp;
}

std::vector<qint64> TChangeLogReader::ChangedSince(qint64 Since, qint64 &Last, qint64 Limit)
{
    std::vector<qint64> ids;
    if (!FChanged)
        return ids;
    FChanged->BindInt64(QStringLiteral("Change"), Since);
    FChanged->BindInt64(QStringLiteral("Limit"), Limit);
    TResetAfter reset(*FChanged);
    qint64 last = Last;
    while (FChanged->Next()) {
        ids.push_back(FChanged->Int64(0));
        last = FChanged->Int64(1);
    }
    Last = last;
    return ids;
}

qint64 TChangeLogReader::LastChange()
{
    if (!FLast)
        return 0;
    TResetAfter reset(*FLast);
    return FLast->Next() ? FLast->Int64(0) : 0;
}
