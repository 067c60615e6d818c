/*
 * Builds the EDI file of one band and writes it. EdiBandLines puts together, in memory, the header
 * from the contest data and the band's totals, then the remark lines, one line per contact row of
 * the band query, and an END line. ExportBandEDI runs EdiBandLines inside a TScoredReading of the
 * band and writes lines only once all of them are built, so a call refused while building writes
 * nothing. ExportToEDI opens the writer and the query from OpenEdiBandQuery, and shows every
 * failure as one message and returns false. MakeEdiFileName and ProposedEdiFileName give the
 * proposed file names.
 */
#include "reports/edi_export.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/prefixes.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "reports/text_output.h"
#include <exception>

namespace {

// Mode texts by their code; code 0 is any other mode.
const char *const ModeNames[] = {"SSB", "CW", "S/C", "C/S", "AM", "FM", "RTTY", "SSTV", "ATV"};

QString DateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Month codes of the S5 rule; April has none of its own and shares "mr" with March.
QString MonthCode(int month)
{
    // A month outside 3 to 11 gives an empty code, and the file name then has no month part.
    switch (month) {
    case 3:
    case 4: return QStringLiteral("mr");
    case 5: return QStringLiteral("mj");
    case 6: return QStringLiteral("jn");
    case 7: return QStringLiteral("jl");
    case 8: return QStringLiteral("au");
    case 9: return QStringLiteral("sp");
    case 10: return QStringLiteral("ok");
    case 11: return QStringLiteral("no");
    default: return QString();
    }
}

// Band data exists for indexes 1 to 16 only; any other is shown and refused.
bool IsEdiBand(TBandIndex index, const TMessageFunction &message)
{
    if (index >= 1 && index <= TContestHeader::LastBand)
        return true;
    message(QStringLiteral("There is no band %1 to export: bands are numbered 1 to %2.")
                .arg(index)
                .arg(TContestHeader::LastBand),
            mtError, mbOK);
    return false;
}

QString BandDigit(const QString &bandName)
{
    // The digit is the position in this list counted from 1, so "432 MHz" gives "2". A name must
    // match exactly, comma included; any other name gives "9".
    const char *const bands[] = {"144 MHz", "432 MHz", "1,3 GHz", "2,3 GHz", "3,4 GHz", "5,7 GHz", "10 GHz", "24 GHz"};
    for (int i = 0; i < 8; ++i)
        if (bandName == QLatin1String(bands[i]))
            return QString::number(i + 1);
    return QStringLiteral("9");
}

}

QString EdiModeCode(const QString &Mode)
{
    // The code is the index plus 1, so "CW" at index 1 gives "2". Matching is exact and
    // case-sensitive.
    for (int i = 0; i < 9; ++i)
        if (Mode == QLatin1String(ModeNames[i]))
            return QString::number(i + 1);
    return QStringLiteral("0");
}

QStringList EdiOperatorLines(const QList<TOperatorRow> &Operators, const QString &Separator, bool WithKeys)
{
    QStringList names[2];
    // Unticked rows still count toward the split. With 5 rows, half is 2: ticked rows 0 and 1 go
    // on the first line and ticked rows 2 to 4 on the second.
    const qsizetype half = Operators.size() / 2;
    for (qsizetype i = 0; i < Operators.size(); ++i)
        if (Operators[i].Checked)
            names[i < half ? 0 : 1] << Operators[i].Name;
    // Both lines are returned even when they are empty, so the header always has exactly two
    // operator lines. The import skips two lines after RHBBS because of this.
    return {(WithKeys ? QStringLiteral("MOpe1=") : QString()) + names[0].join(Separator),
            (WithKeys ? QStringLiteral("MOpe2=") : QString()) + names[1].join(Separator)};
}

QStringList EdiRemarkLines(const TContestHeader &Header, TBandIndex BandIndex)
{
    // With one comment for all bands, list 0 is returned for any band index, even one outside
    // 1..16.
    if (Header.SameCommentForAllBands)
        return Header.Comments[0];
    // An index outside the bands gives no remark lines instead of reading outside Comments.
    if (BandIndex < 1 || BandIndex > TContestHeader::LastBand)
        return {};
    return Header.Comments[BandIndex];
}

QString EdiQSOLine(const TQuery &Row)
{
    // By position in the table's column order: looking 15 names up per row would cost more
    // than the rest of the export.
    static const struct TColumns {
        // The static object is built on the first call only, so the column names are looked up
        // once. A name missing from ContestTableColumns gives index -1.
        int Date, Time, Band, Call, Mode, SentRST, Number, ReceivedRST, ReceivedNumber, Exchange, WWL, Points, NewExchange,
            NewWWL, NewDXCC, Duplicate;
        TColumns()
        {
            const QStringList columns = ContestTableColumns();
            auto at = [&columns](const char *name) { return int(columns.indexOf(QLatin1String(name))); };
            Date = at("Date");
            Time = at("Time");
            Band = at("Band");
            Call = at("Call");
            Mode = at("Mode");
            SentRST = at("Sent_RST");
            Number = at("Sent_QSO_number");
            ReceivedRST = at("Received_RST");
            ReceivedNumber = at("Received_QSO_number");
            Exchange = at("Received_Exchange");
            WWL = at("Received_WWL");
            Points = at("QSO_points");
            NewExchange = at("New_Exchange");
            NewWWL = at("New_WWL");
            NewDXCC = at("New_DXCC");
            Duplicate = at("Duplicate_QSO");
        }
    } c;
    // Date and time straight from their stored texts, "yyyy-MM-dd" and "HH:mm".
    const QString date = Row.Text(c.Date);
    const QString time = Row.Text(c.Time);
    // The call is checked before anything is built, and a call the import would refuse throws
    // here. The contact text names the band, date and time for the message.
    CheckExportCall(Row.Text(c.Call), ExportContactText(Row.Text(c.Band), date, time));
    const QChar semicolon = QLatin1Char(';');
    QString line;
    line.reserve(80);
    // Characters 2-3, 5-6 and 8-9 of "yyyy-MM-dd" give "yyMMdd". The time takes characters 0-1 and
    // 3-4, so "14:05" becomes "1405".
    line += QStringView(date).mid(2, 2);
    line += QStringView(date).mid(5, 2);
    line += QStringView(date).mid(8, 2);
    line += semicolon;
    line += QStringView(time).left(2);
    line += QStringView(time).mid(3, 2);
    line += semicolon;
    // Thirteen columns follow the date and time, which makes 15 fields. A semicolon goes before
    // every column but the call, and the duplicate mark ends the line.
    for (int column : {c.Call, c.Mode, c.SentRST, c.Number, c.ReceivedRST, c.ReceivedNumber, c.Exchange, c.WWL,
                       c.Points, c.NewExchange, c.NewWWL, c.NewDXCC, c.Duplicate}) {
        if (column != c.Call)
            line += semicolon;
        if (column == c.Mode)
            line += EdiModeCode(Row.Text(column));
        else if (column == c.Number || column == c.ReceivedNumber)
            line += PadNumber3(Row.Text(column));
        else
            line += Row.Text(column);
    }
    return line;
}

bool EdiBandLines(TQuery &Query, TCustomLog &Log, const TContestHeader &Header, const QString &ProgramName,
                  const QString &VersionText, TBandIndex BandIndex, QStringList &Lines, const TMessageFunction &Message)
{
    // Checked before Header.Bands.at and Log.BandData, which are both indexed by band.
    if (!IsEdiBand(BandIndex, Message))
        return false;
    const TBandEquipment &band = Header.Bands.at(BandIndex);
    const TBandData *data = Log.BandData(BandIndex);
    QString odxCall;
    QString odxWWL;
    int odxQRB = 0;
    // GetODX fills the three values of the CODXC line, which start empty and 0.
    data->GetODX(odxCall, odxWWL, odxQRB);

    QStringList lines = {
        QStringLiteral("[REG1TEST;1]"),
        QStringLiteral("TName=") + Header.ContestName,
        QStringLiteral("TDate=") + DateText(Header.DateStart) + QLatin1Char(';') + DateText(Header.DateEnd),
        QStringLiteral("PCall=") + Header.Call,
        QStringLiteral("PWWLo=") + Header.WWL_sent,
        QStringLiteral("PExch="),
        QStringLiteral("PAdr1=") + Header.Adress1,
        QStringLiteral("PAdr2=") + Header.Adress2,
        QStringLiteral("PSect=") + band.Category,
        QStringLiteral("PBand=") + BandName(BandIndex),
        QStringLiteral("PClub=") + Header.RadioClub,
        QStringLiteral("RName=") + Header.RName,
        QStringLiteral("RCall=") + Header.RCallSign,
        QStringLiteral("RAdr1=") + Header.RAdress1,
        QStringLiteral("RAdr2=") + Header.RAdress2,
        QStringLiteral("RPoCo=") + Header.RPostalCode,
        QStringLiteral("RCity=") + Header.RCity,
        QStringLiteral("RCoun=") + Header.RCountry,
        QStringLiteral("RPhon=") + Header.RPhone,
        QStringLiteral("RHBBS=") + Header.RHBBS,
    };
    lines << EdiOperatorLines(Header.Operators, QStringLiteral(";"), true);
    lines += QStringList{
        QStringLiteral("STXEq=") + band.TX,
        QStringLiteral("SPowe=") + band.TXPower,
        QStringLiteral("SRXEq=") + band.RX,
        QStringLiteral("SAnte=") + band.Antennas,
        QStringLiteral("SAntH=") + band.HeightAboveGround + QLatin1Char(';') + band.HeightAboveSea,
        QStringLiteral("CQSOs=") + QString::number(data->ValidQSOCount()) + QStringLiteral(";1"),
        QStringLiteral("CQSOP=") + QString::number(data->SumPoints()),
        // At least 1, also while the band has no multiplier.
        QStringLiteral("CWWLs=") + QString::number(qMax<qsizetype>(1, data->Multipliers().size())) + QStringLiteral(";0;1"),
        QStringLiteral("CWWLB="),
        QStringLiteral("CExcs=;;"),
        QStringLiteral("CExcB="),
        QStringLiteral("CDXCs=;;"),
        QStringLiteral("CDXCB="),
        QStringLiteral("CToSc=") + QString::number(data->Score()),
        QStringLiteral("CODXC=") + odxCall + QLatin1Char(';') + odxWWL + QLatin1Char(';') + QString::number(odxQRB),
        QStringLiteral("[Remarks]"),
    };
    lines << EdiRemarkLines(Header, BandIndex);

    // The contact lines are collected first so the QSORecords line can give their count before
    // them. The query is read from where it stands to its end.
    QStringList contacts;
    while (Query.Next())
        contacts << EdiQSOLine(Query);
    lines << QStringLiteral("[QSORecords;") + QString::number(contacts.size()) + QLatin1Char(']');
    lines << contacts;
    lines << QStringLiteral("[END;converted from ") + ProgramName + QLatin1Char(' ') + VersionText + QLatin1Char(']');
    // Lines is set only on success; after a false return or an exception it keeps what it held
    // before.
    Lines = lines;
    return true;
}

bool ExportBandEDI(TTextFileWriter &File, TQuery &Query, TCustomLog &Log, const TContestHeader &Header,
                   const QString &ProgramName, const QString &VersionText, TBandIndex BandIndex,
                   const TMessageFunction &Message)
{
    QStringList lines;
    {
        // Commit runs only when EdiBandLines returned true. A false return or an exception leaves
        // the reading uncommitted as it goes out of scope.
        TScoredReading reading(Log, {BandName(BandIndex)});
        if (!EdiBandLines(Query, Log, Header, ProgramName, VersionText, BandIndex, lines, Message))
            return false;
        reading.Commit();
    }
    // Nothing is written until every line is built. The first failed WriteLine stops the loop, and
    // the writer keeps the reason.
    for (const QString &line : lines)
        if (!File.WriteLine(line))
            return false;
    return true;
}

std::unique_ptr<TQuery> OpenEdiBandQuery(TCustomLog &Log, const QString &Band)
{
    // Only the table name is put into the SQL text; the band is bound as a parameter.
    auto query = Log.NewQuery(QStringLiteral("SELECT * FROM %1 WHERE Band=:Band ORDER BY Date, Time, Sent_QSO_number, Call")
                                  .arg(ContestTableName));
    query->BindText(QStringLiteral("Band"), Band);
    return query;
}

QString MakeEdiFileName(const QString &Call, const QString &StartDateText, const QString &Category,
                        const QString &BandName, TContestKind Kind)
{
    const QString base = BaseCall(Call);
    // "dd.mm.yyyy" splits into three parts: the month is part 1 and the year text is the last
    // character of the rest. Missing parts give month 0 and an empty year.
    const QStringList parts = StartDateText.split(QLatin1Char('.'));
    const int month = parts.value(1).toInt();
    const QString year = parts.size() > 2 ? parts.mid(2).join(QLatin1Char('.')).right(1) : QString();
    if (Kind == ckZRSMaraton)
        return base + QString::number(month - 3) + Category + QStringLiteral(".edi");
    const TParsedPrefix prefix = ParsePrefix(base);
    // With month 6 on "432 MHz" the name starts with the year digit, then "jn2", then the call
    // area and the rest of the parsed base call.
    return year + MonthCode(month) + BandDigit(BandName) + prefix.Area + prefix.Remainder + QStringLiteral(".edi");
}

QString ProposedEdiFileName(const TContestHeader &Header, TContestKind Kind, TBandIndex BandIndex, bool S5Naming,
                            const QString &ContestFileName)
{
    if (S5Naming) {
        // An index outside the bands gives an empty category instead of reading outside Bands.
        const bool known = BandIndex >= 1 && BandIndex <= TContestHeader::LastBand;
        return MakeEdiFileName(Header.Call, DateToDMY(Header.DateStart),
                               known ? Header.Bands[BandIndex].Category : QString(), BandName(BandIndex), Kind);
    }
    // The extension after the last dot of the file's own name is replaced, or ".edi" appended.
    const qsizetype slash = ContestFileName.lastIndexOf(QLatin1Char('/'));
    // Only a dot after the last "/" counts as an extension. "/logs/a.v2/log" has its dot before
    // the slash, so it becomes "/logs/a.v2/log.edi".
    const qsizetype dot = ContestFileName.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? ContestFileName.left(dot) : ContestFileName) + QStringLiteral(".edi");
}

bool ExportToEDI(const QString &FileName, const TContestHeader &Header, TCustomLog &Log, TBandIndex BandIndex,
                 const TMessageFunction &Message)
{
    // The index is checked before the file is opened.
    if (!IsEdiBand(BandIndex, Message))
        return false;
    TTextFileWriter file;
    try {
        if (!file.Open(FileName)) {
            Message(file.ErrorText(), mtError, mbOK);
            return false;
        }
        auto query = OpenEdiBandQuery(Log, BandName(BandIndex));
        // A false from ExportBandEDI and a failed Close both show the writer's error text.
        if (!ExportBandEDI(file, *query, Log, Header, Log.ProgramName, Log.VersionText, BandIndex, Message)
            || !file.Close()) {
            Message(file.ErrorText(), mtError, mbOK);
            return false;
        }
    } catch (const EDatabaseError &error) {
        Message(error.Message(), mtError, mbOK);
        return false;
    } catch (const EExportError &error) {
        Message(error.Message(), mtError, mbOK);  // the file was never committed
        return false;
    }
    return true;
}
