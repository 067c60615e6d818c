#include "net/spot_parser.h"
#include "core/common.h"
#include <QRegularExpression>
#include <cmath>

namespace {

// 1-based inclusive columns.
QString Columns(const QString &Line, int First, int Last)
{
    return Line.mid(First - 1, Last - First + 1);
}

QString WithoutBlanks(QString Text)
{
    Text.remove(QLatin1Char(' '));
    return Text;
}

// kHz text into Hz; false for anything that is not a plain positive number below 1 THz.
bool KHzToHz(const QString &Text, qint64 &Hz)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]*)?$"));
    const QString text = WithoutBlanks(Text);
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    const double kHz = text.toDouble(&ok);
    if (!ok || !std::isfinite(kHz) || kHz <= 0 || kHz >= 1e9)
        return false;
    Hz = RoundHalfEven(kHz * 1000);
    return true;
}

// "hh" and "mm" into "hh:mm"; false unless both are two digits of a time of day.
bool TimeText(const QString &Hours, const QString &Minutes, QString &Time)
{
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    if (!twoDigits.match(Hours).hasMatch() || !twoDigits.match(Minutes).hasMatch())
        return false;
    if (Hours.toInt() > 23 || Minutes.toInt() > 59)
        return false;
    Time = Hours + QLatin1Char(':') + Minutes;
    return true;
}

bool IsBlank(QChar C)
{
    return C == QLatin1Char(' ');
}

// The blank-separated words of Text from From on, with where each starts.
struct TWord {
    qsizetype Start;
    QString Text;
    qsizetype End() const { return Start + Text.size(); }
};

QList<TWord> Words(const QString &Text, qsizetype From)
{
    QList<TWord> words;
    qsizetype i = From;
    while (i < Text.size()) {
        while (i < Text.size() && IsBlank(Text[i]))
            ++i;
        const qsizetype start = i;
        while (i < Text.size() && !IsBlank(Text[i]))
            ++i;
        if (i > start)
            words.append({start, Text.mid(start, i - start)});
    }
    return words;
}

bool IsTimeWord(const QString &Word)
{
    static const QRegularExpression time(QStringLiteral("^[0-9]{4}Z$"));
    return time.match(Word).hasMatch();
}

// The layout most nodes use: the kHz ends at column 24, two blanks, the call from column 27,
// "hhmm" at columns 71 to 74 (and "Z" after it).
bool FitsColumns(const QString &Line, qsizetype Colon)
{
    if (Colon < 0 || Colon >= 23 || Line.size() < 74)
        return false;
    if (!IsBlank(Line[24]) || !IsBlank(Line[25]) || IsBlank(Line[26]))
        return false;
    if (Line.mid(Colon + 1, 24 - (Colon + 1)).trimmed().contains(QLatin1Char(' ')))
        return false;
    for (qsizetype i = 70; i < 74; ++i)
        if (!Line[i].isDigit())
            return false;
    return Line.size() == 74 || Line[74] == QLatin1Char('Z');
}

TSpotLineKind ParseDXLine(const QString &Line, TParsedSpot &Spot)
{
    // The spotter runs from after "DX de" to its colon; a long skimmer call ("S50ARX-#:") may
    // leave no blank after the colon, and some lines have no colon at all.
    qsizetype start = 5;
    while (start < Line.size() && IsBlank(Line[start]))
        ++start;
    qsizetype blank = Line.indexOf(QLatin1Char(' '), start);
    if (blank < 0)
        blank = Line.size();
    qsizetype colon = Line.indexOf(QLatin1Char(':'), start);
    if (colon > blank)
        colon = -1;
    Spot.Spotter = Line.mid(start, (colon < 0 ? blank : colon) - start).trimmed();

    if (FitsColumns(Line, colon)) {
        if (!KHzToHz(Line.mid(colon + 1, 24 - (colon + 1)), Spot.Hz))
            return TSpotLineKind::Bad;
        Spot.Call = WithoutBlanks(Columns(Line, 27, 39));
        // Column 39 is the call's when it is not blank (a 13-character call), so the remarks
        // start after it.
        Spot.Remarks = Columns(Line, 40, 70).trimmed();
        if (!TimeText(Columns(Line, 71, 72), Columns(Line, 73, 74), Spot.Time) || Spot.Call.isEmpty())
            return TSpotLineKind::Bad;
        return TSpotLineKind::Spot;
    }

    // Shifted columns: kHz, call, remarks and "hhmmZ" as words after the spotter.
    const QList<TWord> words = Words(Line, colon < 0 ? blank : colon + 1);
    if (words.size() < 3 || !KHzToHz(words[0].Text, Spot.Hz))
        return TSpotLineKind::Bad;
    Spot.Call = words[1].Text;
    qsizetype time = -1;
    for (qsizetype i = words.size() - 1; i >= 2 && time < 0; --i)
        if (IsTimeWord(words[i].Text))
            time = i;
    if (time < 0 || !TimeText(words[time].Text.left(2), words[time].Text.mid(2, 2), Spot.Time))
        return TSpotLineKind::Bad;
    Spot.Remarks = Line.mid(words[1].End(), words[time].Start - words[1].End()).trimmed();
    return TSpotLineKind::Spot;
}

// The answer to SH/DX: "<kHz> <call> <date> hhmmZ <remarks> <spotter>", with one or two blanks
// after the time.
bool IsListingLine(const QString &Line)
{
    static const QRegularExpression timeMark(QStringLiteral("[0-9]{4}Z "));
    return Line.endsWith(QLatin1Char('>')) && Line.contains(QLatin1Char('.')) && timeMark.match(Line).hasMatch();
}

TSpotLineKind ParseListingLine(const QString &Line, TParsedSpot &Spot)
{
    const QList<TWord> words = Words(Line, 0);
    if (words.size() < 3 || !words[0].Text.contains(QLatin1Char('.')) || !KHzToHz(words[0].Text, Spot.Hz))
        return TSpotLineKind::Bad;
    Spot.Call = words[1].Text;
    // The time is four digits and "Z" after the call: a call ending in Z is no time.
    qsizetype time = -1;
    for (qsizetype i = 2; i < words.size() && time < 0; ++i)
        if (IsTimeWord(words[i].Text))
            time = i;
    if (time < 0)
        return TSpotLineKind::Bad;
    const qsizetype z = words[time].End() - 1;
    if (!TimeText(Line.mid(z - 4, 2), Line.mid(z - 2, 2), Spot.Time))
        return TSpotLineKind::Bad;
    const qsizetype open = Line.lastIndexOf(QLatin1Char('<'));
    const qsizetype remarksEnd = open > z ? open : Line.size();
    Spot.Remarks = Line.mid(z + 2, qMin<qsizetype>(10, qMax<qsizetype>(0, remarksEnd - (z + 2)))).trimmed();
    Spot.Spotter = open < 0 ? QString() : Line.mid(open + 1).chopped(1);
    return TSpotLineKind::Listing;
}

}

TSpotLineKind ParseSpotLine(const QString &Line, TParsedSpot &Spot)
{
    Spot = TParsedSpot();
    QString line = Line;
    const qsizetype dx = line.indexOf(QStringLiteral("DX de"));
    if (dx > 0)
        line.remove(0, dx);
    if (line.startsWith(QStringLiteral("DX de")))
        return ParseDXLine(line, Spot);
    if (IsListingLine(line))
        return ParseListingLine(line, Spot);
    return TSpotLineKind::None;
}

QStringList TSpotLineBuffer::TakeLines(const QString &Text)
{
    FBuffer += Text;
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = FBuffer.indexOf(QStringLiteral("\r\n"), start);
        if (end < 0)
            break;
        lines << FBuffer.mid(start, end - start);
        start = end + 2;
    }
    FBuffer.remove(0, start);
    if (FBuffer.size() > MaxUnfinished)
        FBuffer.clear();
    return lines;
}
