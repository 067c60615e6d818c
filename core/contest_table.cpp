#include "core/contest_table.h"
#include "platform/database.h"
#include <QFileInfo>
#include <sqlite3.h>
#include <iterator>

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

// A row logged with the next change number, and that number's tag. %1 is the table, %2 the change
// log, %3 its tags; the tags of all but the last 4,096 changes (and the log's own, at 0) go.
#define LOG_CHANGE(ROW) \
    " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT " ROW ", IFNULL(MAX(Change), 0) + 1 FROM %2;"
#define TAG_CHANGE \
    " INSERT OR REPLACE INTO %3 (Change, Tag) SELECT MAX(Change), random() FROM %2;" \
    " DELETE FROM %3 WHERE Change>0 AND Change<=(SELECT MAX(Change) FROM %2)-4096;"
// The row whose key the written row takes; OR REPLACE deletes it without the delete trigger.
#define SAME_KEY \
    " FROM %1 WHERE Date=new.Date AND Time=new.Time AND Band=new.Band" \
    " AND Sent_QSO_number=new.Sent_QSO_number AND Call=new.Call"

const char *const ChangeLogTriggers[] = {"Inserted", "Updated", "Deleted", "InsertReplaces", "UpdateReplaces"};

const char *const ChangeLogStatements[] = {
    "CREATE TABLE IF NOT EXISTS %2 (RowId INTEGER PRIMARY KEY, Change INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS %2ByChange ON %2 (Change)",
    "CREATE TABLE IF NOT EXISTS %3 (Change INTEGER PRIMARY KEY, Tag INTEGER NOT NULL)",
    "CREATE TRIGGER %1Inserted AFTER INSERT ON %1 BEGIN" LOG_CHANGE("new.rowid") TAG_CHANGE " END",
    "CREATE TRIGGER %1Updated AFTER UPDATE ON %1 BEGIN" LOG_CHANGE("old.rowid") LOG_CHANGE("new.rowid") TAG_CHANGE " END",
    "CREATE TRIGGER %1Deleted AFTER DELETE ON %1 BEGIN" LOG_CHANGE("old.rowid") TAG_CHANGE " END",
    "CREATE TRIGGER %1InsertReplaces BEFORE INSERT ON %1 WHEN EXISTS (SELECT 1" SAME_KEY ") BEGIN"
    " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT rowid, (SELECT IFNULL(MAX(Change), 0) + 1 FROM %2)" SAME_KEY ";"
    TAG_CHANGE " END",
    "CREATE TRIGGER %1UpdateReplaces BEFORE UPDATE OF Date, Time, Band, Sent_QSO_number, Call ON %1"
    " WHEN EXISTS (SELECT 1" SAME_KEY " AND rowid<>old.rowid) BEGIN"
    " INSERT OR REPLACE INTO %2 (RowId, Change) SELECT rowid, (SELECT IFNULL(MAX(Change), 0) + 1 FROM %2)" SAME_KEY
    " AND rowid<>old.rowid;" TAG_CHANGE " END",
    // The log's own tag, and one for the change it stands at (a log made by an older version).
    "INSERT OR REPLACE INTO %3 (Change, Tag) VALUES (0, random())",
    "INSERT OR REPLACE INTO %3 (Change, Tag) SELECT Change, random() FROM %2 ORDER BY Change DESC LIMIT 1",
};

#undef LOG_CHANGE
#undef TAG_CHANGE
#undef SAME_KEY

QString ChangeLogSql(const char *Statement)
{
    return QString::fromLatin1(Statement)
        .replace(QLatin1String("%2"), ChangeLogName)
        .replace(QLatin1String("%3"), ChangeTagsName)
        .replace(QLatin1String("%1"), ContestTableName);
}

// Creates the log or brings an older one up to date: its triggers are made again.
void CreateChangeLog(TDatabase &Database)
{
    for (const char *trigger : ChangeLogTriggers)
        Database.Exec(QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(ContestTableName, QLatin1String(trigger)));
    for (const char *statement : ChangeLogStatements)
        Database.Exec(ChangeLogSql(statement));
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
    // The log is whole only with its two tables and five triggers.
    QStringList triggers;
    for (const char *trigger : ChangeLogTriggers)
        triggers << QStringLiteral("'%1%2'").arg(ContestTableName, QLatin1String(trigger));
    TQuery query(Database, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE (type='table' AND name IN (:Log, :Tags))"
                                          " OR (type='trigger' AND tbl_name=:Table AND name IN (%1))")
                               .arg(triggers.join(QLatin1Char(','))));
    query.BindText(QStringLiteral("Log"), ChangeLogName);
    query.BindText(QStringLiteral("Tags"), ChangeTagsName);
    query.BindText(QStringLiteral("Table"), ContestTableName);
    return query.Next() && query.Int(0) == 2 + int(std::size(ChangeLogTriggers));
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
    : FDatabase(Database),
      FDataVersion(std::make_unique<TQuery>(Database, QStringLiteral("PRAGMA data_version"))),
      FSchema(std::make_unique<TQuery>(Database, QStringLiteral("PRAGMA schema_version")))
{
    Prepare();
}

TChangeLogReader::~TChangeLogReader() = default;

qint64 TChangeLogReader::Schema()
{
    TResetAfter reset(*FSchema);
    return FSchema->Next() ? FSchema->Int64(0) : -1;
}

void TChangeLogReader::Prepare()
{
    FChanged.reset();
    FLast.reset();
    FTag.reset();
    // The schema first: a change after it is seen by the next look.
    FPreparedSchema = Schema();
    FHasLog = HasChangeLog(FDatabase);
    if (!FHasLog)
        return;
    FChanged = std::make_unique<TQuery>(
        FDatabase, ChangeLogSql("SELECT l.RowId, l.Change, t.Tag FROM %2 l LEFT JOIN %3 t ON t.Change=l.Change"
                                " WHERE l.Change>:Change ORDER BY l.Change LIMIT :Limit"));
    // The last number and its tag, read at one moment.
    FLast = std::make_unique<TQuery>(
        FDatabase, ChangeLogSql("SELECT Last, (SELECT Tag FROM %3 WHERE Change=Last)"
                                " FROM (SELECT IFNULL(MAX(Change), 0) AS Last FROM %2)"));
    FTag = std::make_unique<TQuery>(FDatabase, ChangeLogSql("SELECT Tag FROM %3 WHERE Change=:Change"));
}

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

std::optional<qint64> TChangeLogReader::TagOf(qint64 Change)
{
    FTag->BindInt64(QStringLiteral("Change"), Change);
    TResetAfter reset(*FTag);
    if (FTag->Next() && !FTag->IsNull(0))
        return FTag->Int64(0);
    return std::nullopt;
}

TTableChanges TChangeLogReader::Look(qint64 Limit)
{
    TTableChanges changes;
    const bool inTransaction = !sqlite3_get_autocommit(FDatabase.Handle());
    TLogPosition &now = changes.Position;
    changes.Before = FTaken ? FPosition.Stamp : TTableStamp{};
    // The stamp before anything else: a write after it moves it, and the next look reads that.
    now.Stamp = Stamp();
    // What was read inside a transaction that has ended since may have been rolled back.
    const bool rolledBack = FPosition.Tainted && !inTransaction;
    if (FTaken && now.Stamp == FPosition.Stamp && !rolledBack) {
        now = FPosition;
        changes.Unchanged = true;
        return changes;
    }
    now.Tainted = inTransaction;
    // Triggers dropped or added: the log is looked at again, and what it says since is not trusted.
    now.Schema = Schema();
    if (now.Schema != FPreparedSchema)
        Prepare();
    changes.All = true;
    if (!FHasLog)
        return changes;
    if (FTaken && FPosition.Change >= 0 && FPosition.Schema == now.Schema && !rolledBack) {
        FChanged->BindInt64(QStringLiteral("Change"), FPosition.Change);
        FChanged->BindInt64(QStringLiteral("Limit"), Limit < 0 ? -1 : Limit + 1);
        TResetAfter reset(*FChanged);
        qint64 last = FPosition.Change;
        std::optional<qint64> tag = FPosition.Tag;
        while (FChanged->Next()) {
            changes.Rows.push_back(FChanged->Int64(0));
            last = FChanged->Int64(1);
            tag = FChanged->IsNull(2) ? std::nullopt : std::optional<qint64>(FChanged->Int64(2));
        }
        // The changes follow the history read before only while its last change still has the
        // tag it had: a restored backup or another file numbers its changes anew.
        const bool sameHistory = TagOf(FPosition.Change) == FPosition.Tag;
        if (sameHistory && tag && (Limit < 0 || qint64(changes.Rows.size()) <= Limit)) {
            changes.All = false;
            now.Change = last;
            now.Tag = *tag;
            return changes;
        }
        changes.Rows.clear();
    }
    // Everything is read again, from where the log stands now.
    TResetAfter reset(*FLast);
    if (FLast->Next()) {
        now.Change = FLast->Int64(0);
        // A change without a tag (none can be vouched for) reads everything again next time.
        now.Tag = FLast->IsNull(1) ? 0 : FLast->Int64(1);
        if (FLast->IsNull(1))
            now.Change = -1;
    }
    return changes;
}

void TChangeLogReader::Take(const TTableChanges &Changes)
{
    FPosition = Changes.Position;
    FTaken = true;
}
