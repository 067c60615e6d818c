// EDI ("[REG1TEST;1]") export: the log of one band as the file VHF contest organisers collect,
// its "S5" file name, and the "Export to EDI" command's logic.
//
// A file is a header of "Key=value" lines, a remarks section, one ";"-separated line per contact
// and an END line, in the text file code page with CR LF.
#pragma once
#include "core/custom_log.h"
#include "platform/messages.h"
#include "core/contest_header.h"
#include <QString>
#include <QStringList>
#include <functional>

class TQuery;
class TTextFileWriter;

// The one-digit mode code of a Mode text: "SSB" 1, "CW" 2, "S/C" 3, "C/S" 4, "AM" 5, "FM" 6,
// "RTTY" 7, "SSTV" 8, "ATV" 9, any other text 0.
QString EdiModeCode(const QString &Mode);

// The two operator lines: the ticked rows of the first half of the list (index < count div 2)
// on the first, the others on the second, names joined by Separator. With keys the lines begin
// "MOpe1=" and "MOpe2=", without they begin empty.
QStringList EdiOperatorLines(const QList<TOperatorRow> &Operators, const QString &Separator, bool WithKeys);

// The remark lines of a band: comment list 0 when one comment serves all bands, else list n.
QStringList EdiRemarkLines(const TContestHeader &Header, TBandIndex BandIndex);

// The contact line (15 fields) of the query's current row. The query selects every column of
// the contest table in table order ("SELECT *"), as the statistics query does.
QString EdiQSOLine(const TQuery &Row);

// The whole file of band n: the header from Header and the band's totals in Log, the remarks,
// the contact lines of every row the query gives (from where it stands to its end; see
// EdiQSOLine for its columns) and the END
// line naming the program. Every value is written as it is, but a call the import would refuse
// throws EExportError (reports/text_output.h).
// A band index outside 1..16 is shown through Message and gives false.
bool EdiBandLines(TQuery &Query, TCustomLog &Log, const TContestHeader &Header, const QString &ProgramName,
                  const QString &VersionText, TBandIndex BandIndex, QStringList &Lines,
                  const TMessageFunction &Message = MessageDlg);

// EdiBandLines into a writer the caller has opened (and closes). False when a line cannot be
// written (the writer holds the reason) or, with a message shown, for a band index outside 1..16.
bool ExportBandEDI(TTextFileWriter &File, TQuery &Query, TCustomLog &Log, const TContestHeader &Header,
                   const QString &ProgramName, const QString &VersionText, TBandIndex BandIndex,
                   const TMessageFunction &Message = MessageDlg);

// The band's contacts as the exports read them: ordered by date, time, number and call.
std::unique_ptr<TQuery> OpenEdiBandQuery(TCustomLog &Log, const QString &Band);

// The file name of the "S5" naming rule, with ".edi". StartDateText is "dd.mm.yyyy".
// ZRS Maraton: base call, month - 3 and the category. Any other kind: the last digit of the
// year, the month code, the band digit, the call area digit and the rest of the base call.
QString MakeEdiFileName(const QString &Call, const QString &StartDateText, const QString &Category,
                        const QString &BandName, TContestKind Kind);

// The name "Export to EDI" proposes for band n: the S5 name when that option is on, else the
// contest file's name with ".edi" in place of its extension.
QString ProposedEdiFileName(const TContestHeader &Header, TContestKind Kind, TBandIndex BandIndex, bool S5Naming,
                            const QString &ContestFileName);

// "Export to EDI" after the save dialog: writes band n's file (an existing one is replaced only
// when the whole new file was written). A failure, a band index outside 1..16 included, is
// shown through Message; false then.
bool ExportToEDI(const QString &FileName, const TContestHeader &Header, TCustomLog &Log, TBandIndex BandIndex,
                 const TMessageFunction &Message = MessageDlg);
