#include "core/contact_writer.h"
#include "core/common.h"
#include "core/contact_checks.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "platform/database.h"
#include "platform/date_text.h"
#include "platform/errors.h"
#include <QHash>
#include <QSet>
#include <sqlite3.h>

namespace {

void BindOptional(TQuery &query, const QString &name, const std::optional<int> &value)
{
    if (value)
        query.BindInt(name, *value);
    else
        query.BindNull(name);
}

// A figure below 0 (no distance, no bearing) is stored as no value.
void BindFigure(TQuery &query, const QString &name, const std::optional<int> &value)
{
    BindOptional(query, name, value && *value >= 0 ? value : std::nullopt);
}

// Every column of the contest table, each bound by its own name.
QString InsertStatement()
{
    const QStringList columns = ContestTableColumns();
    QStringList values;
    for (const QString &column : columns)
        values << QLatin1Char(':') + column;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(ContestTableName, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

}

TQSORecord QSORecordOf(const TContactRow &Row)
{
    return MakeQSORecord(DateToDMY(Row.Date), TimeToHM(Row.Time), Row.Band, Row.Freq, Row.Call, Row.SentRST,
                         Row.SentNumber.value_or(0), Row.Mode, Row.ReceivedRST,
                         Row.ReceivedNumber ? QString::number(*Row.ReceivedNumber) : QString(), Row.ReceivedWWL,
                         Row.ReceivedExchange, Row.Remarks, Row.Operator);
}

std::optional<size_t> NumberContacts(TDatabase &Database, size_t Count,
                                     const std::function<TContactRow &(size_t)> &Row)
{
    struct TBandNumbers {
        QSet<int> Stored;
        int Highest = 0;
    };
    QHash<QString, TBandNumbers> bands;
    TQuery stored(Database, QStringLiteral("SELECT Sent_QSO_number FROM %1 WHERE Band=:Band AND Sent_QSO_number IS NOT NULL")
                                .arg(ContestTableName));
    auto numbersOf = [&](const QString &band) -> TBandNumbers & {
        auto it = bands.find(band);
        if (it == bands.end()) {
            it = bands.insert(band, TBandNumbers{});
            stored.BindText(QStringLiteral("Band"), band);
            while (stored.Next()) {
                const int number = stored.Int(0);
                it->Stored.insert(number);
                it->Highest = qMax(it->Highest, number);
            }
        }
        return *it;
    };
    // The numbers the rows bring first, so that a row numbered here takes none of them.
    QHash<QString, int> highestGiven;
    for (size_t i = 0; i < Count; ++i) {
        const TContactRow &row = Row(i);
        if (!row.SentNumber)
            continue;
        if (numbersOf(row.Band).Stored.contains(*row.SentNumber))
            return i;
        int &highest = highestGiven[row.Band];
        highest = qMax(highest, *row.SentNumber);
    }
    for (auto it = highestGiven.cbegin(); it != highestGiven.cend(); ++it) {
        TBandNumbers &numbers = numbersOf(it.key());
        numbers.Highest = qMax(numbers.Highest, it.value());
    }
    // A number past the column cannot be stored: refuse before any row is numbered.
    QHash<QString, int> needed;
    for (size_t i = 0; i < Count; ++i) {
        const TContactRow &row = Row(i);
        if (!row.SentNumber && numbersOf(row.Band).Highest + ++needed[row.Band] > MaxNumber)
            return i;
    }
    for (size_t i = 0; i < Count; ++i) {
        TContactRow &row = Row(i);
        if (!row.SentNumber)
            row.SentNumber = ++numbersOf(row.Band).Highest;
    }
    return std::nullopt;
}

TContactWriter::TContactWriter(TCustomLog &Log) : FLog(Log)
{
    if (!Log.Database())
        throw EDatabaseError(QStringLiteral("No contest table is open."), SQLITE_MISUSE);
    FInsert = std::make_unique<TQuery>(*Log.Database(), InsertStatement());
}

TContactWriter::~TContactWriter() = default;

qint64 TContactWriter::Write(const TContactRow &Row, const TContactFigures &Figures)
{
    TQuery &insert = *FInsert;
    insert.BindDate(QStringLiteral("Date"), Row.Date);
    insert.BindTime(QStringLiteral("Time"), Row.Time);
    insert.BindText(QStringLiteral("Band"), Row.Band);
    // A frequency off the contact's band is none of its own: the contact is stored without one.
    insert.BindText(QStringLiteral("Freq"), FreqOnBand(Row.Freq, Row.Band));
    BindOptional(insert, QStringLiteral("Sent_QSO_number"), Row.SentNumber);
    insert.BindText(QStringLiteral("Call"), Row.Call);
    // The key of the duplicate tests is always the call's own.
    insert.BindText(QStringLiteral("BaseCall"), BaseCall(Row.Call));
    insert.BindText(QStringLiteral("Mode"), Row.Mode);
    insert.BindText(QStringLiteral("Sent_RST"), Row.SentRST);
    insert.BindText(QStringLiteral("Received_RST"), Row.ReceivedRST);
    BindOptional(insert, QStringLiteral("Received_QSO_number"), Row.ReceivedNumber);
    insert.BindText(QStringLiteral("Received_Exchange"), Row.ReceivedExchange);
    insert.BindText(QStringLiteral("Received_WWL"), Row.ReceivedWWL);
    BindFigure(insert, QStringLiteral("QSO_points"), Figures.Points);
    BindFigure(insert, QStringLiteral("QSO_distance"), Figures.Distance);
    BindFigure(insert, QStringLiteral("QSO_azimuth"), Figures.Azimuth);
    insert.BindText(QStringLiteral("New_Exchange"), Figures.NewExchange);
    insert.BindText(QStringLiteral("New_WWL"), Figures.NewWWL);
    insert.BindText(QStringLiteral("New_DXCC"), Figures.NewDXCC);
    insert.BindText(QStringLiteral("Duplicate_QSO"), Figures.Duplicate);
    insert.BindText(QStringLiteral("Remarks"), Row.Remarks);
    insert.BindText(QStringLiteral("Sent_QSL"), Row.SentQSL);
    insert.BindText(QStringLiteral("Received_QSL"), Row.ReceivedQSL);
    insert.BindText(QStringLiteral("Operator"), Row.Operator);
    insert.BindText(QStringLiteral("Last_updated"), Row.LastUpdated);
    insert.Exec();
    return FLog.Database()->LastInsertRowId();
}

qint64 TContactWriter::Add(const TContactRow &Row, bool Claimed)
{
    const TQSORecord record = QSORecordOf(Row);
    // As if no earlier contact had its keys: no table query per contact. Finish puts the
    // duplicates and the marks right in one pass over each band.
    TContactFigures figures = FLog.ScoreContact(record, Claimed, TEarlierContacts{});
    // The rescoring leaves this mark as the entry line gives it.
    if (FLog.IsNewDXCC(record))
        figures.NewDXCC = QStringLiteral("N");
    // A claimed contact at 0 points is left to the rescoring with "D": a duplicate keeps it,
    // any other gets its points (0 when it has none) without it.
    if (Claimed && figures.Points.value_or(0) <= 0)
        figures.Duplicate = QStringLiteral("D");
    const qint64 rowId = Write(Row, figures);
    FAdded.insert(rowId);
    if (!FBands.contains(Row.Band))
        FBands << Row.Band;
    return rowId;
}

void TContactWriter::Finish()
{
    for (const QString &band : std::as_const(FBands))
        FLog.RescoreBand(band, FAdded);
    FAdded.clear();
    FBands.clear();
}
