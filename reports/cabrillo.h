// Cabrillo 2.0 of the KV contest: one band's log with the header tags the contest reads, and
// the reader that replaces a band's contacts with a file's QSO lines.
#pragma once
#include "reports/contact_import.h"
#include "reports/edi_export.h"
#include <QString>
#include <QStringList>

class TQuery;
class TCustomLog;

// What the Cabrillo header needs beyond the contest header: the team, the own year of first
// licence (the own exchange) and whether band n is entered in the beginners' category.
struct TCabrilloStation {
    QString Team;
    QString LetnicaLicence;
    bool Novinci = false;
};

// "CW" when Mode is exactly "CW", else "PH".
QString CabrilloMode(const QString &Mode);

// Token := the text before the first blank, Line := the rest without leading and trailing
// blanks; without a blank Token := Line and Line := empty.
void NextCabrilloToken(QString &Line, QString &Token);

// The file of band n: header, one QSO line per row of Query (all columns of the contest table,
// from its first row) and "END-OF-LOG:". SOAPBOX lines are every remark line of the band. An own
// or worked call the import would refuse throws EExportError (reports/text_output.h).
QStringList CabrilloLines(TQuery &Query, TCustomLog &Log, const TContestHeader &Header,
                          const TCabrilloStation &Station, TBandIndex BandIndex, const QString &ProgramName,
                          const QString &VersionText);
// Writes CabrilloLines; a failure is shown through Message, false then.
bool ExportKVPCabrillo(const QString &FileName, TQuery &Query, TCustomLog &Log, const TContestHeader &Header,
                       const TCabrilloStation &Station, TBandIndex BandIndex, const QString &ProgramName,
                       const QString &VersionText, const TMessageFunction &Message = MessageDlg);

// "Import from Cabrillo": reads and checks every "QSO:" line first ("X-QSO:" and other lines
// are passed over), each word against its column (frequency, mode PH, CW or FM, date, time, own
// call, sent report, own exchange, call, received report, received exchange), refusing the
// file at the first line that does not fit (a date from 1990 to next year, a line of at most
// 1000 characters) or whose frequency is not on Band (the entry window's band), a file without
// a QSO line and one of more than MaxImportContacts. When Band holds contacts, asks whether to
// delete them (Yes replaces them, No appends). Then in one transaction the contacts are stored,
// numbered in file order from the band's next number, scored and marked by Log's rules as the
// entry line would (a KV contest: SSB 1 point, CW 2, a repeat in the same mode "D"); a contact
// equal to a stored one (call, date, time, band, mode) is not stored again. An error
// names the file, line and value, and nothing changes; the finished import tells what it stored.
TImportResult ImportKVPCabrillo(const QString &FileName, TCustomLog &Log, const QString &Band,
                                const TMessageFunction &Message = MessageDlg);
