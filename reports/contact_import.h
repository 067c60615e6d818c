// What the ADIF and Cabrillo readers share: the contacts of a file read and checked as a whole
// before anything is written, an error naming the file, line and value, the sent numbers of
// contacts that bring none, and one transaction for the rows.
#pragma once
#include "platform/messages.h"
#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class TDatabase;
class TQuery;

enum class TImportResult {
    NoFile,    // no file chosen, or it does not exist: nothing read
    Imported,  // the contacts are stored
    Failed,    // an error was shown; the contest table is unchanged
};

// A file that cannot be imported; the text is the message shown.
class EImportError : public std::runtime_error {
public:
    explicit EImportError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// "Error: file <name>, line <n>: <what> '<value>'".
[[noreturn]] void ThrowImportError(const QString &FileName, int Line, const QString &What, const QString &Value);

// A whole number of a file; EImportError naming the line and the text when it is not one.
int ImportNumber(const QString &FileName, int Line, const QString &What, const QString &Text);

// One contact of an import file as it is stored.
struct TImportedContact {
    int Line = 0;  // where the contact starts in the file
    QDate Date;
    QTime Time;
    QString Call;
    QString Band;
    QString Mode;
    QString SentRST;
    QString ReceivedRST;
    QString ReceivedWWL;
    QString ReceivedExchange;
    std::optional<int> SentNumber;      // none: the band's next number is given
    std::optional<int> ReceivedNumber;
    std::optional<int> Points;
    std::optional<int> Distance;
    std::optional<int> Azimuth;
    QString Duplicate;
};

// Gives every contact without a sent number the next number of its band, in file order,
// above the band's stored numbers and the file's own numbers. A sent number already stored on
// the band, or given twice in the file, is refused (EImportError naming the first such
// contact), since the band and the number identify a contact.
void AssignSentNumbers(TDatabase &Database, const QString &FileName, std::vector<TImportedContact> &Contacts);

// Inserts contacts into the contest table (prepared once).
class TContactInserter {
public:
    explicit TContactInserter(TDatabase &Database);
    ~TContactInserter();
    // EImportError naming the contact's line and call when the engine refuses the row (a
    // contact equal in date, time, band, number and call to a stored one).
    void Insert(const QString &FileName, const TImportedContact &Contact);

private:
    std::unique_ptr<TQuery> FInsert;
};

// Before a file is read: NoFile when FileName names no file; Failed, with "No contest is open."
// shown through Message, without a contest table (Database null); none when the import goes on.
std::optional<TImportResult> CheckImportTarget(const QString &FileName, const TDatabase *Database,
                                               const TMessageFunction &Message);

// Runs Import (reading, checking and storing one file): an import or database error it throws
// is shown through Message and gives Failed; otherwise Imported.
TImportResult RunImport(const std::function<void()> &Import, const TMessageFunction &Message);
