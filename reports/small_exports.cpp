#include "reports/small_exports.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "platform/database.h"
#include "platform/text_file.h"
#include "reports/text_output.h"
#include "reports/contest_columns.h"
#include <QFileInfo>
#include <QLocale>

namespace {

QString ShortDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

// "dd/mm/yy" and "hh:mm" of the stored "yyyy-MM-dd" and "HH:mm".
QString SummitDate(const QString &stored)
{
    return stored.mid(8, 2) + QLatin1Char('/') + stored.mid(5, 2) + QLatin1Char('/') + stored.mid(2, 2);
}

QStringList SummitLines(TQuery &query, const QString &ownCall)
{
    QStringList lines;
    while (query.Next()) {
        QStringList fields = {ownCall, SummitDate(query.Text(0)), query.Text(1), query.Text(2), query.Text(3),
                              query.Text(4), query.Text(5), query.Text(6)};
        for (QString &field : fields)
            field = CsvField(field);
        lines << fields.join(QLatin1Char(','));
    }
    return lines;
}

}

QStringList NotesLines(TCustomLog &Log, const TContestHeader &Header, const QString &Band)
{
    const QString station = Header.Call + QStringLiteral(" from ") + Header.WWL_sent + QStringLiteral(" at ") + Band;
    QStringList lines = {
        QStringLiteral("Notes for: ") + station,
        QStringLiteral("Contest ") + Header.ContestName + QStringLiteral(" on ") + ShortDate(Header.DateStart)
            + QLatin1Char('/') + ShortDate(Header.DateEnd),
        QString(QStringLiteral("Contest report: ").size() + station.size(), QLatin1Char('=')),
        QString(),
        QString(),
    };
    auto query = Log.NewQuery(QStringLiteral("SELECT Time, Call, Remarks FROM %1 WHERE Band=:Band AND"
                                             " IFNULL(Remarks,'')<>'' ORDER BY Sent_QSO_number, Date, Time, Call")
                                  .arg(ContestTableName));
    query->BindText(QStringLiteral("Band"), Band);
    // The long time format without its time zone: the contest clock has none to show.
    const QString timeFormat = QLocale().timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    while (query->Next())
        lines << QLocale().toString(query->Time(0), timeFormat) + QStringLiteral(" - ") + query->Text(1)
                + QStringLiteral(" : ") + query->Text(2);
    return lines;
}

bool ExportNotes(const QString &FileName, TCustomLog &Log, const TContestHeader &Header, const QString &Band,
                 const TMessageFunction &Message)
{
    return WriteExportOf(FileName, [&] { return NotesLines(Log, Header, Band); }, Message);
}

QStringList LastQsosLines(TQuery &Query, const QString &OwnCall, const QString &OwnWWL)
{
    const TContestColumns &c = TContestColumns::Get();
    QStringList contacts;
    Query.Reset();
    while (Query.Next())
        contacts << Query.Text(c.Time) + QLatin1Char(' ') + Query.Text(c.Call) + QLatin1Char(' ') + Query.Text(c.Mode)
                + QLatin1Char(' ') + Query.Text(c.Sent_RST) + QLatin1Char('/') + Query.Text(c.Received_RST)
                + QLatin1Char(' ') + Query.Text(c.Received_WWL) + QLatin1Char(' ') + Query.Text(c.QSO_distance)
                + QStringLiteral(" km");
    // From the contact at position count - 20: the last 21.
    return QStringList{OwnCall + QStringLiteral(", ") + OwnWWL} + contacts.mid(qMax<qsizetype>(0, contacts.size() - 21));
}

bool WriteLastQsosText(const QString &FileName, TQuery &Query, const QString &OwnCall, const QString &OwnWWL,
                       const TMessageFunction &Message)
{
    return WriteExportOf(FileName, [&] { return LastQsosLines(Query, OwnCall, OwnWWL); }, Message);
}

QString CsvField(const QString &Value)
{
    if (!Value.contains(QLatin1Char(',')) && !Value.contains(QLatin1Char('"')) && !Value.contains(QLatin1Char('\n'))
        && !Value.contains(QLatin1Char('\r')))
        return Value;
    return QLatin1Char('"') + QString(Value).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QStringList SummitActivatorLines(TCustomLog &Log, const QString &OwnCall, const QString &OwnSummit)
{
    auto query = Log.NewQuery(QStringLiteral("SELECT Date, Time, :Summit AS MySOTA, Band, Mode, Call, Remarks FROM %1"
                                             " ORDER BY Date, Time, Sent_QSO_number")
                                  .arg(ContestTableName));
    query->BindText(QStringLiteral("Summit"), OwnSummit);
    return SummitLines(*query, OwnCall);
}

QStringList SummitChaserLines(TCustomLog &Log, const QString &OwnCall)
{
    auto query = Log.NewQuery(QStringLiteral("SELECT Date, Time, Received_Exchange AS SOTA, Band, Mode, Call, Remarks"
                                             " FROM %1 WHERE Received_Exchange<>'' ORDER BY Date, Time, Sent_QSO_number")
                                  .arg(ContestTableName));
    return SummitLines(*query, OwnCall);
}

bool ExportSummitCSV(const QString &FileName, const QStringList &Lines, const TMessageFunction &Message)
{
    return WriteExportLines(FileName, Lines, Message);
}

TImportResult ImportFromTropolog(const QString &TableFileName, TDatabase &Database, const TMessageFunction &Message)
{
    if (TableFileName.isEmpty())
        return TImportResult::NoFile;
    // ATTACH would create a missing file.
    if (!QFileInfo(TableFileName).isFile()) {
        Message(QStringLiteral("Error: file %1 not found").arg(TableFileName), mtError, mbOK);
        return TImportResult::Failed;
    }
    const QStringList columns = ContestTableColumns();
    const QString list = columns.join(QStringLiteral(", "));
    bool attached = false;
    bool imported = false;
    try {
        TQuery attach(Database, QStringLiteral("ATTACH DATABASE :Path AS Other"));
        attach.BindText(QStringLiteral("Path"), TableFileName);
        attach.Exec();
        attached = true;

        // The other table must have every column of this program's table.
        QStringList present;
        TQuery info(Database, QStringLiteral("PRAGMA Other.table_info(%1)").arg(ContestTableName));
        while (info.Next())
            present << info.Text(QStringLiteral("name")).toLower();
        for (const QString &column : columns)
            if (!present.contains(column.toLower()))
                throw EImportError(QStringLiteral("Error: file %1 holds no contest table of this program (no column %2)")
                                       .arg(QFileInfo(TableFileName).fileName(), column));

        TTransaction transaction(Database);
        TQuery taken(Database, QStringLiteral("SELECT o.Band, o.Sent_QSO_number, o.Call FROM Other.%1 o JOIN main.%1 m"
                                              " ON m.Band=o.Band AND m.Sent_QSO_number=o.Sent_QSO_number"
                                              " ORDER BY o.Date, o.Time, o.Sent_QSO_number LIMIT 1")
                                   .arg(ContestTableName));
        if (taken.Next())
            throw EImportError(QStringLiteral("Error: file %1: the number %2 on %3 is already taken, contact '%4'")
                                   .arg(QFileInfo(TableFileName).fileName(), taken.Text(1), taken.Text(0),
                                        taken.Text(2)));
        TQuery copy(Database, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM Other.%1").arg(ContestTableName, list));
        copy.Exec();
        transaction.Commit();
        imported = true;
    } catch (const EImportError &error) {
        Message(error.Message(), mtError, mbOK);
    } catch (const EDatabaseError &error) {
        Message(error.Message(), mtError, mbOK);
    }
    if (attached) {
        try {
            Database.Exec(QStringLiteral("DETACH DATABASE Other"));
        } catch (const EDatabaseError &) {
        }
    }
    return imported ? TImportResult::Imported : TImportResult::Failed;
}
