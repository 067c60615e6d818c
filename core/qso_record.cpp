/*
 * Builds TQSORecord values, either from explicit arguments or from the current row of a
 * contest-table query. For a row, the stored date and time are converted to the entry line's text
 * forms through DateToDMY and TimeToHM.
 */
#include "core/qso_record.h"
#include "platform/database.h"
#include "platform/date_text.h"

// Arguments are positional and most are QString, so swapping two of them still compiles; callers
// must follow the struct's field order.
TQSORecord MakeQSORecord(const QString &Date, const QString &Time, const QString &Band, const QString &Freq,
                         const QString &Call, const QString &Sent_RST, int Sent_QSO_number, const QString &Mode,
                         const QString &Received_RST, const QString &Received_QSO_number,
                         const QString &Received_WWL, const QString &Received_Exchange, const QString &Remarks,
                         const QString &Operator)
{
    TQSORecord record;
    record.Date = Date;
    record.Time = Time;
    record.Band = Band;
    record.Freq = Freq;
    record.Call = Call;
    record.Sent_RST = Sent_RST;
    record.Sent_QSO_number = Sent_QSO_number;
    record.Mode = Mode;
    record.Received_RST = Received_RST;
    record.Received_QSO_number = Received_QSO_number;
    record.Received_WWL = Received_WWL;
    record.Received_Exchange = Received_Exchange;
    record.Remarks = Remarks;
    record.Operator = Operator;
    return record;
}

TQSORecord QSORecordFromRow(const TQuery &Row)
{
    // Each column is read by name, so the query must select all fourteen named columns.
    // Sent_QSO_number is the only one read as an integer.
    return MakeQSORecord(DateToDMY(Row.Date(QStringLiteral("Date"))), TimeToHM(Row.Time(QStringLiteral("Time"))),
                         Row.Text(QStringLiteral("Band")), Row.Text(QStringLiteral("Freq")),
                         Row.Text(QStringLiteral("Call")), Row.Text(QStringLiteral("Sent_RST")),
                         Row.Int(QStringLiteral("Sent_QSO_number")), Row.Text(QStringLiteral("Mode")),
                         Row.Text(QStringLiteral("Received_RST")), Row.Text(QStringLiteral("Received_QSO_number")),
                         Row.Text(QStringLiteral("Received_WWL")), Row.Text(QStringLiteral("Received_Exchange")),
                         Row.Text(QStringLiteral("Remarks")), Row.Text(QStringLiteral("Operator")));
}
