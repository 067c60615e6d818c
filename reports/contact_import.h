// What the ADIF and Cabrillo readers share: the contacts of a file read and checked as a whole
// before anything is written, an error naming the file, line and value, the sent numbers of
// contacts that bring none, and one transaction for the rows.
#pragma once
#include "core/contact_checks.h"
#include "core/contact_writer.h"
#include "platform/messages.h"
#include <QDate>
#include <QHash>
#include <QStringList>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class TCustomLog;
class TDatabase;

enum class TImportResult {
    NoFile,     // no file chosen, or it does not exist: nothing read
    Imported,   // the contacts are stored
    Failed,     // an error was shown; the contest table is unchanged
    Cancelled,  // the operator answered No; the contest table is unchanged
};

// A file that cannot be imported; the text is the message shown.
class EImportError : public std::runtime_error {
public:
    explicit EImportError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// A value as a message shows it: each control character (a NUL, a line break) as "?".
QString PrintableValue(const QString &Value);

// "Error: file <name>, line <n>: <what> '<value>'", the value printable.
[[noreturn]] void ThrowImportError(const QString &FileName, int Line, const QString &What, const QString &Value);

// "<name>: <what>", the file named without its folder.
[[noreturn]] void ThrowFileError(const QString &FileName, const QString &What);

// The bytes of an import file; EImportError naming the file when it cannot be read or is
// larger than MaxImportFileBytes (a contest log is far smaller).
constexpr qint64 MaxImportFileBytes = 100 * 1024 * 1024;
QByteArray ReadImportFile(const QString &FileName);

// The value of a text of 1 to 9 digits; -1 for any other text.
int DigitsValue(QStringView Digits);
// The date or time of digit texts ("2024", "05", "04"; "14", "05"); invalid unless each is
// all digits and they make a date or a time of day.
QDate DateOfDigits(QStringView Year, QStringView Month, QStringView Day);
QTime TimeOfDigits(QStringView Hours, QStringView Minutes);

// One contact of an import file: the row it is stored as and where the file has it. A contact
// without a sent number gets the band's next number; its points and marks come from the contest.
struct TImportedContact : TContactRow {
    int Line = 0;  // where the contact starts in the file
    QString BandLabel;  // the band as the file names it, for the contacts that are left out
    bool RemarksCut = false;  // the file's remark was longer than the log keeps (RemarksToStore)
};

// The most contacts an import takes from one file: far more than a contest log holds, and a
// bound on what a file can make the program hold.
constexpr size_t MaxImportContacts = 100000;
// EImportError naming the file and its size when Count is more than MaxImportContacts.
void CheckImportCount(const QString &FileName, size_t Count);

// Contacts counted by band label, the labels in the order they first come.
class TBandTally {
public:
    void Add(const QString &Label);
    qsizetype Total() const { return FTotal; }
    // "3 on 144 MHz, 1 on 20M". With MaxNamed, a text of bounded length: the first MaxNamed
    // labels, each cut to MaxLabelLength characters and shown printable, and the others counted
    // ("... and 7 more on 5 other bands").
    QString Text() const;
    QString Text(qsizetype MaxNamed) const;
    static constexpr qsizetype MaxLabelLength = 20;

private:
    QStringList FOrder;
    QHash<QString, qsizetype> FCounts;
    qsizetype FTotal = 0;
};

// The band label of a contact left out: its Band, else the file's name of it, else "no band".
QString LeftOutLabel(const TImportedContact &Contact);

// When the reader left out contacts on bands this program lacks or the contest does not hold
// (LeftOut), asks whether to import the Kept others, naming how many of which band are left
// out (the first MaxNamedBands bands named, the others counted). Cancelled when the answer is No; EImportError when Kept is 0; none when the import goes
// on.
constexpr qsizetype MaxNamedBands = 10;
std::optional<TImportResult> LeaveOutOtherBands(const QString &FileName, size_t Kept, const TBandTally &LeftOut,
                                                const TMessageFunction &Message);

// Takes out the contacts equal to a stored contact, or to one earlier in Contacts, in call,
// date, time, band and mode, and returns them: such a contact is already in the log.
std::vector<TImportedContact> TakeOutClashes(TDatabase &Database, std::vector<TImportedContact> &Contacts);

// "<file>: <n> contacts stored: <k> on <band>, ..." for the bands of the stored contacts.
QString StoredSummary(const QString &FileName, const std::vector<QString> &Bands);

// What an import tells of the remarks it shortened (RemarksToStore): "\n<n> remarks longer than
// 40 characters were shortened to 40 (the first: <where>)"; empty when Count is 0.
QString RemarksCutText(qsizetype Count, const QString &FirstWhere);

// What a finished import tells: "<file>: <n> contacts stored: <k> on <band>, ..." and, when
// some contacts were already in the log, how many and the first of them, and how many stored
// remarks were shortened and the line of the first.
QString ImportSummary(const QString &FileName, const std::vector<TImportedContact> &Stored,
                      const std::vector<TImportedContact> &Clashes);

// Gives every contact without a sent number the next number of its band, in file order,
// above the band's stored numbers and the file's own numbers. The file's contacts may share a
// number on a band (two stations gave it), but a sent number already stored on the band is
// refused (EImportError naming the first such contact), since the band and the number identify
// a stored contact. A band whose numbers would run past MaxNumber is refused the same way.
void AssignSentNumbers(TDatabase &Database, const QString &FileName, std::vector<TImportedContact> &Contacts);

// Stores the contacts through the contest's one writer, inside the caller's transaction, each
// scored and marked by Log's rules as the entry line would: the bands they reach end as a
// rescoring leaves them. EImportError naming a contact's line and call when the engine refuses
// its row (a contact equal in date, time, band, number and call to a stored one).
void StoreImportedContacts(TCustomLog &Log, const QString &FileName, const std::vector<TImportedContact> &Contacts);

// Before a file is read: NoFile when FileName names no file; Failed, with "No contest is open."
// shown through Message, without a contest table (Database null); none when the import goes on.
std::optional<TImportResult> CheckImportTarget(const QString &FileName, const TDatabase *Database,
                                               const TMessageFunction &Message);

// Runs Import (reading, checking and storing one file): an import or database error it throws
// is shown through Message and gives Failed (a database error as a plain text naming the file,
// never the engine's own); otherwise Import's result.
TImportResult RunImport(const QString &FileName, const std::function<TImportResult()> &Import,
                        const TMessageFunction &Message);
