/*
 * Shared steps for importing a contact file, each of which reports a problem by throwing
 * EImportError. They guard the file before it is read (CheckImportTarget, the byte limit in
 * ReadImportFile, CheckImportCount) and parse fixed-width digit fields into dates and times. They
 * handle contacts on bands the contest lacks (LeaveOutOtherBands), remove contacts already in the
 * log (TakeOutClashes), number contacts with no sent number (AssignSentNumbers) and write the rows
 * (StoreImportedContacts). ImportSummary and TBandTally build the texts shown afterwards.
 * RunImport wraps a whole import, turning EImportError, database and allocation failures into one
 * message and Failed.
 */
#include "reports/contact_import.h"
#include "platform/text_file.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "platform/database.h"
#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

// Returns a copy in which each character of Unicode category Other_Control becomes '?', so a NUL
// or a line break read from a file cannot split a one-line error message; every other character is
// kept.
QString PrintableValue(const QString &Value)
{
    QString text = Value;
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

void ThrowImportError(const QString &FileName, int Line, const QString &What, const QString &Value)
{
    // Only the file name is shown, never its folder, and the value passes through PrintableValue
    // so the whole message stays on one line.
    throw EImportError(QStringLiteral("Error: file %1, line %2: %3 '%4'")
                           .arg(QFileInfo(FileName).fileName(), QString::number(Line), What, PrintableValue(Value)));
}

void ThrowFileError(const QString &FileName, const QString &What)
{
    throw EImportError(QFileInfo(FileName).fileName() + QStringLiteral(": ") + What);
}

QByteArray ReadImportFile(const QString &FileName)
{
    QFile file(FileName);
    if (!OpenRegularFile(file, nullptr))
        ThrowFileError(FileName, QStringLiteral("the file could not be read."));
    // The size is checked before reading, so a huge file is refused without loading any of it.
    if (file.size() > MaxImportFileBytes)
        ThrowFileError(FileName, QStringLiteral("the file is too large to import (more than %1 MB).")
                                     .arg(MaxImportFileBytes / (1024 * 1024)));
    // Reading at most one byte past the limit bounds memory even if the file grew after the size
    // check; the second test catches exactly that case.
    QByteArray bytes = file.read(MaxImportFileBytes + 1);
    if (bytes.size() > MaxImportFileBytes)
        ThrowFileError(FileName, QStringLiteral("the file is too large to import (more than %1 MB).")
                                     .arg(MaxImportFileBytes / (1024 * 1024)));
    return bytes;
}

int DigitsValue(QStringView Digits)
{
    // At most nine digits keep the value below one billion, so value * 10 can never overflow an
    // int; empty text also gives -1.
    if (Digits.isEmpty() || Digits.size() > 9)
        return -1;
    int value = 0;
    for (const QChar c : Digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        // Example: "0512" passes through 0, 5, 51 and 512.
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QDate DateOfDigits(QStringView Year, QStringView Month, QStringView Day)
{
    const int year = DigitsValue(Year), month = DigitsValue(Month), day = DigitsValue(Day);
    // The exact widths reject fields such as "5" for a month or "024" for a day, which DigitsValue
    // alone would accept.
    if (Year.size() != 4 || Month.size() != 2 || Day.size() != 2 || year < 0 || month < 0 || day < 0)
        return QDate();
    return QDate(year, month, day);  // invalid when there is no such day
}

QTime TimeOfDigits(QStringView Hours, QStringView Minutes)
{
    const int hours = DigitsValue(Hours), minutes = DigitsValue(Minutes);
    // Each part needs exactly two digits, 00-23 and 00-59; "7" or "24" gives an invalid QTime.
    if (Hours.size() != 2 || Minutes.size() != 2 || hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return QTime();
    return QTime(hours, minutes);
}

void AssignSentNumbers(TDatabase &Database, const QString &FileName, std::vector<TImportedContact> &Contacts)
{
    // NumberContacts reaches each contact through the lambda, which hands out its TContactRow base
    // by index; when it returns no index, nothing is thrown here.
    const std::optional<size_t> taken =
        NumberContacts(Database, Contacts.size(), [&Contacts](size_t i) -> TContactRow & { return Contacts[i]; });
    if (taken) {
        const TImportedContact &contact = Contacts[*taken];
        // A returned contact that still has no sent number means its band ran out of numbers past
        // MaxNumber; one that has a number means that number clashes with a stored one.
        if (!contact.SentNumber)
            ThrowImportError(FileName, contact.Line,
                             QStringLiteral("no sent number is left on %1 (the numbers end at %2), contact")
                                 .arg(contact.Band)
                                 .arg(MaxNumber),
                             contact.Call);
        // Reached only when SentNumber is set, because ThrowImportError never returns; value_or(0)
        // only satisfies the optional's type.
        ThrowImportError(FileName, contact.Line,
                         QStringLiteral("the number %1 on %2 is already taken, contact")
                             .arg(contact.SentNumber.value_or(0))
                             .arg(contact.Band),
                         contact.Call);
    }
}

void StoreImportedContacts(TCustomLog &Log, const QString &FileName, const std::vector<TImportedContact> &Contacts)
{
    // One writer serves every contact; Finish runs only after every Add has succeeded, so any
    // exception leaves the writer unfinished.
    TContactWriter writer(Log);
    for (const TImportedContact &contact : Contacts) {
        try {
            writer.Add(contact);
        } catch (const EDatabaseError &error) {
            // A row equal in its key to a stored one; any other failure is the file's as a whole.
            if ((error.Code() & 0xff) != SQLITE_CONSTRAINT)
                throw;
            ThrowImportError(FileName, contact.Line, QStringLiteral("the contest file refused the contact"), contact.Call);
        }
    }
    writer.Finish();
}

std::optional<TImportResult> CheckImportTarget(const QString &FileName, const TDatabase *Database,
                                               const TMessageFunction &Message)
{
    // The file test comes before the database test, so a missing file gives NoFile silently even
    // when no contest is open.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return TImportResult::NoFile;
    if (!Database) {
        Message(QStringLiteral("No contest is open."), mtError, mbOK);
        return TImportResult::Failed;
    }
    return std::nullopt;
}

namespace {

QString CountText(qsizetype count)
{
    // Only exactly one is singular; "0 contacts" and "2 contacts" both use the plural.
    return count == 1 ? QStringLiteral("1 contact") : QStringLiteral("%1 contacts").arg(count);
}

// "3 on 144 MHz, 1 on 20M", bands in the order they first come.
QString BandCounts(const std::vector<QString> &labels)
{
    TBandTally tally;
    for (const QString &label : labels)
        tally.Add(label);
    return tally.Text();
}

// Call, date, time, band and mode of a contact as one text; minutes since 1 January 4713 BC
// stand for the date and time.
QString ClashKey(const QString &call, const QDate &date, const QTime &time, const QString &band, const QString &mode)
{
    // Example: 14:05 is 845 minutes into the day, added to the Julian day times 1440, so contacts
    // within the same minute give equal keys; the integer division drops seconds. An invalid time
    // adds -1.
    const qint64 minute = date.toJulianDay() * 1440 + (time.isValid() ? time.msecsSinceStartOfDay() / 60000 : -1);
    QString key;
    key.reserve(call.size() + band.size() + mode.size() + 16);
    // Call and mode are upper-cased, so "dl1abc" matches "DL1ABC"; the band is compared exactly as
    // it stands.
    key += call.toUpper();
    key += QLatin1Char('|');
    key += QString::number(minute);
    key += QLatin1Char('|');
    key += band;
    key += QLatin1Char('|');
    key += mode.toUpper();
    return key;
}

}

void CheckImportCount(const QString &FileName, size_t Count)
{
    // The size is shown in MB with one decimal; for example, 157286400 bytes shows as 150.0.
    if (Count > MaxImportContacts)
        ThrowFileError(FileName, QStringLiteral("the file (%1 MB) holds more than %2 contacts, more than a contest log "
                                                "holds; it is not imported.")
                                     .arg(QString::number(double(QFileInfo(FileName).size()) / (1024 * 1024), 'f', 1))
                                     .arg(MaxImportContacts));
}

void TBandTally::Add(const QString &Label)
{
    // A label seen for the first time is appended to FOrder and given count 0, so FOrder keeps
    // first-seen order while FCounts holds the counts; FTotal grows on every Add, repeats
    // included.
    auto it = FCounts.find(Label);
    if (it == FCounts.end()) {
        FOrder << Label;
        it = FCounts.insert(Label, 0);
    }
    ++*it;
    ++FTotal;
}

QString TBandTally::Text() const
{
    QStringList parts;
    // Every label is named in full, with no cut and no control-character replacement, unlike
    // Text(MaxNamed).
    for (const QString &label : FOrder)
        parts << QStringLiteral("%1 on %2").arg(FCounts.value(label)).arg(label);
    return parts.join(QStringLiteral(", "));
}

QString TBandTally::Text(qsizetype MaxNamed) const
{
    QStringList parts;
    qsizetype named = 0;
    // Only the first MaxNamed labels are named; named sums their counts, so FTotal - named is what
    // the trailing text reports.
    for (qsizetype i = 0; i < FOrder.size() && i < MaxNamed; ++i) {
        const QString &label = FOrder.at(i);
        const qsizetype count = FCounts.value(label);
        named += count;
        // The label is cut to MaxLabelLength (20) characters and made printable, with "..." added
        // when it was cut.
        QString shown = PrintableValue(label.left(MaxLabelLength));
        if (label.size() > MaxLabelLength)
            shown += QStringLiteral("...");
        parts << QStringLiteral("%1 on %2").arg(count).arg(shown);
    }
    QString text = parts.join(QStringLiteral(", "));
    // Example: 12 bands, MaxNamed 10 and 30 contacts, 25 of them on the named bands, end in " ...
    // and 5 more on 2 other bands".
    if (FOrder.size() > MaxNamed)
        text += QStringLiteral(" ... and %1 more on %2 other bands").arg(FTotal - named).arg(FOrder.size() - MaxNamed);
    return text;
}

QString LeftOutLabel(const TImportedContact &Contact)
{
    if (!Contact.Band.isEmpty())
        return Contact.Band;
    return Contact.BandLabel.isEmpty() ? QStringLiteral("no band") : Contact.BandLabel;
}

std::optional<TImportResult> LeaveOutOtherBands(const QString &FileName, size_t Kept, const TBandTally &LeftOut,
                                                const TMessageFunction &Message)
{
    // With nothing left out, the import goes on without a question.
    if (LeftOut.Total() == 0)
        return std::nullopt;
    const QString counts = LeftOut.Text(MaxNamedBands);
    // With no contact kept there is nothing to ask about, so the import fails, naming the left-out
    // counts.
    if (Kept == 0)
        ThrowFileError(FileName, QStringLiteral("no contact on a band of this contest (%1)").arg(counts));
    const QString question = QStringLiteral("%1: %2 on bands this contest does not hold will be left out: %3.\n"
                                            "Import the other %4?")
                                 .arg(QFileInfo(FileName).fileName(), CountText(LeftOut.Total()), counts,
                                      CountText(qsizetype(Kept)));
    // Any answer other than mrYes cancels the import.
    if (Message(question, mtConfirmation, mbYes | mbNo) != mrYes)
        return TImportResult::Cancelled;
    return std::nullopt;
}

std::vector<TImportedContact> TakeOutClashes(TDatabase &Database, std::vector<TImportedContact> &Contacts)
{
    // keys holds the keys of stored contacts and of contacts already kept from the file, so a
    // later repeat within the file is also a clash.
    QSet<QString> keys;
    keys.reserve(qsizetype(Contacts.size()));
    QSet<QString> bandsRead;
    // The query is bound and run once per distinct band, the first time a contact of that band
    // comes, so only the bands the file uses are read.
    TQuery stored(Database, QStringLiteral("SELECT Call, Date, Time, Mode FROM %1 WHERE Band=:Band").arg(ContestTableName));
    std::vector<TImportedContact> kept, clashes;
    kept.reserve(Contacts.size());
    for (TImportedContact &contact : Contacts) {
        if (!bandsRead.contains(contact.Band)) {
            bandsRead.insert(contact.Band);
            stored.BindText(QStringLiteral("Band"), contact.Band);
            while (stored.Next())
                keys.insert(ClashKey(stored.Text(0), stored.Date(1), stored.Time(2), contact.Band, stored.Text(3)));
        }
        const QString key = ClashKey(contact.Call, contact.Date, contact.Time, contact.Band, contact.Mode);
        if (keys.contains(key)) {
            // Both lists keep file order, because each contact is moved into one of them as it
            // comes.
            clashes.push_back(std::move(contact));
        } else {
            keys.insert(key);
            kept.push_back(std::move(contact));
        }
    }
    // Every element of Contacts was moved from, so replacing the vector leaves only the kept
    // contacts.
    Contacts = std::move(kept);
    return clashes;
}

QString StoredSummary(const QString &FileName, const std::vector<QString> &Bands)
{
    const QString name = QFileInfo(FileName).fileName();
    if (Bands.empty())
        return name + QStringLiteral(": no contact stored.");
    return QStringLiteral("%1: %2 stored: %3.").arg(name, CountText(qsizetype(Bands.size())), BandCounts(Bands));
}

QString RemarksCutText(qsizetype Count, const QString &FirstWhere)
{
    if (Count == 0)
        return QString();
    // QString::arg fills the lowest-numbered placeholder everywhere it occurs, so MaxRemarksLength
    // fills both %2; then "was" or "were" and FirstWhere fill %3 and %4.
    return QStringLiteral("\n%1 longer than %2 characters %3 shortened to %2 (the first: %4).")
        .arg(Count == 1 ? QStringLiteral("1 remark") : QStringLiteral("%1 remarks").arg(Count))
        .arg(MaxRemarksLength)
        .arg(Count == 1 ? QStringLiteral("was") : QStringLiteral("were"), FirstWhere);
}

QString ImportSummary(const QString &FileName, const std::vector<TImportedContact> &Stored,
                      const std::vector<TImportedContact> &Clashes)
{
    std::vector<QString> bands;
    bands.reserve(Stored.size());
    for (const TImportedContact &contact : Stored)
        bands.push_back(contact.Band);
    QString text = StoredSummary(FileName, bands);
    if (!Clashes.empty()) {
        // Clashes keeps file order, so front is the earliest clashing contact.
        const TImportedContact &first = Clashes.front();
        text += QStringLiteral("\n%1 already in the log, not stored again (the first: line %2, %3 %4 %5 on %6).")
                    .arg(CountText(qsizetype(Clashes.size())))
                    .arg(first.Line)
                    .arg(first.Call, first.Date.toString(QStringLiteral("dd.MM.yyyy")),
                         first.Time.toString(QStringLiteral("HH:mm")), first.Band);
    }
    qsizetype cut = 0;
    const TImportedContact *firstCut = nullptr;
    // The lowest line is chosen whatever the vector's order; cut counts every shortened remark.
    for (const TImportedContact &contact : Stored)
        if (contact.RemarksCut) {
            ++cut;
            if (!firstCut || contact.Line < firstCut->Line)
                firstCut = &contact;
        }
    if (firstCut)
        text += RemarksCutText(cut, QStringLiteral("line %1").arg(firstCut->Line));
    return text;
}

TImportResult RunImport(const QString &FileName, const std::function<TImportResult()> &Import,
                        const TMessageFunction &Message)
{
    // Only EImportError, EDatabaseError and std::bad_alloc are caught, each followed by Failed;
    // any other exception propagates.
    try {
        return Import();
    } catch (const EImportError &error) {
        Message(error.Message(), mtError, mbOK);
    } catch (const EDatabaseError &) {
        // The engine's own error text is never shown, only this fixed message naming the file.
        Message(QFileInfo(FileName).fileName()
                    + QStringLiteral(": the contacts could not be stored, the contest file refused them. "
                                     "Nothing was imported."),
                mtError, mbOK);
    } catch (const std::bad_alloc &) {
        Message(QFileInfo(FileName).fileName() + QStringLiteral(": the file is too large to import."), mtError, mbOK);
    }
    return TImportResult::Failed;
}
