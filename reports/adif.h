// ADIF: the whole log as ADIF 2.2.5 with the fields the contest type switches on, a query's
// contacts as ADIF 1.00 (the export wizard), and the reader that appends an ADIF file's
// contacts to the contest table.
#pragma once
#include "reports/contact_import.h"
#include "reports/edi_export.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TQuery;
class TCustomLog;

// "<" Name ":" length ">" Value. The length counts the bytes of the value in the text file
// code page, which readers count.
QString ADIFField(const QString &Name, const QString &Value);

// The FREQ value of a Freq text (kHz, "144.300,00"): MHz in the shortest form with a point
// ("144.3"). Empty when the text is empty, zero or no number: no FREQ field is written then.
QString ADIFFrequency(const QString &Freq);

// ADIF 1.00 of every row of Query (all columns of the contest table, "SELECT *"), from its
// first row in its order, the program name on the first line. A call the import would refuse
// throws EExportError (reports/text_output.h), here and in ADIFLogText.
QStringList ADIFQueryLines(TQuery &Query, const QString &ProgramName, const QString &ContestName);
// Writes ADIFQueryLines to the file; a failure is shown through Message, false then.
bool ExportQueryADIF(const QString &FileName, TQuery &Query, const QString &ProgramName, const QString &ContestName,
                     const TMessageFunction &Message = MessageDlg);

// ADIF 2.2.5 of the whole contest table in its stored order, each field as Log's
// ADIFExportFields allow; the station texts come from Log and its band data. The lines are
// parted by CR LF, without one after the last.
QString ADIFLogText(TCustomLog &Log);
// "Export to ADIF": writes ADIFLogText to the file; false after showing a failure.
bool ExportLogADIF(TCustomLog &Log, const QString &FileName, const TMessageFunction &Message = MessageDlg);

// One record of an ADIF file: its fields by upper-case name, values as written.
struct TADIFRecord {
    int Line = 0;  // line of the record's first field
    QHash<QString, QString> Fields;
};

struct TADIFFile {
    QHash<QString, QString> Header;
    std::vector<TADIFRecord> Records;
};

// Splits ADIF text into fields: "<name:length[:type]>" with names in any case and the value
// cut by its length, line breaks meaning nothing. The header ends at an "<EOH>" met before the
// first "<EOR>" (without one there is no header); records end at "<EOR>" or the end of the
// text. A "<" that starts no field is text. EImportError for a field whose length is not a
// number or runs past the end.
TADIFFile ParseADIF(const QString &Text, const QString &FileName);

// "Import from ADIF": reads and checks the whole file, then appends its contacts in one
// transaction. Records without CALL are skipped; a file without a contact is refused. A record
// on a band this program lacks (by BAND, or by FREQ when there is no BAND, as ADIF's band table
// spans the bands) or that is not one of ContestBands is left out unchecked, after asking
// whether to import the others; more than MaxImportContacts others refuse the file. A record equal to a
// stored contact in call, date, time, band and mode is not stored again. A record without STX
// gets its band's next number; records may share a number on a band. Every contact is stored
// through the contest's one writer, scored and marked by Log's rules as the entry line would.
// A COMMENT longer than the log's remarks keeps its first characters (RemarksToStore). A bad
// call, date (1990 to next year), time, number, frequency, locator, comment (a control
// character) or operator, or a number the band already holds, is shown naming the file, line,
// record and value, and nothing is stored. The finished import tells how many contacts it
// stored on which bands, and how many comments it shortened and the line of the first.
TImportResult ImportADIF(const QString &FileName, TCustomLog &Log, const QStringList &ContestBands,
                         const TMessageFunction &Message = MessageDlg);
