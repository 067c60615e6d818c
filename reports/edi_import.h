// EDI ("[REG1TEST;1]") import: a strict reader that loads one band's file into the contest
// header and the contest table, and the "Import from EDI" command's logic.
#pragma once
#include "reports/edi_export.h"
#include <QString>
#include <functional>

// The mode text of a mode code: "1" SSB, "2" CW, "3" S/C, "4" C/S, "5" AM, "6" FM, "7" RTTY,
// "8" SSTV, "9" ATV; "0" and an empty or blank code "NONE"; any other code (10 or more, or
// negative) an empty text, as is a code that is not a number (which the reader refuses).
QString EdiModeName(const QString &Code);
// Whether Code is one EdiModeName reads: empty or blank, or a whole number with or without a
// sign ("2", "-1", "10"; never "X" or "2a").
bool IsEdiModeCode(const QString &Code);

// Head := the text before the first ";", Text := the text after it. Without a ";" Head becomes
// empty and Text stays whole.
void SplitAtSemicolon(QString &Text, QString &Head);

// Reads one EDI file into Header (station, band n's check mark, category and equipment, band
// n's comment) and appends its contacts to band n of the contest table. The whole file is read
// and checked first; then the operator is asked whether the band's stored contacts go (when it
// has any), the header is applied to Log, and the contacts are inserted, scored and marked with
// Log's rules in one transaction, the band ending as RecalculateScore leaves it. The file's
// points and marks are ignored; a contact marked "D" or without a received number scores 0.
// On any error the message is shown through Message and false returned; Header, Log and the
// contest table are then as they were. A bad contact line is named by the file and its line
// number; a sent number the band already holds is refused as every import refuses it. A file
// larger than the imports' cap is refused naming its size, and one whose remarks or contact count
// no contest log has is refused naming the line. Status gets "Imported <n> QSO's" after an import.
bool ImportEdiFile(const QString &FileName, TContestHeader &Header, TCustomLog &Log,
                   const TMessageFunction &Message = MessageDlg,
                   const std::function<void(const QString &)> &Status = {});

enum class TEdiImportResult {
    NoFile,    // no file chosen, or it does not exist: nothing read
    Imported,  // Header and the contest table hold the file
    Failed,    // an error was shown; nothing changed
};

// "Import from EDI" after the open dialog (an empty name when it was cancelled). Unless the
// result is Failed, the caller then moves Header into the contest data dialog (Imported only)
// and applies it to the entry window and the contest object.
TEdiImportResult ImportFromEDI(const QString &FileName, TContestHeader &Header, TCustomLog &Log,
                               const TMessageFunction &Message = MessageDlg,
                               const std::function<void(const QString &)> &Status = {});
