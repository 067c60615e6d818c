#include "reports/cabrillo.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "core/frequency.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "reports/text_output.h"
#include "reports/contest_columns.h"
#include <QFileInfo>

namespace {

// A report and two blanks; a 2-character report gets a blank in front.
QString ReportPart(const QString &report)
{
    const QString part = report + QStringLiteral("  ");
    return part.size() == 4 ? QLatin1Char(' ') + part : part;
}

// A call in its column of Width characters; a call that fills it is written whole with one
// blank after it, so that it never runs into the next part.
QString CallColumn(const QString &call, int width)
{
    if (call.size() >= width)
        return call + QLatin1Char(' ');
    return call.leftJustified(width, QLatin1Char(' '));
}

}

QString CabrilloMode(const QString &Mode)
{
    return Mode == QLatin1String("CW") ? QStringLiteral("CW") : QStringLiteral("PH");
}

void NextCabrilloToken(QString &Line, QString &Token)
{
    const qsizetype blank = Line.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        Token = Line;
        Line.clear();
        return;
    }
    Token = Line.left(blank);
    Line = Line.mid(blank + 1).trimmed();
}

QStringList CabrilloLines(TQuery &Query, TCustomLog &Log, const TContestHeader &Header,
                          const TCabrilloStation &Station, TBandIndex BandIndex, const QString &ProgramName,
                          const QString &VersionText)
{
    const bool known = BandIndex >= 1 && BandIndex <= TContestHeader::LastBand;
    const TBandData *data = Log.BandData(BandIndex);
    QStringList lines = {
        QStringLiteral("START-OF-LOG: 2.0"),
        QStringLiteral("CREATED-BY: ") + ProgramName + QLatin1Char(' ') + VersionText,
        QStringLiteral("CALLSIGN: ") + Header.Call,
        QStringLiteral("CONTEST: KV prvenstvo ZRS"),
        QStringLiteral("LICENCE-YEAR: ") + Station.LetnicaLicence,
        QStringLiteral("CATEGORY: ") + (known ? Header.Bands[BandIndex].Category : QString()),
        QStringLiteral("CATEGORY-OVERLAY: ") + (Station.Novinci ? QStringLiteral("NOVINCI") : QString()),
        QStringLiteral("TEAM: ") + Station.Team,
        QStringLiteral("CLUB: ") + Header.RadioClub,
        QStringLiteral("CLAIMED-SCORE: ") + QString::number(data ? data->Score() : 0),
        QStringLiteral("OPERATORS: ") + Header.RCallSign,
        QStringLiteral("NAME: ") + Header.RName,
        QStringLiteral("ADDRESS: ") + Header.RAdress1,
        QStringLiteral("ADDRESS: ") + Header.RAdress2,
    };
    for (const QString &remark : EdiRemarkLines(Header, BandIndex))
        lines << QStringLiteral("SOAPBOX: ") + remark;

    const TContestColumns &c = TContestColumns::Get();
    const QString ownCall = CallColumn(Header.Call, 16);
    Query.Reset();
    while (Query.Next()) {
        const QString time = Query.Text(c.Time);
        QString line = QStringLiteral("QSO:  3500 ") + CabrilloMode(Query.Text(c.Mode)) + QStringLiteral("  ")
            + Query.Text(c.Date) + QLatin1Char(' ') + time.left(2) + time.mid(3, 2) + QLatin1Char(' ') + ownCall
            + ReportPart(Query.Text(c.Sent_RST)) + Station.LetnicaLicence + QStringLiteral("     ")
            + CallColumn(Query.Text(c.Call), 15) + ReportPart(Query.Text(c.Received_RST))
            + Query.Text(c.Received_Exchange);
        lines << line;
    }
    lines << QStringLiteral("END-OF-LOG:");
    return lines;
}

bool ExportKVPCabrillo(const QString &FileName, TQuery &Query, TCustomLog &Log, const TContestHeader &Header,
                       const TCabrilloStation &Station, TBandIndex BandIndex, const QString &ProgramName,
                       const QString &VersionText, const TMessageFunction &Message)
{
    return WriteExportOf(
        FileName, [&] { return CabrilloLines(Query, Log, Header, Station, BandIndex, ProgramName, VersionText); }, Message);
}

TImportResult ImportKVPCabrillo(const QString &FileName, TCustomLog &Log, const QString &Band,
                                const TMessageFunction &Message)
{
    if (const auto result = CheckImportTarget(FileName, Log.Database(), Message))
        return *result;
    QStringList lines;
    QString readError;
    if (!ReadTextLines(FileName, lines, &readError)) {
        Message(readError, mtError, mbOK);
        return TImportResult::Failed;
    }
    return RunImport([&] {
        std::vector<TImportedContact> contacts;
        qsizetype first = 0;
        while (first < lines.size() && !lines.at(first).toUpper().contains(QLatin1String("QSO:")))
            ++first;
        for (qsizetype n = first; n < lines.size(); ++n) {
            const int lineNumber = int(n + 1);
            QString rest = lines.at(n).toUpper().mid(4).trimmed();
            QString frequency, mode, date, time, ownCall, sentReport, ownExchange, call, receivedReport;
            NextCabrilloToken(rest, frequency);
            NextCabrilloToken(rest, mode);
            NextCabrilloToken(rest, date);
            NextCabrilloToken(rest, time);
            NextCabrilloToken(rest, ownCall);
            NextCabrilloToken(rest, sentReport);
            NextCabrilloToken(rest, ownExchange);
            NextCabrilloToken(rest, call);
            NextCabrilloToken(rest, receivedReport);
            QString receivedExchange;
            NextCabrilloToken(rest, receivedExchange);
            if (call.isEmpty())
                continue;  // "END-OF-LOG:" and the like
            TImportedContact contact;
            contact.Line = lineNumber;
            contact.Call = call;
            try {
                contact.Date = ParseDMY(date.mid(8, 2) + QLatin1Char('.') + date.mid(5, 2) + QLatin1Char('.')
                                        + date.left(4));
                if (date.size() != 10)
                    throw EConvertError(date);
            } catch (const EConvertError &) {
                ThrowImportError(FileName, lineNumber, QStringLiteral("not a date"), date);
            }
            try {
                if (time.size() != 4)
                    throw EConvertError(time);
                contact.Time = ParseHM(time.left(2) + QLatin1Char(':') + time.mid(2, 2));
            } catch (const EConvertError &) {
                ThrowImportError(FileName, lineNumber, QStringLiteral("not a time"), time);
            }
            bool ok = false;
            const qint64 kHz = frequency.toLongLong(&ok);
            if (!ok)
                ThrowImportError(FileName, lineNumber, QStringLiteral("not a frequency"), frequency);
            contact.Band = FrequencyToBand(kHz * 1000);
            if (contact.Band.isEmpty())
                ThrowImportError(FileName, lineNumber, QStringLiteral("frequency in no band"), frequency);
            contact.Mode = mode == QLatin1String("PH") ? QStringLiteral("SSB") : QStringLiteral("CW");
            contact.SentRST = sentReport;
            contact.ReceivedRST = receivedReport;
            contact.ReceivedExchange = receivedExchange;
            contact.Points = mode == QLatin1String("PH") ? 1 : 2;
            contacts.push_back(std::move(contact));
        }

        TDatabase &database = *Log.Database();
        TTransaction transaction(database);
        TQuery remove(database, QStringLiteral("DELETE FROM %1 WHERE Band=:Band").arg(ContestTableName));
        remove.BindText(QStringLiteral("Band"), Band);
        remove.Exec();
        AssignSentNumbers(database, FileName, contacts);
        TContactInserter inserter(database);
        for (const TImportedContact &contact : contacts)
            inserter.Insert(FileName, contact);
        transaction.Commit();
    }, Message);
}
