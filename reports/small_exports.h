// The small files of the Import/Export menu: the notes of a band's contacts with remarks, the
// text of the last contacts, the summit activator and chaser CSV files, and the import of
// the contacts of another contest file of this program.
#pragma once
#include "reports/contact_import.h"
#include "reports/edi_export.h"
#include <QString>
#include <QStringList>

class TDatabase;
class TQuery;

// The notes of Band: a title naming the station and band, the contest and its dates, a rule,
// two empty lines, then "time - call : remarks" for each contact with remarks, by number.
QStringList NotesLines(TCustomLog &Log, const TContestHeader &Header, const QString &Band);
bool ExportNotes(const QString &FileName, TCustomLog &Log, const TContestHeader &Header, const QString &Band,
                 const TMessageFunction &Message = MessageDlg);

// Own call and locator, then the last 21 contacts of Query (all columns of the contest table;
// every one when there are 21 or fewer) as "hh:mm call mode sent/received locator distance km".
QStringList LastQsosLines(TQuery &Query, const QString &OwnCall, const QString &OwnWWL);
bool WriteLastQsosText(const QString &FileName, TQuery &Query, const QString &OwnCall, const QString &OwnWWL,
                       const TMessageFunction &Message = MessageDlg);

// A CSV value: quoted, with quotes doubled, when it holds a comma, a quote or a line break.
QString CsvField(const QString &Value);

// Summit CSV lines by date, time and number: MyCall, "dd/mm/yy", "hh:mm", summit, band, mode,
// call, remarks. The activator file gives every contact the own summit; the chaser file holds
// the contacts with an exchange, which is the summit worked.
QStringList SummitActivatorLines(TCustomLog &Log, const QString &OwnCall, const QString &OwnSummit);
QStringList SummitChaserLines(TCustomLog &Log, const QString &OwnCall);
bool ExportSummitCSV(const QString &FileName, const QStringList &Lines, const TMessageFunction &Message = MessageDlg);

// The most contacts "Import from Tropolog" takes from one file.
constexpr int MaxTropologImportRows = 100000;

// "Import from Tropolog": copies every row of another contest's table file ("<contest>.dat")
// into Log's contest table through the contest's one writer, in one transaction, and tells how
// many contacts it stored on which bands. The rows keep their fields; their points and marks
// are given by Log's rules as the entry line gives them (a row the other log left unclaimed,
// 0 points without "D", stays unclaimed). Every row is checked first (date from 1990 to next
// year, time, band, call, locator, mode, numbers, operator, as the entry line stores them);
// calls, locators, modes and operators an earlier version stored in lower case are checked and
// stored in capitals, and a remark longer than the log keeps is shortened (RemarksToStore) and
// counted in the summary with the row of the first. Refused with a message naming the file,
// nothing copied, when the file holds no contest table of this layout (a view is none), more
// than MaxTropologImportRows rows or no row, a row that does not pass, a row whose band and
// number are already taken (naming the first such contact), or when it cannot be read ("the
// file is damaged"). Failed with "No contest is open." when Log has no contest table.
TImportResult ImportFromTropolog(const QString &TableFileName, TCustomLog &Log,
                                 const TMessageFunction &Message = MessageDlg);
