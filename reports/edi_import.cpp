#include "reports/edi_import.h"
#include "core/common.h"
#include "core/contact_checks.h"
#include "core/contact_writer.h"
#include "core/contest_table.h"
#include "reports/contact_import.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

// A file that breaks the header order; the text is the message shown.
class EEdiFormatError : public std::runtime_error {
public:
    explicit EEdiFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

bool AllDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A number field: digits only. A sign or a blank is no EDI number, and "-1" would be written
// back as "0-1".
int TextToInt(const QString &text)
{
    bool ok = !text.isEmpty() && AllDigits(text);
    const int value = ok ? text.toInt(&ok, 10) : 0;
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// "hhmm": exactly four digits ("149" is no time, not 14:09).
QTime TimeOf(const QString &field)
{
    if (field.size() != 4 || !AllDigits(field))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(field));
    return ParseHM(field.left(2) + QLatin1Char(':') + field.mid(2, 2));
}

// The lines of the file, read one after the other as they are needed (the file is never held
// whole); past the end every line is empty. A file that cannot be read, or is larger than every
// import takes, is an EImportError.
class TEdiLines {
public:
    explicit TEdiLines(const QString &fileName) : FileName(fileName)
    {
        if (!Reader.Open(fileName, MaxImportFileBytes))
            throw EImportError(Reader.ErrorText());
    }

    // The next line; LineNumber() is its number from 1.
    QString Next()
    {
        ++Number;
        QString line;
        if (!Ended && !Reader.ReadLine(line)) {
            if (!Reader.ErrorText().isEmpty())
                throw EImportError(Reader.ErrorText());
            Ended = true;
        }
        return line;
    }
    // The next line split into its first KeyLength characters and the rest.
    void ReadEdiLine(int keyLength, QString &key, QString &value)
    {
        const QString line = Next();
        key = line.left(keyLength);
        value = line.mid(keyLength);
    }
    int LineNumber() const { return Number; }
    bool PastEnd() const { return Ended; }

    // A conversion error of the current line, naming the file and the line.
    [[noreturn]] void LineError(const EConvertError &error) const { Error(Number, error.Message()); }
    // An error of a line, naming the file and the line.
    [[noreturn]] void Error(int lineNumber, const QString &what) const
    {
        throw EConvertError(FileName + QStringLiteral(", line ") + QString::number(lineNumber) + QStringLiteral(": ")
                            + what);
    }

    [[noreturn]] void EdiFormatError(int lineNumber, const QString &expected) const
    {
        throw EEdiFormatError(QStringLiteral("Error: file ") + FileName + QStringLiteral(" is not an vaild edi file (line")
                              + QString::number(lineNumber) + QStringLiteral(" must be '") + expected
                              + QStringLiteral("')"));
    }

private:
    QString FileName;
    TTextLineReader Reader;
    int Number = 0;
    bool Ended = false;
};

// The contact lines, checked and converted, each with whether it is claimed: a contact the
// file marks "D" (the organiser's duplicate) or without a received number is not. The file's
// marks are not kept: the contest's rules give them again, as they give the points.
struct TEdiFile {
    TContestHeader Header;
    TBandIndex Band = 0;
    std::vector<TImportedContact> Contacts;
    std::vector<bool> Claimed;
};

// A [Remarks] section longer than this is no comment of a contest log (the contest data dialog
// already asks about one of more than 100 lines); it is refused rather than held.
constexpr int MaxEdiRemarkLines = 1000;

// Header keys of lines 2 to 20 and 23 to 37.
const char *const StationKeys[] = {"TName=", "TDate=", "PCall=", "PWWLo=", "PExch=", "PAdr1=", "PAdr2=",
                                   "PSect=", "PBand=", "PClub=", "RName=", "RCall=", "RAdr1=", "RAdr2=",
                                   "RPoCo=", "RCity=", "RCoun=", "RPhon=", "RHBBS="};
const char *const EquipmentKeys[] = {"STXEq=", "SPowe=", "SRXEq=", "SAnte=", "SAntH=", "CQSOs=", "CQSOP=", "CWWLs=",
                                     "CWWLB=", "CExcs=", "CExcB=", "CDXCs=", "CDXCB=", "CToSc=", "CODXC="};

// A value as a message names it: at most 40 characters, a control character (a NUL) as "?".
QString Shown(const QString &value)
{
    return PrintableValue(value.left(40));
}

// A date of the file: a day of the calendar within the years a contact may have.
QDate ContestDate(const QDate &date, const QString &text)
{
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(Shown(text)));
    if (!IsContactDate(date))
        throw EConvertError(
            QStringLiteral("'%1' is not a date from %2 to %3").arg(Shown(text)).arg(FirstContactYear).arg(LastContactYear()));
    return date;
}

// "yyyymmdd" at a position of the TDate value: eight digits, no blank or other character.
QDate DateAt(const QString &value, int from)
{
    const QString text = value.mid(from, 8);
    const QStringView digits(text);
    const QDate date = text.size() == 8 ? DateOfDigits(digits.left(4), digits.mid(4, 2), digits.mid(6, 2)) : QDate();
    return ContestDate(date, text);
}

// Checks a value as the entry line would hold it; a value it cannot hold is a conversion error.
void Require(bool ok, const QString &value, const char *what)
{
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not %2").arg(Shown(value), QLatin1String(what)));
}

// A number field within the number columns' range.
int NumberIn(const QString &text, int lowest)
{
    const int value = TextToInt(text);
    if (value < lowest || value > MaxNumber)
        throw EConvertError(QStringLiteral("'%1' is not a number from %2 to %3").arg(text).arg(lowest).arg(MaxNumber));
    return value;
}

// A report as the report editor keeps it; none stays empty.
QString ReportOf(const QString &field)
{
    Require(field.isEmpty() || IsReportText(field), field, "a report");
    return ReportAsStored(field);
}

// One contact line; Claimed := whether it is claimed (not marked "D", a received number not 0).
TImportedContact ReadContact(const QString &line, const QString &band, int century, bool &claimed)
{
    TImportedContact contact;
    QString rest = line;
    QString field;
    auto next = [&rest, &field]() -> const QString & {
        SplitAtSemicolon(rest, field);
        return field;
    };
    // "yymmdd", six digits: the century comes from the contest's start date.
    next();
    const QString year = QString::number(century) + field.left(2);
    const QStringView digits(field);
    contact.Date = ContestDate(field.size() == 6 ? DateOfDigits(year, digits.mid(2, 2), digits.mid(4, 2)) : QDate(), field);
    next();
    contact.Time = TimeOf(field);
    contact.Band = band;
    // Calls are stored in capitals, as the entry line types them.
    contact.Call = next().toUpper();
    Require(IsCallText(contact.Call), field, "a call");
    // A code that is not a number is no mode code; an unknown number gives no mode.
    next();
    Require(IsEdiModeCode(field), field, "a mode code");
    contact.Mode = EdiModeName(field);
    contact.SentRST = ReportOf(next());
    next();
    contact.SentNumber = NumberIn(field, 1);
    contact.ReceivedRST = ReportOf(next());
    // No received number stays no value, as the contest table keeps it; it scores like 0.
    next();
    if (!field.isEmpty())
        contact.ReceivedNumber = NumberIn(field, 0);
    contact.ReceivedExchange = next();
    Require(IsExchangeText(field), field, "an exchange");
    contact.ReceivedWWL = QString(next()).replace(QLatin1Char('*'), QLatin1Char('?')).toUpper();
    Require(IsLocatorText(contact.ReceivedWWL), field, "a locator");
    next();  // the file's points
    next();  // New_Exchange
    next();  // New_WWL
    next();  // New_DXCC
    claimed = rest != QLatin1String("D") && contact.ReceivedNumber.value_or(0) != 0;
    return contact;
}

// Reads and checks the whole file; throws EEdiFormatError or EConvertError.
TEdiFile ReadEdiFile(const QString &fileName, const TContestHeader &current)
{
    TEdiFile file;
    file.Header = current;
    TContestHeader &header = file.Header;
    TEdiLines lines(fileName);

    if (lines.Next() != QLatin1String("[REG1TEST;1]"))
        lines.EdiFormatError(1, QStringLiteral("[REG1TEST;1]"));

    QString key;
    QString value;
    QString category;
    QDate dateStart;
    for (const char *expected : StationKeys) {
        lines.ReadEdiLine(6, key, value);
        if (key != QLatin1String(expected))
            lines.EdiFormatError(lines.LineNumber(), QString::fromLatin1(expected));
        switch (lines.LineNumber()) {
        case 2: header.ContestName = value; break;
        case 3:
            try {
                dateStart = DateAt(value, 0);
                header.DateStart = dateStart;
                header.DateEnd = DateAt(value, 9);
            } catch (const EConvertError &error) {
                lines.LineError(error);
            }
            break;
        case 4: header.Call = value; break;
        case 5: header.WWL_sent = value; break;
        case 7: header.Adress1 = value; break;
        case 8: header.Adress2 = value; break;
        case 9: category = value; break;
        case 10:
            file.Band = BandIndexOf(value);
            if (file.Band < 1)
                lines.EdiFormatError(10, QStringLiteral("Unknown frequency ") + value);
            header.Bands[file.Band].Active = true;
            header.Bands[file.Band].Category = category;
            break;
        case 11: header.RadioClub = value; break;
        case 12: header.RName = value; break;
        case 13: header.RCallSign = value; break;
        case 14: header.RAdress1 = value; break;
        case 15:
            if (!value.isEmpty())  // an empty line keeps the responsible operator's second line
                header.RAdress2 = value;
            break;
        case 16: header.RPostalCode = value; break;
        case 17: header.RCity = value; break;
        case 18: header.RCountry = value; break;
        case 19: header.RPhone = value; break;
        case 20: header.RHBBS = value; break;
        default: break;  // PExch is not used
        }
    }

    // The operator lines may hold anything.
    lines.Next();
    lines.Next();

    TBandEquipment &equipment = header.Bands[file.Band];
    for (const char *expected : EquipmentKeys) {
        lines.ReadEdiLine(6, key, value);
        if (key != QLatin1String(expected))
            lines.EdiFormatError(lines.LineNumber(), QString::fromLatin1(expected));
        switch (lines.LineNumber()) {
        case 23: equipment.TX = value; break;
        case 24: equipment.TXPower = value; break;
        case 25: equipment.RX = value; break;
        case 26: equipment.Antennas = value; break;
        case 27: {
            // Above ground before the first ";", above sea level after it.
            const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
            equipment.HeightAboveGround = semicolon < 0 ? value : value.left(semicolon);
            equipment.HeightAboveSea = semicolon < 0 ? QString() : value.mid(semicolon + 1);
            break;
        }
        default: break;  // the claimed totals are worked out again
        }
    }

    if (lines.Next() != QLatin1String("[Remarks]"))
        lines.EdiFormatError(38, QStringLiteral("[Remarks]"));

    const QString recordsKey = QStringLiteral("[QSORecords;");
    QStringList remarks;
    QString line = lines.Next();
    while (line.left(12) != recordsKey) {
        if (lines.PastEnd())
            lines.EdiFormatError(lines.LineNumber(), recordsKey);
        if (remarks.size() >= MaxEdiRemarkLines)
            lines.Error(lines.LineNumber(),
                        QStringLiteral("the [Remarks] section holds more than %1 lines").arg(MaxEdiRemarkLines));
        remarks << line;
        line = lines.Next();
    }
    header.Comments[file.Band] = remarks;
    header.SameCommentForAllBands = false;

    QString count = line.mid(12);
    count.chop(1);
    int contacts = 0;
    try {
        contacts = TextToInt(count);
    } catch (const EConvertError &error) {
        lines.LineError(error);
    }
    // The sent numbers of a band run to MaxNumber: a file of more contacts is no band's log, and
    // its contacts would be held in memory at many times the file's size.
    const int recordsLine = lines.LineNumber();
    if (contacts > MaxNumber)
        lines.Error(recordsLine,
                    QStringLiteral("'%1' counts %2 contacts, more than a band can number (%3)").arg(line).arg(contacts).arg(MaxNumber));
    const QString band = BandName(file.Band);
    const int century = dateStart.year() / 100;
    for (int i = 0; i < contacts; ++i) {
        const QString contactLine = lines.Next();
        if (lines.PastEnd() || contactLine.startsWith(QLatin1String("[END")))
            lines.Error(recordsLine, QStringLiteral("'%1' counts %2 contacts, but %3 contact lines follow it")
                                         .arg(line)
                                         .arg(contacts)
                                         .arg(i));
        bool claimed = true;
        try {
            file.Contacts.push_back(ReadContact(contactLine, band, century, claimed));
        } catch (const EConvertError &error) {
            lines.LineError(error);
        }
        file.Contacts.back().Line = lines.LineNumber();
        file.Claimed.push_back(claimed);
    }

    // The END line, when the file goes on. Anything else there is a contact the count left out.
    const QString end = lines.Next();
    if (!end.isEmpty() && !end.startsWith(QLatin1String("[END")))
        lines.EdiFormatError(lines.LineNumber(), QStringLiteral("[END;"));
    return file;
}

// The contest object's copy of the header, put back when an import fails.
class TLogHeaderState {
public:
    explicit TLogHeaderState(const TCustomLog &log)
        : OwnCall(log.OwnCall), OwnWWL(log.OwnWWL), ContestName(log.ContestName), Address1(log.Address1),
          Address2(log.Address2), DateStart(log.DateStart), DateEnd(log.DateEnd), Operators(log.Operators)
    {
        for (TBandIndex n = 1; n <= TContestHeader::LastBand; ++n)
            Bands[n] = *log.BandData(n);
    }

    void Restore(TCustomLog &log) const
    {
        log.OwnCall = OwnCall;
        log.OwnWWL = OwnWWL;
        log.ContestName = ContestName;
        log.Address1 = Address1;
        log.Address2 = Address2;
        log.DateStart = DateStart;
        log.DateEnd = DateEnd;
        log.Operators = Operators;
        for (TBandIndex n = 1; n <= TContestHeader::LastBand; ++n)
            static_cast<TBandStation &>(*log.BandData(n)) = Bands[n];
    }

private:
    QString OwnCall, OwnWWL, ContestName, Address1, Address2;
    QDateTime DateStart, DateEnd;
    QStringList Operators;
    std::array<TBandStation, TContestHeader::LastBand + 1> Bands;
};

int BandRowCount(TCustomLog &log, const QString &band)
{
    auto query = log.NewQuery(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Band=:Band").arg(ContestTableName));
    query->BindText(QStringLiteral("Band"), band);
    return query->Next() ? query->Int(0) : 0;
}

// Inserts the contacts through the contest's one writer, all in one transaction, after deleting
// the band's rows when asked. The log has its contest table. A sent number already stored on the
// band is refused as every import refuses it (EImportError).
//
// A contact the file marks "D" or that has no received number is stored unclaimed (0 points, no
// mark); every other one is claimed. The writer scores and marks them by the contest's rules in
// sent-number order, whatever order the file has, so the band ends as RecalculateScore leaves it.
void StoreContacts(TCustomLog &log, const QString &fileName, TEdiFile &file, bool deleteBand)
{
    TDatabase &database = *log.Database();
    const QString band = BandName(file.Band);
    TTransaction transaction(database);
    if (deleteBand) {
        TQuery remove(database, QStringLiteral("DELETE FROM %1 WHERE Band=:Band").arg(ContestTableName));
        remove.BindText(QStringLiteral("Band"), band);
        remove.Exec();
    }
    AssignSentNumbers(database, fileName, file.Contacts);
    TContactWriter writer(log);
    for (size_t i = 0; i < file.Contacts.size(); ++i) {
        const TImportedContact &contact = file.Contacts[i];
        try {
            writer.Add(contact, file.Claimed[i]);
        } catch (const EDatabaseError &error) {
            if ((error.Code() & 0xff) != SQLITE_CONSTRAINT)
                throw;
            throw EDatabaseError(QStringLiteral("Line %1: %2 on %3 %4 is already in the log.")
                                     .arg(contact.Line)
                                     .arg(contact.Call, DateToDMY(contact.Date), TimeToHM(contact.Time)),
                                 error.Code());
        }
    }
    writer.Finish();
    transaction.Commit();
}

}

bool IsEdiModeCode(const QString &Code)
{
    const QString code = Code.trimmed();
    const QStringView digits = code.startsWith(QLatin1Char('-')) || code.startsWith(QLatin1Char('+'))
        ? QStringView(code).mid(1)
        : QStringView(code);
    return code.isEmpty()
        || (!digits.isEmpty()
            && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }));
}

QString EdiModeName(const QString &Code)
{
    const QString text = Code.trimmed();
    if (text.isEmpty())
        return QStringLiteral("NONE");
    if (!IsEdiModeCode(text))
        return QString();
    // A number too large for an int is far from 0 to 9.
    bool ok = false;
    const int code = text.toInt(&ok, 10);
    if (!ok)
        return QString();
    switch (code) {
    case 0: return QStringLiteral("NONE");
    case 1: return QStringLiteral("SSB");
    case 2: return QStringLiteral("CW");
    case 3: return QStringLiteral("S/C");
    case 4: return QStringLiteral("C/S");
    case 5: return QStringLiteral("AM");
    case 6: return QStringLiteral("FM");
    case 7: return QStringLiteral("RTTY");
    case 8: return QStringLiteral("SSTV");
    case 9: return QStringLiteral("ATV");
    default: return QString();
    }
}

void SplitAtSemicolon(QString &Text, QString &Head)
{
    const qsizetype semicolon = Text.indexOf(QLatin1Char(';'));
    if (semicolon < 0) {
        Head.clear();
        return;
    }
    Head = Text.left(semicolon);
    Text.remove(0, semicolon + 1);
}

bool ImportEdiFile(const QString &FileName, TContestHeader &Header, TCustomLog &Log, const TMessageFunction &Message,
                   const std::function<void(const QString &)> &Status)
{
    TEdiFile file;
    try {
        file = ReadEdiFile(FileName, Header);
    } catch (const EImportError &importError) {
        Message(importError.Message(), mtError, mbOK);
        return false;
    } catch (const EEdiFormatError &formatError) {
        Message(formatError.Message(), mtError, mbOK);
        return false;
    } catch (const EConvertError &convertError) {
        Message(convertError.Message(), mtError, mbOK);
        return false;
    } catch (const std::bad_alloc &) {
        // The file is read whole before anything changes.
        Message(QStringLiteral("File is too large to import"), mtError, mbOK);
        return false;
    }

    const QString band = BandName(file.Band);
    const TLogHeaderState saved(Log);
    int count = 0;
    try {
        bool deleteBand = false;
        const int stored = BandRowCount(Log, band);
        if (stored > 0)
            deleteBand = Message(QStringLiteral("Do you want to delete existing qso's from log"), mtConfirmation,
                                 mbYes | mbNo) == mrYes;
        // One own locator for distance, bearing and points: the file's.
        ApplyHeaderToLog(file.Header, Log);
        StoreContacts(Log, FileName, file, deleteBand);
        count = (deleteBand ? 0 : stored) + int(file.Contacts.size());
    } catch (const EDatabaseError &databaseError) {
        saved.Restore(Log);
        Message(databaseError.Message(), mtError, mbOK);
        return false;
    } catch (const EImportError &importError) {
        saved.Restore(Log);
        Message(importError.Message(), mtError, mbOK);
        return false;
    } catch (const EConvertError &convertError) {
        saved.Restore(Log);
        Message(convertError.Message(), mtError, mbOK);
        return false;
    } catch (const std::bad_alloc &) {
        saved.Restore(Log);
        Message(QStringLiteral("File is too large to import"), mtError, mbOK);
        return false;
    }
    Header = file.Header;
    if (Status)
        Status(QStringLiteral("Imported ") + QString::number(count) + QStringLiteral(" QSO's"));
    return true;
}

TEdiImportResult ImportFromEDI(const QString &FileName, TContestHeader &Header, TCustomLog &Log,
                               const TMessageFunction &Message, const std::function<void(const QString &)> &Status)
{
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return TEdiImportResult::NoFile;
    return ImportEdiFile(FileName, Header, Log, Message, Status) ? TEdiImportResult::Imported
                                                                 : TEdiImportResult::Failed;
}
