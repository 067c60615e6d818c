/*
 * Writes the waiting contacts as the line format described with the types and reads it back
 * strictly. The writer puts Entered in ISO UTC form first, then FrequencyHz, then each control
 * text present in the entry, in the order of the control table. The parser takes the names in any
 * order but each only once, needs Entered, FrequencyHz and the five key controls, and on any fault
 * clears Entries and reports the 1-based line. The two name helpers build this station's file path
 * beside the contest table.
 */
#include "entry/waiting_file.h"
#include "core/common.h"
#include <QFileInfo>
#include <QDir>
#include <QList>
#include <QUrl>
#include <array>
#include <optional>

namespace {

const QByteArray Header = QByteArrayLiteral("Tropolog waiting contacts 1");
const QByteArray ContactWord = QByteArrayLiteral("QSO");
const QByteArray EnteredName = QByteArrayLiteral("Entered");
const QByteArray FrequencyName = QByteArrayLiteral("FrequencyHz");

// The names of the entry controls in the file, by TEntryControl.
const std::array<const char *, int(TEntryControl::Operator) + 1> ControlNames = {
    "Date",         "Time",     "Call",         "Mode",          "Sent_RST",          "Sent_QSO_number",
    "Received_RST", "Received_QSO_number",      "Band",          "LabelFrequency",    "Received_WWL",
    "Received_Exchange",        "Remarks",      "Operator"};

std::optional<int> ControlOf(const QByteArray &Name)
{
    // A linear search; a name not in the table gives nullopt.
    for (int control = 0; control < int(ControlNames.size()); ++control)
        if (Name == ControlNames[size_t(control)])
            return control;
    return std::nullopt;
}

QByteArray Encoded(const QString &Text)
{
    // Percent-encoding leaves only letters, digits and "-._~" as they are, so no value can hold a
    // raw space or "=", e.g. "144 MHz" is written "144%20MHz".
    return QUrl::toPercentEncoding(Text);
}

// The key of a contact: without these it cannot be stored or found in the table.
constexpr std::array<TEntryControl, 5> KeyControls = {TEntryControl::Date, TEntryControl::Time, TEntryControl::Band,
                                                      TEntryControl::Call, TEntryControl::Sent_QSO_number};

}

QByteArray WaitingFileBytes(const std::vector<TWaitingEntry> &Entries)
{
    // Lines end in CRLF; the parser also accepts bare LF.
    QByteArray bytes = Header + "\r\n";
    for (const TWaitingEntry &entry : Entries) {
        bytes += ContactWord;
        bytes += ' ' + EnteredName + '=' + Encoded(entry.Entered.toUTC().toString(Qt::ISODate));
        bytes += ' ' + FrequencyName + '=' + QByteArray::number(entry.FrequencyHz);
        // Only the controls present in Texts are written, in table order; keys outside the table
        // are not written.
        for (int control = 0; control < int(ControlNames.size()); ++control)
            if (entry.Texts.contains(control))
                bytes += ' ' + QByteArray(ControlNames[size_t(control)]) + '=' + Encoded(entry.Texts.value(control));
        bytes += "\r\n";
    }
    return bytes;
}

bool ParseWaitingFile(const QByteArray &Bytes, std::vector<TWaitingEntry> &Entries, QString &Error)
{
    Entries.clear();
    QList<QByteArray> lines = Bytes.split('\n');
    // A final newline leaves an empty last piece, which is dropped; an empty line anywhere else
    // fails as "no contact".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const auto fail = [&](int Line, const QString &What) {
        Entries.clear();
        Error = QStringLiteral("line %1: %2").arg(Line).arg(What);
        return false;
    };
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray line = lines[index];
        if (line.endsWith('\r'))
            line.chop(1);
        if (index == 0) {
            if (line != Header)
                return fail(1, QStringLiteral("not a file of waiting contacts"));
            continue;
        }
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) != ContactWord)
            return fail(index + 1, QStringLiteral("no contact"));
        TWaitingEntry entry;
        bool entered = false, frequency = false;
        for (int word = 1; word < words.size(); ++word) {
            const qsizetype equals = words[word].indexOf('=');
            // This fails on a word without "=" (index -1), on one starting with "=", and on the
            // empty word left between two spaces.
            if (equals <= 0)
                return fail(index + 1, QStringLiteral("'%1' is no value").arg(QString::fromUtf8(words[word])));
            const QByteArray name = words[word].left(equals);
            // Only the first "=" splits name from value, and the value is decoded back to the
            // exact text.
            const QString value = QUrl::fromPercentEncoding(words[word].mid(equals + 1));
            // A second Entered, FrequencyHz or repeated control name falls through to the last
            // branch and fails as not expected.
            if (name == EnteredName && !entered) {
                entry.Entered = QDateTime::fromString(value, Qt::ISODate);
                entered = entry.Entered.isValid();
                if (!entered)
                    return fail(index + 1, QStringLiteral("'%1' is no time").arg(value));
            } else if (name == FrequencyName && !frequency) {
                // The frequency must parse as a whole qint64 number.
                entry.FrequencyHz = value.toLongLong(&frequency);
                if (!frequency)
                    return fail(index + 1, QStringLiteral("'%1' is no frequency").arg(value));
            } else if (const std::optional<int> control = ControlOf(name); control && !entry.Texts.contains(*control)) {
                entry.Texts.insert(*control, value);
            } else {
                return fail(index + 1, QStringLiteral("'%1' is not expected there").arg(QString::fromUtf8(name)));
            }
        }
        if (!entered || !frequency)
            return fail(index + 1, QStringLiteral("the time of Enter or the frequency is missing"));
        // The key controls are required; every other control may be absent.
        for (TEntryControl control : KeyControls)
            if (!entry.Texts.contains(int(control)))
                return fail(index + 1, QStringLiteral("%1 is missing").arg(QLatin1String(ControlNames[size_t(control)])));
        Entries.push_back(std::move(entry));
    }
    // Reached only when the bytes had no line at all, e.g. empty input.
    if (lines.isEmpty())
        return fail(1, QStringLiteral("not a file of waiting contacts"));
    return true;
}

QString WaitingStationName()
{
    QString user, computer;
    UserAndComputerName(user, computer);
    QString name = user + QLatin1Char('@') + computer;
    // Every character outside ASCII letters and digits and "-", "_", ".", "@" becomes "_", e.g.
    // "ab c@pc1" becomes "ab_c@pc1"; non-ASCII letters are replaced too.
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_')
            && c != QLatin1Char('.') && c != QLatin1Char('@'))
            c = QLatin1Char('_');
    return name;
}

QString WaitingFileName(const QString &TableFile, const QString &Station, int Slot)
{
    const QFileInfo table(TableFile);
    QString name = table.completeBaseName() + QLatin1Char('.') + Station;
    // Slot 1 has no suffix: table "/x/contest.dat", station "u@pc", slot 2 gives
    // "/x/contest.u@pc-2.waiting"; completeBaseName drops only the last suffix.
    if (Slot > 1)
        name += QLatin1Char('-') + QString::number(Slot);
    return table.dir().filePath(name + QStringLiteral(".waiting"));
}
