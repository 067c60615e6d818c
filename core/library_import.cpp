#include "core/library_import.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include "core/contact_checks.h"
#include <QFileInfo>

const QString VHFLibraryHeader =
    QStringLiteral("CALL          UL1           UL2           BAND_QRV (2,70,23,13,9,6,3,uW)");

namespace {

constexpr int VHFFieldWidth = 14;
// Band flags of a .vhf line, in column order: 144 MHz, 432 MHz, 1,3, 2,3, 3,4, 5,7 and 10 GHz.
constexpr TBandMask VHFFlagBits[] = {0x1000, 0x800, 0x400, 0x200, 0x100, 0x80, 0x40};

const QString VHFLastActive = QStringLiteral("2002");
const QString EXLastActive = QStringLiteral("-2003");

void ShowError(const QString &text)
{
    MessageDlg(text, mtError, mbOK);
}

// The text up to the first blank (empty when there is none), then the field's columns dropped.
QString TakeVHFField(QString &line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString field = blank < 0 ? QString() : line.left(blank);
    line.remove(0, VHFFieldWidth);
    return field;
}

QString WithoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// False with "Error: file <name>, line <n>: <what> '<value>'" in Error unless Ok (the value cut
// to 40 characters: never a whole line of text).
bool Check(bool Ok, const QString &FileName, qsizetype Line, const char *What, const QString &Value, QString &Error)
{
    if (Ok)
        return true;
    Error = QStringLiteral("Error: file %1, line %2: %3 '%4'")
                .arg(QFileInfo(FileName).fileName(), QString::number(Line), QLatin1String(What), Value.left(40));
    return false;
}

// The call of a line in capitals, as the entry line types it; false with the message in Error
// when it cannot be a call.
bool TakeCall(const QString &FileName, qsizetype Line, const QString &Text, QString &Call, QString &Error)
{
    Call = Text.toUpper();
    return Check(IsCallText(Call), FileName, Line, "not a call", Text, Error);
}

// A locator in capitals, as the entry line keeps it.
bool TakeLocator(const QString &FileName, qsizetype Line, const QString &Text, QString &Locator, QString &Error)
{
    Locator = Text.toUpper();
    return Check(IsLocatorText(Locator), FileName, Line, "not a locator", Text, Error);
}

// The info of a KVP library: the exchange the entry line takes from it.
bool CheckInfo(const QString &FileName, qsizetype Line, const QString &Info, QString &Error)
{
    return Check(IsExchangeText(Info), FileName, Line, "not an exchange", Info, Error);
}

// Reads the file one line at a time (a library of short lines held as a list of lines costs
// many times the file) and hands each line with its number from 1 to Take, until Take returns
// false. False, Rows emptied and the message in Error (when Take has not set it) when Take
// refuses a line or the file cannot be read or is larger than MaxLibraryFileBytes.
template <typename Take>
bool ForEachLine(const QString &FileName, std::vector<TLibraryRow> &Rows, QString &Error, Take take)
{
    Rows.clear();
    Error.clear();
    TTextLineReader reader;
    bool ok = reader.Open(FileName, MaxLibraryFileBytes);
    QString line;
    for (qsizetype number = 1; ok && reader.ReadLine(line); ++number)
        ok = take(number, line);
    if (ok && !reader.ErrorText().isEmpty())
        ok = false;
    if (!ok) {
        Rows.clear();
        if (Error.isEmpty())
            Error = reader.ErrorText();
    }
    return ok;
}

// Writes the rows; a database error is shown and nothing changes.
template <typename Write>
bool WriteRows(Write write)
{
    try {
        write();
        return true;
    } catch (const EDatabaseError &error) {
        ShowError(error.Message());
        return false;
    }
}

}

QString LibraryImportStatus(int Count)
{
    return QStringLiteral("Imported %1 QSOs to Library!").arg(Count);
}

bool ParseVHFLibrary(const QString &FileName, std::vector<TLibraryRow> &Rows, int &LineCount, QString &Error)
{
    LineCount = 0;
    bool header = false;
    const bool read = ForEachLine(FileName, Rows, Error, [&](qsizetype number, QString &line) {
        if (number == 1)
            return header = line == VHFLibraryHeader;
        // Line 2 is skipped; blank lines are not data lines.
        if (number == 2 || line.trimmed().isEmpty())
            return true;
        QString call, ul1, ul2;
        if (!TakeCall(FileName, number, TakeVHFField(line), call, Error)
            || !TakeLocator(FileName, number, TakeVHFField(line), ul1, Error)
            || !TakeLocator(FileName, number, TakeVHFField(line), ul2, Error))
            return false;
        TBandMask qrv = 0;
        for (int k = 0; k < 7; ++k) {
            const QString flag = line.mid(k, 1);
            if (flag.isEmpty() || flag.at(0) < QLatin1Char('0') || flag.at(0) > QLatin1Char('9')) {
                Error = QStringLiteral("'%1' is not a valid integer value (line %2 of %3)").arg(flag, QString::number(number), FileName);
                return false;
            }
            if (flag.at(0) != QLatin1Char('0'))
                qrv |= VHFFlagBits[k];
        }
        if (!ul1.isEmpty())
            Rows.push_back({call, ul1, qrv, VHFLastActive, QString()});
        if (!ul2.isEmpty())
            Rows.push_back({call, ul2, qrv, VHFLastActive, QString()});
        ++LineCount;
        return true;
    });
    if (!header && Error.isEmpty()) {
        Rows.clear();
        Error = QStringLiteral("Error: file ") + FileName + QStringLiteral(" is not an vaild edi file (line") +
                QStringLiteral("1") + QStringLiteral(" must be '") + QStringLiteral("Napacna vrstica 1!") + QStringLiteral("')");
        return false;
    }
    return read;
}

bool ParseEXLibrary(const QString &FileName, std::vector<TLibraryRow> &Rows, QString &Error)
{
    return ForEachLine(FileName, Rows, Error, [&](qsizetype number, const QString &line) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        QString call = blank < 0 ? line : line.left(blank);
        if (call.isEmpty())
            return true;
        const QString info = blank < 0 ? QString() : WithoutBlanks(line.mid(blank + 1));
        if (!TakeCall(FileName, number, call, call, Error) || !CheckInfo(FileName, number, info, Error))
            return false;
        Rows.push_back({call, QString(), 0, EXLastActive, info});
        return true;
    });
}

bool ParseCSVLibrary(const QString &FileName, std::vector<TLibraryRow> &Rows, QString &Error)
{
    return ForEachLine(FileName, Rows, Error, [&](qsizetype number, const QString &line) {
        const qsizetype first = line.indexOf(QLatin1Char(';'));
        if (first == 0 || line.isEmpty())
            return true;
        QString call;
        if (!TakeCall(FileName, number, line.left(first), call, Error))
            return false;
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(';'), first + 1);
        const QString lastActive = first < 0 ? QString() : line.mid(first + 1, second < 0 ? -1 : second - first - 1);
        // Everything after the fourth ";" (separators in it included).
        qsizetype position = -1;
        for (int k = 0; k < 4 && (k == 0 || position >= 0); ++k)
            position = line.indexOf(QLatin1Char(';'), position + 1);
        const QString info = position < 0 ? QString() : WithoutBlanks(line.mid(position + 1));
        if (!CheckInfo(FileName, number, info, Error))
            return false;
        Rows.push_back({call, QString(), 0, lastActive, info});
        return true;
    });
}

namespace {

// Reads and checks the whole file with Parse, then writes its rows with Write; an error is shown
// and the library stays as it was. Count gives the number the import returns.
template <typename Parse, typename Write, typename Count>
std::optional<int> ImportLibrary(Parse parse, Write write, Count count)
{
    std::vector<TLibraryRow> rows;
    QString error;
    if (!parse(rows, error)) {
        ShowError(error);
        return std::nullopt;
    }
    if (!WriteRows([&] { write(rows); }))
        return std::nullopt;
    return count(rows);
}

}

std::optional<int> ImportVHFLibrary(TCallLibrary &Library, const QString &FileName)
{
    int lines = 0;
    return ImportLibrary([&](std::vector<TLibraryRow> &rows, QString &error) { return ParseVHFLibrary(FileName, rows, lines, error); },
                         [&](const std::vector<TLibraryRow> &rows) { Library.ReplaceRows(rows); },
                         [&](const std::vector<TLibraryRow> &) { return lines; });
}

std::optional<int> ImportEXLibrary(TCallLibrary &Library, const QString &FileName)
{
    return ImportLibrary([&](std::vector<TLibraryRow> &rows, QString &error) { return ParseEXLibrary(FileName, rows, error); },
                         [&](const std::vector<TLibraryRow> &rows) { Library.ReplaceRows(rows); },
                         [](const std::vector<TLibraryRow> &rows) { return int(rows.size()); });
}

std::optional<int> ImportCSVLibrary(TCallLibrary &Library, const QString &FileName)
{
    return ImportLibrary([&](std::vector<TLibraryRow> &rows, QString &error) { return ParseCSVLibrary(FileName, rows, error); },
                         [&](const std::vector<TLibraryRow> &rows) { Library.UpdateOrAppendRows(rows); },
                         [](const std::vector<TLibraryRow> &rows) { return int(rows.size()); });
}
