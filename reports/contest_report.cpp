/*
 * Builds the plain-text report of one band as a list of lines. The header comes from a
 * TBandReportStation, filled either from the open log (LogReportStation) or from a contest header
 * and band index (HeaderReportStation). The body holds the band's totals, nine distance classes
 * beside the prefix table, the ten longest valid contacts, and a map of worked locator fields
 * drawn by WorkedFieldMap. ExportContestReport passes the builder to WriteExportOf.
 */
#include "reports/contest_report.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/country_form.h"
#include "core/custom_log.h"
#include "core/database_form.h"
#include "platform/database.h"
#include "platform/text_file.h"
#include "reports/text_output.h"
#include "reports/qso_statistics.h"
#include <QLocale>
#include <QMap>
#include <QSet>
#include <array>

namespace {

// Sixty-four dashes separate the report's sections.
const QString Rule = QString(64, QLatin1Char('-'));

QString DateText(const QDate &date)
{
    // Uses the default locale's short format, so the date text can differ between systems.
    return QLocale().toString(date, QLocale::ShortFormat);
}

// Column and row of a well-formed field; false for anything else.
bool FieldPlace(const QString &field, int &x, int &y)
{
    // Accepts two letters A-R and then two digits; for example, "JN79" gives x = 9*10+7 = 97 and y
    // = 13*10+9 = 139.
    if (field.size() != 4)
        return false;
    const QChar a = field.at(0), b = field.at(1), c = field.at(2), d = field.at(3);
    auto letter = [](QChar ch) { return ch >= QLatin1Char('A') && ch <= QLatin1Char('R'); };
    // isDigit accepts digits of other scripts, so the bound on the code keeps only ASCII 0-9.
    if (!letter(a) || !letter(b) || !c.isDigit() || !d.isDigit() || c.unicode() > '9' || d.unicode() > '9')
        return false;
    x = (a.unicode() - 'A') * 10 + (c.unicode() - '0');
    y = (b.unicode() - 'A') * 10 + (d.unicode() - '0');
    return true;
}

// The prefix columns of one row: prefix, sum, points and per cent in their widths.
QString PrefixColumns(const TQSOsByPrefixRow &row)
{
    const QString sum = QString::number(row.Sum);
    const QString points = QString::number(row.Points);
    const QString percent = QString::number(row.PercentPoints);
    // The prefix is left-justified to 5, sum and points share 15 columns with points
    // right-aligned, and percent is right-aligned in 5; for example, sum "12" and points "340" get
    // 10 spaces between them.
    return row.Prefix.leftJustified(5, QLatin1Char(' ')) + sum
        + QString(qMax<qsizetype>(0, 15 - sum.size() - points.size()), QLatin1Char(' ')) + points
        + QString(qMax<qsizetype>(0, 5 - percent.size()), QLatin1Char(' ')) + percent;
}

}

QStringList WorkedFieldMap(const QStringList &WorkedFields, const QString &OwnField)
{
    QMap<std::pair<int, int>, QString> cells;  // (x, y) -> 5-character cell
    // Minimums start at 180, above any place FieldPlace gives (0-179), and maximums at 0, so the
    // marked fields set the bounds.
    int minX = 180, minY = 180, maxX = 0, maxY = 0;
    auto mark = [&](const QString &field, QChar lead) {
        int x = 0, y = 0;
        if (!FieldPlace(field, x, y))
            return false;
        // Each cell is five characters: a lead character and the four-character field; a repeated
        // field overwrites its cell.
        cells[{x, y}] = lead + field;
        minX = qMin(minX, x);
        minY = qMin(minY, y);
        maxX = qMax(maxX, x);
        maxY = qMax(maxY, y);
        return true;
    };
    for (const QString &field : WorkedFields)
        mark(field, QLatin1Char(' '));
    int ownX = 0, ownY = 0;
    // The own field gets '<' as its lead; the second FieldPlace call only fetches its place.
    const bool own = mark(OwnField, QLatin1Char('<')) && FieldPlace(OwnField, ownX, ownY);
    QStringList lines;
    // Rows run from the highest y down, so higher letters print first.
    for (int y = maxY; y >= minY; --y) {
        QStringList row;
        int last = -1;
        for (int x = minX; x <= maxX; ++x) {
            QString cell = cells.value({x, y}, QString(5, QLatin1Char(' ')));
            // The cell right of the own field gets '>' as its first character, so the own field
            // shows as "<JN79>".
            if (own && x == ownX + 1 && y == ownY)
                cell[0] = QLatin1Char('>');
            // last tracks the rightmost non-blank cell, so trailing blanks are dropped and an
            // all-blank row becomes an empty line.
            if (cell != QLatin1String("     "))
                last = int(row.size());
            row << cell;
        }
        lines << QStringList(row.mid(0, last + 1)).join(QString());
    }
    return lines;
}

QStringList BandReportLines(TCustomLog &Log, const TBandReportStation &Station, const T_CountryForm &Countries,
                            TQSOsByPrefixTable &PrefixTable)
{
    const QString &band = Station.BandName;
    // The reading is committed only after every line is built, so an exception on the way leaves
    // it uncommitted.
    TScoredReading reading(Log, {band});
    const TBandTotals totals = Log.BandTotals(band, TBandFigures::Distance);
    const TODX odx = Log.BandODX(band);
    // Rounds half to even: 1250 km over 4 valid contacts is 312.5, which gives 312; with no valid
    // contacts the average is 0.
    const int average = totals.ValidCount > 0 ? int(RoundHalfEven(double(totals.SumQRB) / totals.ValidCount)) : 0;
    const QString title =
        QStringLiteral("Contest report: ") + Station.OwnCall + QStringLiteral(" from ") + Station.OwnWWL + QStringLiteral(" at ") + band;
    QString location = Station.Address1;
    if (!Station.Address2.isEmpty())
        location += QStringLiteral(" - ") + Station.Address2;
    QStringList lines = {
        title,
        QString(title.size(), QLatin1Char('=')),
        QString(),
        QStringLiteral("Contest       : ") + Station.ContestName,
        QStringLiteral("Date          : ") + DateText(Station.DateStart) + QLatin1Char('/') + DateText(Station.DateEnd),
        QString(),
        QStringLiteral("Call          : ") + Station.OwnCall,
        QStringLiteral("UL            : ") + Station.OwnWWL,
        QString(),
        QStringLiteral("Frequency     : ") + band,
        QStringLiteral("Category      : ") + Station.Category,
        QStringLiteral("Location      : ") + location,
        Rule,
        QStringLiteral("QSOs          : ") + QString::number(Log.BandQSOCount(band)),
        QStringLiteral("Valid QSOs    : ") + QString::number(totals.ValidCount),
        QStringLiteral("Sum of dist.  : ") + QString::number(totals.SumQRB) + QStringLiteral(" km"),
        QStringLiteral("QRB/QSO       : ") + QString::number(average),
        QStringLiteral("ODX           : ") + odx.Call + QStringLiteral(" from ") + odx.WWL + QStringLiteral(" at ")
            + QString::number(odx.QRB) + QStringLiteral(" km"),
        Rule,
        QStringLiteral("Antenna(s)    : ") + Station.Antennas,
        QStringLiteral("RX/TX         : ") + Station.RX + QLatin1Char('/') + Station.TX + QStringLiteral(" - ")
            + Station.TXPower + QLatin1Char('W'),
        QStringLiteral("Software      : ") + Station.ProgramName + QLatin1Char(' ') + Station.VersionText,
        QString(),
    };
    lines << Station.OperatorLines;
    lines << Rule << QString() << QString();
    lines << QStringLiteral("QSO's/QRB:                           QSO's/DXCC      Pts   %Pts") << QString();

    // Distance classes with the prefix table beside them.
    auto rowsQuery = Log.NewQuery(QStringLiteral("SELECT Call, QSO_points, QSO_distance FROM %1 WHERE Band=:Band")
                                      .arg(ContestTableName));
    rowsQuery->BindText(QStringLiteral("Band"), band);
    const QList<TStatisticsRow> rows = ReadStatisticsRows(*rowsQuery);
    const std::array<int, 9> classes = CountQSOsByQRB(rows);
    FillPrefixTable(PrefixTable, rows, Countries, Log.BandScore(band));
    const QList<TQSOsByPrefixRow> prefixes = PrefixTable.Rows;
    static const char *const labels[9] = {"    < 100 km : ", "100 - 200 km : ", "200 - 300 km : ",
                                          "300 - 400 km : ", "400 - 500 km : ", "500 - 600 km : ",
                                          "600 - 700 km : ", "700 - 800 km : ", "    > 800 km : "};
    qsizetype next = 0;
    // The label is 15 characters and the count is padded to 22, so the prefix columns start at
    // column 37, the same indent as the extra prefix rows below.
    for (int k = 0; k < 9; ++k) {
        const QString count = QString::number(classes[k]);
        QString line = QLatin1String(labels[k]) + count;
        if (next < prefixes.size())
            line += QString(qMax<qsizetype>(0, 22 - count.size()), QLatin1Char(' ')) + PrefixColumns(prefixes[next++]);
        lines << line;
    }
    // Prefix rows beyond the nine classes get lines of their own.
    for (; next < prefixes.size(); ++next)
        lines << QString(37, QLatin1Char(' ')) + PrefixColumns(prefixes[next]);

    // The ten longest valid contacts.
    lines << QString() << QString() << QString() << QStringLiteral("Top ten per QRB:");
    // Only contacts with points count; ties are broken by date, time and sent number, so the order
    // is fixed.
    auto top = Log.NewQuery(QStringLiteral("SELECT Call, Received_WWL, QSO_distance FROM %1 WHERE QSO_points>0 AND Band=:Band"
                                           " ORDER BY QSO_distance DESC, Date, Time, Sent_QSO_number LIMIT 10")
                                .arg(ContestTableName));
    top->BindText(QStringLiteral("Band"), band);
    while (top->Next())
        lines << top->Text(0).leftJustified(16, QLatin1Char(' ')) + top->Text(1).left(4) + QString(12, QLatin1Char(' '))
                + QString::number(top->Int(2));

    // The worked fields.
    auto fields = Log.NewQuery(QStringLiteral("SELECT DISTINCT substr(IFNULL(Received_WWL,''),1,4) AS WWLField FROM %1"
                                              " WHERE QSO_points>0 AND Band=:Band ORDER BY WWLField")
                                   .arg(ContestTableName));
    fields->BindText(QStringLiteral("Band"), band);
    QStringList worked;
    while (fields->Next())
        worked << fields->Text(0);
    lines << QString() << QString() << QStringLiteral("Worked UL fields - ") + QString::number(worked.size());
    if (Station.EmptyLineBeforeMap)
        lines << QString();
    // The own field is the first four characters of the own locator.
    lines << WorkedFieldMap(worked, Station.OwnWWL.left(4));
    reading.Commit();
    return lines;
}

TBandReportStation LogReportStation(const TCustomLog &Log, const QString &Band)
{
    TBandReportStation station;
    station.OwnCall = Log.OwnCall;
    station.OwnWWL = Log.OwnWWL;
    station.ContestName = Log.ContestName;
    station.DateStart = Log.DateStart.date();
    station.DateEnd = Log.DateEnd.date();
    station.Address1 = Log.Address1;
    station.Address2 = Log.Address2;
    station.BandName = Band;
    // Equipment is filled only when the log has data for the band's index; otherwise those fields
    // stay as constructed.
    if (const TBandData *data = Log.BandData(BandIndexOf(Band))) {
        station.Category = data->Category;
        station.Antennas = data->Antennas;
        station.RX = data->RX;
        station.TX = data->TX;
        station.TXPower = data->TXPower;
    }
    station.ProgramName = Log.ProgramName;
    station.VersionText = Log.VersionText;
    // One line with every operator joined by commas.
    station.OperatorLines = {QStringLiteral("OP's: ") + Log.Operators.join(QStringLiteral(", "))};
    return station;
}

TBandReportStation HeaderReportStation(const TContestHeader &Header, TBandIndex BandIndex, const QString &ProgramName,
                                       const QString &VersionText)
{
    TBandReportStation station;
    station.OwnCall = Header.Call;
    station.OwnWWL = Header.WWL_sent;
    station.ContestName = Header.ContestName;
    station.DateStart = Header.DateStart;
    station.DateEnd = Header.DateEnd;
    station.Address1 = Header.Adress1;
    station.Address2 = Header.Adress2;
    station.BandName = BandName(BandIndex);
    // Equipment is read only for indices 1 to LastBand; any other index leaves it empty.
    if (BandIndex >= 1 && BandIndex <= TContestHeader::LastBand) {
        const TBandEquipment &band = Header.Bands[BandIndex];
        station.Category = band.Category;
        station.Antennas = band.Antennas;
        station.RX = band.RX;
        station.TX = band.TX;
        station.TXPower = band.TXPower;
    }
    station.ProgramName = ProgramName;
    station.VersionText = VersionText;
    const QStringList operators = EdiOperatorLines(Header.Operators, QStringLiteral(", "), false);
    // Two lines; value() gives an empty string when EdiOperatorLines returns fewer lines.
    station.OperatorLines = {QStringLiteral("OP's:") + operators.value(0), operators.value(1)};
    // LogReportStation does not set this flag; only reports built from a header get the empty line
    // before the map.
    station.EmptyLineBeforeMap = true;
    return station;
}

bool ExportContestReport(TCustomLog &Log, const QString &FileName, const QString &Band,
                         const T_CountryForm &Countries, TQSOsByPrefixTable &PrefixTable,
                         const TMessageFunction &Message)
{
    // Returns false without writing anything when the log does not allow a report.
    if (!Log.CanExportReport)
        return false;
    // The lines are built inside the lambda WriteExportOf receives, and its result is returned.
    return WriteExportOf(
        FileName, [&] { return BandReportLines(Log, LogReportStation(Log, Band), Countries, PrefixTable); }, Message);
}
