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

// The call of a line in capitals, as the entry line types it; false with the message in Error
// when it cannot be a call (never a whole line of text).
bool TakeCall(const QString &FileName, qsizetype Line, const QString &Text, QString &Call, QString &Error)
{
    Call = Text.toUpper();
    if (IsCallText(Call))
        return true;
    Error = QStringLiteral("Error: file %1, line %2: not a call '%3'")
                .arg(QFileInfo(FileName).fileName(), QString::number(Line), Text.left(40));
    return false;
}

std::optional<QStringList> ReadLines(const QString &FileName)
{
    QStringList lines;
    QString error;
    if (!ReadTextLines(FileName, lines, &error)) {
        ShowError(error);
        return std::nullopt;
    }
    return lines;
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

bool ParseVHFLibrary(const QString &FileName, const QStringList &Lines, std::vector<TLibraryRow> &Rows,
                     int &LineCount, QString &Error)
{
    Rows.clear();
    LineCount = 0;
    if (Lines.isEmpty() || Lines.first() != VHFLibraryHeader) {
        Error = QStringLiteral("Error: file ") + FileName + QStringLiteral(" is not an vaild edi file (line") +
                QStringLiteral("1") + QStringLiteral(" must be '") + QStringLiteral("Napacna vrstica 1!") + QStringLiteral("')");
        return false;
    }
    // Line 2 is skipped; blank lines are not data lines.
    for (qsizetype number = 3; number <= Lines.size(); ++number) {
        QString line = Lines.at(number - 1);
        if (line.trimmed().isEmpty())
            continue;
        QString call;
        if (!TakeCall(FileName, number, TakeVHFField(line), call, Error)) {
            Rows.clear();
            return false;
        }
        const QString ul1 = TakeVHFField(line);
        const QString ul2 = TakeVHFField(line);
        TBandMask qrv = 0;
        for (int k = 0; k < 7; ++k) {
            const QString flag = line.mid(k, 1);
            if (flag.isEmpty() || flag.at(0) < QLatin1Char('0') || flag.at(0) > QLatin1Char('9')) {
                Error = QStringLiteral("'%1' is not a valid integer value (line %2 of %3)").arg(flag, QString::number(number), FileName);
                Rows.clear();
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
    }
    return true;
}

bool ParseEXLibrary(const QString &FileName, const QStringList &Lines, std::vector<TLibraryRow> &Rows, QString &Error)
{
    Rows.clear();
    for (qsizetype number = 1; number <= Lines.size(); ++number) {
        const QString &line = Lines.at(number - 1);
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        QString call = blank < 0 ? line : line.left(blank);
        if (call.isEmpty())
            continue;
        if (!TakeCall(FileName, number, call, call, Error)) {
            Rows.clear();
            return false;
        }
        Rows.push_back({call, QString(), 0, EXLastActive, blank < 0 ? QString() : WithoutBlanks(line.mid(blank + 1))});
    }
    return true;
}

bool ParseCSVLibrary(const QString &FileName, const QStringList &Lines, std::vector<TLibraryRow> &Rows, QString &Error)
{
    Rows.clear();
    for (qsizetype number = 1; number <= Lines.size(); ++number) {
        const QString &line = Lines.at(number - 1);
        const QStringList fields = line.split(QLatin1Char(';'));
        if (fields.first().isEmpty())
            continue;
        QString call;
        if (!TakeCall(FileName, number, fields.first(), call, Error)) {
            Rows.clear();
            return false;
        }
        // Everything after the fourth ";" (separators in it included).
        qsizetype position = -1;
        for (int k = 0; k < 4 && (k == 0 || position >= 0); ++k)
            position = line.indexOf(QLatin1Char(';'), position + 1);
        const QString info = position < 0 ? QString() : WithoutBlanks(line.mid(position + 1));
        Rows.push_back({call, QString(), 0, fields.value(1), info});
    }
    return true;
}

std::optional<int> ImportVHFLibrary(TCallLibrary &Library, const QString &FileName)
{
    const auto lines = ReadLines(FileName);
    if (!lines)
        return std::nullopt;
    std::vector<TLibraryRow> rows;
    int count = 0;
    QString error;
    if (!ParseVHFLibrary(FileName, *lines, rows, count, error)) {
        ShowError(error);
        return std::nullopt;
    }
    if (!WriteRows([&] { Library.ReplaceRows(rows); }))
        return std::nullopt;
    return count;
}

std::optional<int> ImportEXLibrary(TCallLibrary &Library, const QString &FileName)
{
    const auto lines = ReadLines(FileName);
    if (!lines)
        return std::nullopt;
    std::vector<TLibraryRow> rows;
    QString error;
    if (!ParseEXLibrary(FileName, *lines, rows, error)) {
        ShowError(error);
        return std::nullopt;
    }
    if (!WriteRows([&] { Library.ReplaceRows(rows); }))
        return std::nullopt;
    return int(rows.size());
}

std::optional<int> ImportCSVLibrary(TCallLibrary &Library, const QString &FileName)
{
    const auto lines = ReadLines(FileName);
    if (!lines)
        return std::nullopt;
    std::vector<TLibraryRow> rows;
    QString error;
    if (!ParseCSVLibrary(FileName, *lines, rows, error)) {
        ShowError(error);
        return std::nullopt;
    }
    if (!WriteRows([&] { Library.UpdateOrAppendRows(rows); }))
        return std::nullopt;
    return int(rows.size());
}
