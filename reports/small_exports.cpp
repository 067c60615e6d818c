/*
 * Builds the lines of the small text and CSV exports from the contest table, and imports the rows
 * of another contest file into the open log. Each export reads rows through a query into a
 * QStringList and then hands it, or a lambda producing it, to WriteExportOf or WriteExportLines.
 * The two summit files share SummitLines and CsvField. The import attaches the other file as
 * schema Other, checks its table, counts and validates every row, and reads all rows into memory.
 * Only then does it write them through TContactWriter inside one transaction, and it detaches the
 * file after the try block whenever ATTACH succeeded.
 */
#include "reports/small_exports.h"
#include "core/contact_checks.h"
#include "core/contact_writer.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "platform/database.h"
#include "platform/text_file.h"
#include "reports/text_output.h"
#include "reports/contest_columns.h"
#include "core/bands.h"
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <QLocale>

namespace {

QString ShortDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

// "dd/mm/yy" and "hh:mm" of the stored "yyyy-MM-dd" and "HH:mm".
QString SummitDate(const QString &stored)
{
    // Cuts by position in the stored text: characters 8-9 are the day, 5-6 the month, and 2-3 the
    // last two digits of the year.
    return stored.mid(8, 2) + QLatin1Char('/') + stored.mid(5, 2) + QLatin1Char('/') + stored.mid(2, 2);
}

QStringList SummitLines(TQuery &query, const QString &ownCall)
{
    QStringList lines;
    while (query.Next()) {
        // Column 0 of the query is the stored date and column 1 the time, written as stored.
        // Columns 2 to 6 are summit, band, mode, call and remarks, so both summit queries must
        // select them in that order.
        QStringList fields = {ownCall, SummitDate(query.Text(0)), query.Text(1), query.Text(2), query.Text(3),
                              query.Text(4), query.Text(5), query.Text(6)};
        // Each field is escaped on its own before joining, so a comma inside a remark stays within
        // one quoted field.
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
    // The rule of '=' is as long as "Contest report: " plus the station text. The two empty lines
    // separate the header from the contact lines.
    QStringList lines = {
        QStringLiteral("Notes for: ") + station,
        QStringLiteral("Contest ") + Header.ContestName + QStringLiteral(" on ") + ShortDate(Header.DateStart)
            + QLatin1Char('/') + ShortDate(Header.DateEnd),
        QString(QStringLiteral("Contest report: ").size() + station.size(), QLatin1Char('=')),
        QString(),
        QString(),
    };
    // IFNULL makes a NULL remark count as empty, so only rows with text are listed. Ordering by
    // sent number first lists the contacts in the order they were numbered.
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
    // The lambda captures by reference, so Log, Header and Band must stay alive while
    // WriteExportOf runs.
    return WriteExportOf(FileName, [&] { return NotesLines(Log, Header, Band); }, Message);
}

QStringList LastQsosLines(TQuery &Query, const QString &OwnCall, const QString &OwnWWL)
{
    const TContestColumns &c = TContestColumns::Get();
    QStringList contacts;
    Query.Reset();
    // Every row is formatted, even though only the tail is kept. Columns are looked up through
    // TContestColumns, so Query must select the whole contest table. With 30 contacts, mid starts
    // at 9 and keeps 21; with 10, qMax clamps the start to 0 and keeps all 10.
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
    // A value with no comma, quote, CR or LF is returned unchanged. Otherwise a"b becomes "a""b"
    // and a,b becomes "a,b".
    if (!Value.contains(QLatin1Char(',')) && !Value.contains(QLatin1Char('"')) && !Value.contains(QLatin1Char('\n'))
        && !Value.contains(QLatin1Char('\r')))
        return Value;
    return QLatin1Char('"') + QString(Value).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QStringList SummitActivatorLines(TCustomLog &Log, const QString &OwnCall, const QString &OwnSummit)
{
    // :Summit is bound as a constant column, so the own summit sits at index 2 of every row, where
    // SummitLines expects the summit.
    auto query = Log.NewQuery(QStringLiteral("SELECT Date, Time, :Summit AS MySOTA, Band, Mode, Call, Remarks FROM %1"
                                             " ORDER BY Date, Time, Sent_QSO_number")
                                  .arg(ContestTableName));
    query->BindText(QStringLiteral("Summit"), OwnSummit);
    return SummitLines(*query, OwnCall);
}

QStringList SummitChaserLines(TCustomLog &Log, const QString &OwnCall)
{
    // In SQL a NULL Received_Exchange fails <>'' just as an empty one does, so only rows with an
    // exchange are exported.
    auto query = Log.NewQuery(QStringLiteral("SELECT Date, Time, Received_Exchange AS SOTA, Band, Mode, Call, Remarks"
                                             " FROM %1 WHERE Received_Exchange<>'' ORDER BY Date, Time, Sent_QSO_number")
                                  .arg(ContestTableName));
    return SummitLines(*query, OwnCall);
}

bool ExportSummitCSV(const QString &FileName, const QStringList &Lines, const TMessageFunction &Message)
{
    return WriteExportLines(FileName, Lines, Message);
}

namespace {

// Reads a pair of columns: the value at column and its typeof() at column + 1. Only a stored
// SQLite integer passes, so a text '12' or a real 12.0 fails even though its text parses. NULL
// passes only when nullAllowed is set. Bounds are inclusive: for the bearing, -1 and 361 pass but
// 362 does not.
bool IsNumberIn(const TQuery &rows, int column, int lowest, int highest, bool nullAllowed)
{
    if (rows.IsNull(column))
        return nullAllowed;
    if (rows.Text(column + 1) != QLatin1String("integer"))  // the column's typeof() follows it
        return false;
    const qint64 value = rows.Text(column).toLongLong();
    return value >= lowest && value <= highest;
}

}

TImportResult ImportFromTropolog(const QString &TableFileName, TCustomLog &Log, const TMessageFunction &Message)
{
    // An empty name returns NoFile with no message, unlike every other refusal.
    if (TableFileName.isEmpty())
        return TImportResult::NoFile;
    if (!Log.Database()) {
        Message(QStringLiteral("No contest is open."), mtError, mbOK);
        return TImportResult::Failed;
    }
    TDatabase &Database = *Log.Database();
    const QString name = QFileInfo(TableFileName).fileName();
    // ATTACH would create a missing file.
    if (!QFileInfo(TableFileName).isFile()) {
        Message(name + QStringLiteral(": the file was not found."), mtError, mbOK);
        return TImportResult::Failed;
    }
    const QStringList columns = ContestTableColumns();
    // Turns true only after ATTACH succeeded; it decides whether DETACH runs at the end.
    bool attached = false;
    bool reading = true;  // a database error while the other file is read: that file is damaged
    // Stays Failed on every exception path; only a committed import sets Imported.
    TImportResult result = TImportResult::Failed;
    try {
        // The path is bound as a parameter, so any file name, quotes included, reaches ATTACH as
        // one value.
        TQuery attach(Database, QStringLiteral("ATTACH DATABASE :Path AS Other"));
        attach.BindText(QStringLiteral("Path"), TableFileName);
        attach.Exec();
        attached = true;

        // A table of this program's layout: a view or a table without every column is none.
        TQuery kind(Database, QStringLiteral("SELECT type FROM Other.sqlite_master WHERE name=:Name COLLATE NOCASE"));
        kind.BindText(QStringLiteral("Name"), ContestTableName);
        // The name comparison ignores case, as SQLite table names do. A missing row, or a type
        // other than 'table' such as a view, refuses the file.
        if (!kind.Next() || kind.Text(0) != QLatin1String("table"))
            throw EImportError(name + QStringLiteral(": the file holds no contest table of this program."));
        QStringList present;
        TQuery info(Database, QStringLiteral("PRAGMA Other.table_info(%1)").arg(ContestTableName));
        // Names are lower-cased on both sides, so a differently cased column still matches. Extra
        // columns in the other table are allowed.
        while (info.Next())
            present << info.Text(QStringLiteral("name")).toLower();
        for (const QString &column : columns)
            if (!present.contains(column.toLower()))
                throw EImportError(name + QStringLiteral(": the file holds no contest table of this program (no column %1).")
                                              .arg(column));
        // The inner LIMIT stops at one past the maximum. A table of a million rows counts as
        // 100001, which is enough to refuse it without scanning the rest.
        TQuery count(Database, QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Other.%1 LIMIT %2)")
                                   .arg(ContestTableName)
                                   .arg(MaxTropologImportRows + 1));
        if (count.Next() && count.Int(0) > MaxTropologImportRows)
            throw EImportError(name + QStringLiteral(": the file holds more than %1 contacts, more than a contest log "
                                                     "holds; it is not imported.")
                                          .arg(MaxTropologImportRows));

        // Every row as the entry line would store it, before anything is written.
        std::vector<QString> bands;
        int remarksCut = 0;
        int firstCutRow = 0;
        {
            // The typeof() columns sit right after the values they describe, at 6, 8, 10, 12 and
            // 14, which is what IsNumberIn's column + 1 relies on. The fixed indexes 15 to 21 used
            // below depend on this order as well.
            TQuery rows(Database, QStringLiteral("SELECT Date, Time, Band, Call, Received_WWL,"
                                                 " Sent_QSO_number, typeof(Sent_QSO_number),"
                                                 " Received_QSO_number, typeof(Received_QSO_number),"
                                                 " QSO_points, typeof(QSO_points), QSO_distance, typeof(QSO_distance),"
                                                 " QSO_azimuth, typeof(QSO_azimuth), Mode, Sent_RST, Received_RST,"
                                                 " Received_Exchange, Remarks, Freq, Operator FROM Other.%1")
                                      .arg(ContestTableName));
            // Counts from 1 and is used only in messages and to note the first shortened remark.
            int row = 0;
            while (rows.Next()) {
                ++row;
                // Calls, locators, modes and operators in capitals, as the entry line and the
                // imports store them: an earlier version stored some in lower case.
                const QString call = rows.Text(3).toUpper();
                const QString locator = rows.Text(4).toUpper();
                const QString mode = rows.Text(15).toUpper();
                const QString op = rows.Text(21).toUpper();
                // fail throws, so the first failing check ends validation of the whole file. The
                // call and value are cut to 20 and 40 characters and passed through PrintableValue
                // before going into the message.
                const auto fail = [&](const QString &what, const QString &value) {
                    throw EImportError(QStringLiteral("%1, row %2 (%3): %4 '%5'")
                                           .arg(name)
                                           .arg(row)
                                           .arg(PrintableValue(call.left(20)), what, PrintableValue(value.left(40))));
                };
                const QDate date = QDate::fromString(rows.Text(0), QStringLiteral("yyyy-MM-dd"));
                if (!date.isValid())
                    fail(QStringLiteral("not a date"), rows.Text(0));
                if (!IsContactDate(date))
                    fail(QStringLiteral("not a date from %1 to %2").arg(FirstContactYear).arg(LastContactYear()),
                         rows.Text(0));
                if (!QTime::fromString(rows.Text(1), QStringLiteral("HH:mm")).isValid())
                    fail(QStringLiteral("not a time"), rows.Text(1));
                const QString band = rows.Text(2);
                const TBandIndex index = BandIndexOf(band);
                // The round trip through BandName accepts only a band spelled exactly as this
                // program names it. An index below 1 is refused as well.
                if (index < 1 || BandName(index) != band)
                    fail(QStringLiteral("not a band of this program"), band);
                if (!IsCallText(call))
                    fail(QStringLiteral("not a call"), call);
                if (!IsModeText(mode))
                    fail(QStringLiteral("not a mode"), mode);
                // An empty report is allowed; a non-empty one must pass IsReportText.
                for (const int report : {16, 17})
                    if (!rows.Text(report).isEmpty() && !IsReportText(rows.Text(report)))
                        fail(QStringLiteral("not a report"), rows.Text(report));
                if (!IsExchangeText(rows.Text(18)))
                    fail(QStringLiteral("not an exchange"), rows.Text(18));
                // Remarks are free text: a longer one is shortened, as every import does.
                if (IsRemarksCut(rows.Text(19))) {
                    // Only the first shortened row is remembered; later ones just raise the count
                    // shown in the summary.
                    if (remarksCut == 0)
                        firstCutRow = row;
                    ++remarksCut;
                }
                // The remark is checked as RemarksToStore returns it, which is the form the second
                // read stores.
                if (!IsRemarksText(RemarksToStore(rows.Text(19))))
                    fail(QStringLiteral("not a remark"), rows.Text(19));
                if (!IsFreqText(rows.Text(20)))
                    fail(QStringLiteral("not a frequency"), rows.Text(20));
                if (!IsLocatorText(locator))
                    fail(QStringLiteral("not a locator"), locator);
                // The sent number must be a non-NULL integer from 0 to MaxNumber and must also
                // pass IsSentNumber. The received number, points, distance and bearing may be
                // NULL.
                if (!IsNumberIn(rows, 5, 0, MaxNumber, false) || !IsSentNumber(rows.Text(5).toLongLong()))
                    fail(QStringLiteral("not a sent number"), rows.Text(5));
                if (!IsNumberIn(rows, 7, 0, MaxNumber, true))
                    fail(QStringLiteral("not a received number"), rows.Text(7));
                if (!IsNumberIn(rows, 9, 0, std::numeric_limits<int>::max(), true))
                    fail(QStringLiteral("not a number of points"), rows.Text(9));
                if (!IsNumberIn(rows, 11, 0, 40000, true))
                    fail(QStringLiteral("not a distance"), rows.Text(11));
                if (!IsNumberIn(rows, 13, -1, 361, true))
                    fail(QStringLiteral("not a bearing"), rows.Text(13));
                if (!IsOperatorText(op))
                    fail(QStringLiteral("not an operator"), op);
                // Gets one entry per row, duplicates kept, for StoredSummary.
                bands.push_back(band);
            }
        }
        // An empty table is refused only here, since the checking loop ran for no row.
        if (bands.empty())
            throw EImportError(name + QStringLiteral(": no contact found"));

        // The transaction object lives only inside this try block, so it is gone before DETACH
        // runs below. Commit is reached only after every row is written, so any exception from
        // here on leaves it uncommitted.
        TTransaction transaction(Database);
        // A clash is a row whose band and sent number already exist in the open log. The earliest
        // one by date, time and number is named, and the whole file is refused.
        TQuery taken(Database, QStringLiteral("SELECT o.Band, o.Sent_QSO_number, o.Call FROM Other.%1 o JOIN main.%1 m"
                                              " ON m.Band=o.Band AND m.Sent_QSO_number=o.Sent_QSO_number"
                                              " ORDER BY o.Date, o.Time, o.Sent_QSO_number LIMIT 1")
                                   .arg(ContestTableName));
        if (taken.Next())
            throw EImportError(QStringLiteral("Error: file %1: the number %2 on %3 is already taken, contact '%4'")
                                   .arg(name, taken.Text(1), taken.Text(0), taken.Text(2)));
        // The rows as stored; their points and marks come again from this contest's rules, and a
        // contact the other log left unclaimed (0 points, no "D") stays so.
        std::vector<std::pair<TContactRow, bool>> contacts;
        {
            // Read again by column name in rowid order, and every row is held in memory before the
            // first write.
            TQuery rows(Database, QStringLiteral("SELECT * FROM Other.%1 ORDER BY rowid").arg(ContestTableName));
            while (rows.Next()) {
                TContactRow row;
                row.Date = rows.Date(QStringLiteral("Date"));
                row.Time = rows.Time(QStringLiteral("Time"));
                row.Band = rows.Text(QStringLiteral("Band"));
                row.Freq = rows.Text(QStringLiteral("Freq"));
                row.SentNumber = rows.Int(QStringLiteral("Sent_QSO_number"));
                row.Call = rows.Text(QStringLiteral("Call")).toUpper();
                row.Mode = rows.Text(QStringLiteral("Mode")).toUpper();
                row.SentRST = rows.Text(QStringLiteral("Sent_RST"));
                row.ReceivedRST = rows.Text(QStringLiteral("Received_RST"));
                // A NULL received number leaves the row's own default instead of being read as a
                // number.
                if (!rows.IsNull(QStringLiteral("Received_QSO_number")))
                    row.ReceivedNumber = rows.Int(QStringLiteral("Received_QSO_number"));
                row.ReceivedExchange = rows.Text(QStringLiteral("Received_Exchange"));
                row.ReceivedWWL = rows.Text(QStringLiteral("Received_WWL")).toUpper();
                row.Remarks = RemarksToStore(rows.Text(QStringLiteral("Remarks")));
                row.Operator = rows.Text(QStringLiteral("Operator")).toUpper();
                row.SentQSL = rows.Text(QStringLiteral("Sent_QSL"));
                row.ReceivedQSL = rows.Text(QStringLiteral("Received_QSL"));
                row.LastUpdated = rows.Text(QStringLiteral("Last_updated"));
                // False only when the other log gave no positive points and no duplicate mark. The
                // writer receives this flag together with the row.
                const bool claimed = rows.Int(QStringLiteral("QSO_points")) > 0
                    || !rows.Text(QStringLiteral("Duplicate_QSO")).isEmpty();
                contacts.emplace_back(std::move(row), claimed);
            }
        }
        // From here on, a database error comes from storing into this log, so the message changes.
        reading = false;
        TContactWriter writer(Log);
        for (const auto &[row, claimed] : contacts)
            writer.Add(row, claimed);
        // Finish comes before Commit, so whatever it writes is part of the same transaction.
        writer.Finish();
        transaction.Commit();
        result = TImportResult::Imported;
        // The summary is shown only after Commit, followed by the shortened-remarks note naming
        // the first such row.
        Message(StoredSummary(TableFileName, bands) + RemarksCutText(remarksCut, QStringLiteral("row %1").arg(firstCutRow)),
                mtInformation, mbOK);
    } catch (const EImportError &error) {
        Message(error.Message(), mtError, mbOK);
    } catch (const EDatabaseError &) {
        Message(name
                    + (reading ? QStringLiteral(": the file is damaged; nothing was imported.")
                               : QStringLiteral(": the contacts could not be stored, the contest file refused them. "
                                                "Nothing was imported.")),
                mtError, mbOK);
    } catch (const std::bad_alloc &) {
        // Holding every row in memory can exhaust it; that case is reported as a file too large to
        // import.
        Message(name + QStringLiteral(": the file is too large to import."), mtError, mbOK);
    }
    if (attached) {
        try {
            // Errors from DETACH are swallowed, so they cannot replace the result or the message
            // already shown.
            Database.Exec(QStringLiteral("DETACH DATABASE Other"));
        } catch (const EDatabaseError &) {
        }
    }
    return result;
}
