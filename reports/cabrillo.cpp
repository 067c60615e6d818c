#include "reports/cabrillo.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "core/frequency.h"
#include "core/locator.h"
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
    CheckExportCall(Header.Call, QStringLiteral("the station"));
    const QString ownCall = CallColumn(Header.Call, 16);
    Query.Reset();
    while (Query.Next()) {
        CheckExportCall(Query.Text(c.Call), ExportContactText(Query.Text(c.Band), Query.Text(c.Date), Query.Text(c.Time)));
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
        FileName,
        [&] {
            TScoredReading reading(Log, {BandName(BandIndex)});
            const QStringList lines = CabrilloLines(Query, Log, Header, Station, BandIndex, ProgramName, VersionText);
            reading.Commit();
            return lines;
        },
        Message);
}

namespace {

// A QSO line is far shorter; a longer one is refused before it is split into words.
constexpr qsizetype MaxQSOLineLength = 1000;

// The band of a QSO line's frequency: kHz ("3500", "144300"), or a band as Cabrillo names
// the bands from 50 MHz up ("144", "1.2G"); empty for any other text.
QString CabrilloBand(const QString &token)
{
    static const struct {
        const char *name;
        const char *band;
    } designators[] = {
        {"50", "50 MHz"},    {"70", "70 MHz"},    {"144", "144 MHz"},  {"432", "432 MHz"}, {"1.2G", "1,3 GHz"},
        {"2.3G", "2,3 GHz"}, {"3.4G", "3,4 GHz"}, {"5.7G", "5,7 GHz"}, {"10G", "10 GHz"},  {"24G", "24 GHz"},
        {"47G", "47 GHz"},   {"75G", "76 GHz"},   {"241G", "248 GHz"},
    };
    for (const auto &d : designators)
        if (token == QLatin1String(d.name))
            return QString::fromLatin1(d.band);
    const int kHz = DigitsValue(token);
    return kHz < 0 ? QString() : FrequencyToBand(qint64(kHz) * 1000);
}

// The contact of one QSO line (its words after "QSO:"), every word checked against its column:
// frequency, mode, date, time, own call, sent report, own exchange (any words but a call), call,
// received report, received exchange (the rest). The first call after the sent report that a
// report follows is the worked call, and a call sign before it refuses the line, so a word in
// the wrong column never shifts the others.
TImportedContact ReadQSOLine(const QStringList &words, int lineNumber, const QString &fileName, const QString &band)
{
    const auto word = [&words](qsizetype i) { return i < words.size() ? words.at(i) : QString(); };
    const auto fail = [&](const QString &what, const QString &value) {
        ThrowImportError(fileName, lineNumber, what, value.left(40));
    };
    TImportedContact contact;
    contact.Line = lineNumber;
    const QString frequency = word(0);
    contact.Band = CabrilloBand(frequency);
    if (contact.Band.isEmpty())
        fail(QStringLiteral("not a frequency of a band"), frequency);
    if (contact.Band != band)
        fail(QStringLiteral("frequency not on %1").arg(band), frequency);
    const QString mode = word(1);
    if (mode == QLatin1String("PH"))
        contact.Mode = QStringLiteral("SSB");
    else if (mode == QLatin1String("CW") || mode == QLatin1String("FM"))
        contact.Mode = mode;
    else
        fail(QStringLiteral("not a mode (PH, CW or FM)"), mode);
    const QString date = word(2);
    if (date.size() == 10 && date.at(4) == QLatin1Char('-') && date.at(7) == QLatin1Char('-'))
        contact.Date = DateOfDigits(QStringView(date).left(4), QStringView(date).mid(5, 2), QStringView(date).mid(8, 2));
    if (!contact.Date.isValid())
        fail(QStringLiteral("not a date"), date);
    if (!IsContactDate(contact.Date))
        fail(QStringLiteral("not a date from %1 to %2").arg(FirstContactYear).arg(LastContactYear()), date);
    const QString time = word(3);
    if (time.size() == 4)
        contact.Time = TimeOfDigits(QStringView(time).left(2), QStringView(time).mid(2, 2));
    if (!contact.Time.isValid())
        fail(QStringLiteral("not a time"), time);
    if (!IsCallText(word(4)))
        fail(QStringLiteral("not a call"), word(4));
    contact.SentRST = word(5);
    if (!IsReportText(contact.SentRST))
        fail(QStringLiteral("not a report"), contact.SentRST);
    contact.SentRST = ReportAsStored(contact.SentRST);
    // Own exchange words may be anything but a call sign followed by no report: a locator
    // ("JN76TA") is none, another call sign is a worked call whose report is missing.
    qsizetype call = 6;
    for (; call < words.size(); ++call) {
        const QString &text = words.at(call);
        if (IsLocator(text) || !IsCallText(text))
            continue;
        if (IsReportText(word(call + 1)))
            break;
        if (IsCallSignText(text))
            fail(QStringLiteral("no report after the call"), words.mid(call, 2).join(QLatin1Char(' ')));
    }
    if (call >= words.size())
        fail(QStringLiteral("no call followed by a report"), words.mid(6).join(QLatin1Char(' ')));
    contact.Call = words.at(call);
    contact.ReceivedRST = ReportAsStored(words.at(call + 1));
    contact.ReceivedExchange = words.mid(call + 2).join(QLatin1Char(' '));
    if (contact.ReceivedExchange.size() > MaxExchangeLength)
        fail(QStringLiteral("exchange longer than %1 characters").arg(MaxExchangeLength), contact.ReceivedExchange);
    if (!IsExchangeText(contact.ReceivedExchange))
        fail(QStringLiteral("not an exchange"), contact.ReceivedExchange);
    return contact;
}

}

TImportResult ImportKVPCabrillo(const QString &FileName, TCustomLog &Log, const QString &Band,
                                const TMessageFunction &Message)
{
    if (const auto result = CheckImportTarget(FileName, Log.Database(), Message))
        return *result;
    return RunImport(FileName, [&] {
        // Line by line through the text, so that a file holds no more than its text and contacts.
        const QString text = DecodeText(ReadImportFile(FileName));
        std::vector<TImportedContact> contacts;
        int number = 0;
        for (qsizetype start = 0; start <= text.size();) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = text.size();
            const QStringView line = QStringView(text).mid(start, end - start);
            start = end + 1;
            ++number;
            // Words are parted by blanks or tabs; only "QSO:" lines are contacts ("X-QSO:" lines
            // are contacts the log leaves out).
            const QStringView trimmed = line.trimmed();
            if (!trimmed.startsWith(QLatin1String("QSO:"), Qt::CaseInsensitive)
                || (trimmed.size() > 4 && !trimmed[4].isSpace()))
                continue;
            if (trimmed.size() > MaxQSOLineLength)
                ThrowImportError(FileName, number,
                                 QStringLiteral("QSO line longer than %1 characters").arg(MaxQSOLineLength),
                                 trimmed.left(40).toString());
            const QStringList words = trimmed.toString().toUpper().simplified().split(QLatin1Char(' '));
            CheckImportCount(FileName, contacts.size() + 1);
            contacts.push_back(ReadQSOLine(words.mid(1), number, FileName, Band));
        }
        if (contacts.empty())
            ThrowFileError(FileName, QStringLiteral("no QSO line"));

        TDatabase &database = *Log.Database();
        bool replace = false;
        {
            TQuery stored(database, QStringLiteral("SELECT 1 FROM %1 WHERE Band=:Band LIMIT 1").arg(ContestTableName));
            stored.BindText(QStringLiteral("Band"), Band);
            if (stored.Next())
                replace = Message(QStringLiteral("Do you want to delete existing qso's from log"), mtConfirmation,
                                  mbYes | mbNo)
                    == mrYes;
        }
        TTransaction transaction(database);
        if (replace) {
            TQuery remove(database, QStringLiteral("DELETE FROM %1 WHERE Band=:Band").arg(ContestTableName));
            remove.BindText(QStringLiteral("Band"), Band);
            remove.Exec();
        }
        const std::vector<TImportedContact> clashes = TakeOutClashes(database, contacts);
        AssignSentNumbers(database, FileName, contacts);
        StoreImportedContacts(Log, FileName, contacts);
        transaction.Commit();
        Message(ImportSummary(FileName, contacts, clashes), mtInformation, mbOK);
        return TImportResult::Imported;
    }, Message);
}
