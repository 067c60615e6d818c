/*
 * Reads and matches contest-table rows by TQSOKey. Each SELECT aliases the six key columns to Key_
 * names, which KeyFromRow reads back. QSOKeyCondition uses the same Key_ parameter names that
 * BindQSOKey fills, so a key read here can be bound straight into another query's condition.
 */
#include "core/qso_key.h"
#include "core/contest_table.h"
#include "platform/database.h"

namespace {

// The aliases give KeyFromRow fixed column names, whatever else the surrounding query selects.
const char KeyColumns[] = "rowid AS Key_RowId, Date AS Key_Date, Time AS Key_Time, Band AS Key_Band,"
                          " Sent_QSO_number AS Key_Number, Call AS Key_Call";

TQSOKey KeyFromRow(const TQuery &Row)
{
    TQSOKey key;
    key.RowId = Row.Int64(QStringLiteral("Key_RowId"));
    key.Date = Row.Text(QStringLiteral("Key_Date"));
    key.Time = Row.Text(QStringLiteral("Key_Time"));
    key.Band = Row.Text(QStringLiteral("Key_Band"));
    key.Number = Row.Int(QStringLiteral("Key_Number"));
    key.Call = Row.Text(QStringLiteral("Key_Call"));
    return key;
}

}

QString QSOKeyCondition()
{
    // IS: an empty text is stored as NULL.
    return QStringLiteral("rowid=:Key_RowId AND Date IS :Key_Date AND Time IS :Key_Time AND Band IS :Key_Band"
                          " AND Sent_QSO_number=:Key_Number AND Call IS :Key_Call");
}

void BindQSOKey(TQuery &Query, const TQSOKey &Key)
{
    Query.BindInt64(QStringLiteral("Key_RowId"), Key.RowId);
    Query.BindText(QStringLiteral("Key_Date"), Key.Date);
    Query.BindText(QStringLiteral("Key_Time"), Key.Time);
    Query.BindText(QStringLiteral("Key_Band"), Key.Band);
    Query.BindInt(QStringLiteral("Key_Number"), Key.Number);
    Query.BindText(QStringLiteral("Key_Call"), Key.Call);
}

std::optional<TQSOKey> ReadQSOKey(TDatabase &Database, qint64 RowId)
{
    // The table name is pasted into the text with arg; only the row id is a bound parameter.
    TQuery query(Database,
                 QStringLiteral("SELECT %1 FROM %2 WHERE rowid=:RowId").arg(QLatin1String(KeyColumns), ContestTableName));
    query.BindInt64(QStringLiteral("RowId"), RowId);
    if (!query.Next())
        return std::nullopt;
    return KeyFromRow(query);
}

std::optional<TQSOKey> FindQSOKey(TDatabase &Database, const QString &Band, int Number)
{
    // Two contacts can share a band and number. The ordering takes the earliest by date and time,
    // then by call, so repeated calls give the same row.
    TQuery query(Database, QStringLiteral("SELECT %1 FROM %2 WHERE Band=:Band AND Sent_QSO_number=:Number"
                                          " ORDER BY Date, Time, Call LIMIT 1")
                               .arg(QLatin1String(KeyColumns), ContestTableName));
    query.BindText(QStringLiteral("Band"), Band);
    query.BindInt(QStringLiteral("Number"), Number);
    if (!query.Next())
        return std::nullopt;
    return KeyFromRow(query);
}

std::optional<QString> OtherCallWithNumber(TDatabase &Database, const TQSOKey &Key)
{
    // rowid<> excludes the key's own row. Of the other rows with the same band and number, the
    // earliest one's call is returned.
    TQuery query(Database, QStringLiteral("SELECT Call FROM %1 WHERE Band=:Band AND Sent_QSO_number=:Number"
                                          " AND rowid<>:RowId ORDER BY Date, Time, Call LIMIT 1")
                               .arg(ContestTableName));
    query.BindText(QStringLiteral("Band"), Key.Band);
    query.BindInt(QStringLiteral("Number"), Key.Number);
    query.BindInt64(QStringLiteral("RowId"), Key.RowId);
    if (!query.Next())
        return std::nullopt;
    return query.Text(0);
}
