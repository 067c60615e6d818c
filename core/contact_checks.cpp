/*
 * Checks the text fields of a contact (call, report, locator, mode, frequency, remarks, exchange,
 * operator) against character sets and length limits, and turns some of them into the form they
 * are stored in. The frequency checks pair the text format tested here with FrequencyOnBand
 * applied to FreqTextToHz. Contact dates must fall between FirstContactYear and the current UTC
 * year of the program clock plus one.
 */
#include "core/contact_checks.h"
#include "core/frequency.h"
#include "platform/clock.h"
#include <QStringList>
#include <algorithm>

namespace {

bool InRange(QChar c, char low, char high)
{
    // Compares UTF-16 units with ASCII bounds, so no non-ASCII character ever falls in range.
    return c.unicode() >= uchar(low) && c.unicode() <= uchar(high);
}

}

bool IsCallText(const QString &Text)
{
    // Only upper-case letters count: "ok1abc" fails.
    if (Text.isEmpty() || Text.size() > MaxCallLength)
        return false;
    bool letter = false;
    for (const QChar c : Text) {
        if (InRange(c, 'A', 'Z'))
            letter = true;
        else if (!InRange(c, '0', '9') && c != QLatin1Char('/') && c != QLatin1Char('?'))
            return false;
    }
    // At least one letter is required, so a text of digits and slashes alone, such as "123/", is
    // rejected.
    return letter;
}

bool IsCallSignText(const QString &Text)
{
    return IsCallText(Text) && std::any_of(Text.cbegin(), Text.cend(), [](QChar c) { return InRange(c, '0', '9'); });
}

bool IsEntryCallText(const QString &Text)
{
    // The MissingCall marker is accepted as it stands, before any character check.
    if (Text == MissingCall)
        return true;
    return IsCallText(Text)
           && std::any_of(Text.cbegin(), Text.cend(), [](QChar c) { return InRange(c, '0', '9') || c == QLatin1Char('?'); });
}

bool IsReportText(const QString &Text)
{
    // Examples: "59", "599" and "59A" pass; "60" fails on its first digit.
    if (Text.size() < 2 || Text.size() > 3 || !InRange(Text[0], '1', '5') || !InRange(Text[1], '1', '9'))
        return false;
    if (Text.size() == 2)
        return true;
    // The tone is lowercased, so "59A" and "59a" both pass.
    const QChar tone = Text[2].toLower();
    return InRange(tone, '1', '9') || tone == QLatin1Char('a') || tone == QLatin1Char('r') || tone == QLatin1Char('s');
}

QString ReportAsStored(const QString &Text)
{
    return Text.toLower();
}

bool IsLocatorText(const QString &Text)
{
    if (Text.size() > MaxLocatorLength)
        return false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('?'))
            continue;
        // Positions 0-1 take A-R, positions 2-3 digits and later positions A-X, with "?" fitting
        // anywhere. "JO70FB" passes, "JO70fb" fails, and an empty text passes.
        const bool fits = i < 2 ? InRange(c, 'A', 'R') : i < 4 ? InRange(c, '0', '9') : InRange(c, 'A', 'X');
        if (!fits)
            return false;
    }
    return true;
}

bool IsModeText(const QString &Text)
{
    if (Text.size() > MaxModeLength)
        return false;
    for (const QChar c : Text)
        if (!InRange(c, 'A', 'Z') && !InRange(c, '0', '9') && c != QLatin1Char('/'))
            return false;
    return true;
}

bool IsFreqText(const QString &Text)
{
    if (Text.isEmpty())
        return true;
    // The comma must be third from the end. Example: "144.300,00" has its comma at 7 of 10, and
    // "144.300" then splits into "144" and "300".
    const qsizetype comma = Text.size() - 3;
    if (comma < 1 || Text[comma] != QLatin1Char(',') || !InRange(Text[comma + 1], '0', '9')
        || !InRange(Text[comma + 2], '0', '9'))
        return false;
    // The whole kHz: groups of three digits after a first group of one to three.
    const QStringList groups = Text.left(comma).split(QLatin1Char('.'));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString &group = groups[i];
        // "1.44300,00" fails because its second group has five digits.
        if (group.isEmpty() || group.size() > 3 || (i > 0 && group.size() != 3))
            return false;
        for (const QChar c : group)
            if (!InRange(c, '0', '9'))
                return false;
    }
    return true;
}

bool IsFreqOnBand(const QString &Freq, const QString &Band)
{
    // Empty and "0,00" mean that no frequency was given, and they are accepted on every band.
    if (Freq.isEmpty() || Freq == QLatin1String("0,00"))
        return true;
    return IsFreqText(Freq) && FrequencyOnBand(FreqTextToHz(Freq), Band);
}

QString FreqOnBand(const QString &Freq, const QString &Band)
{
    return IsFreqOnBand(Freq, Band) ? Freq : QString();
}

bool IsRemarksText(const QString &Text)
{
    return Text.size() <= MaxRemarksLength
        && std::none_of(Text.cbegin(), Text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString RemarksToStore(const QString &Text)
{
    if (!IsRemarksCut(Text))
        return Text;
    // A blank the cut leaves at the end would not come back from a file: the exports write it,
    // the imports trim it.
    QString cut = Text.left(MaxRemarksLength);
    // Example: a text cut at the limit that ends in "abc " is stored as "abc".
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut;
}

bool IsExchangeText(const QString &Text)
{
    return Text.size() <= MaxExchangeLength && !Text.contains(QLatin1Char(';'))
        && std::none_of(Text.cbegin(), Text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool IsOperatorText(const QString &Text)
{
    return Text.size() <= MaxOperatorLength
        && std::none_of(Text.cbegin(), Text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString OperatorFault(const QString &Text)
{
    if (IsOperatorText(Text))
        return QString();
    // The preview is limited to 40 characters, with control characters turned into "?" so the
    // message itself holds none.
    QString shown = Text.left(40);
    for (QChar &c : shown)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    if (Text.size() > MaxOperatorLength)
        return QStringLiteral("'%1' has %2 characters, an operator at most %3").arg(shown).arg(Text.size()).arg(MaxOperatorLength);
    return QStringLiteral("'%1' holds a control character").arg(shown);
}

bool IsSentNumber(qint64 Number)
{
    return Number >= 1 && Number <= MaxNumber;
}

int LastContactYear()
{
    return Clock::UtcNow().date().year() + 1;
}

bool IsContactDate(const QDate &Date)
{
    return Date.isValid() && Date.year() >= FirstContactYear && Date.year() <= LastContactYear();
}
