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

TSpotLineKind ParseDXLine(const QString &Line, TParsedSpot &Spot)
{
    const qsizetype colon = Line.indexOf(QLatin1Char(':'));
    if (colon < 0 || colon > 23)
        return TSpotLineKind::Bad;
    Spot.Spotter = Line.mid(6, colon - 6).trimmed();
    if (!KHzToHz(Line.mid(colon + 1, 24 - (colon + 1)), Spot.Hz))
        return TSpotLineKind::Bad;
    Spot.Call = WithoutBlanks(Columns(Line, 27, 39));
    Spot.Remarks = Columns(Line, 39, 70).trimmed();
    if (!TimeText(Columns(Line, 71, 72), Columns(Line, 73, 74), Spot.Time) || Spot.Call.isEmpty())
        return TSpotLineKind::Bad;
    return TSpotLineKind::Spot;
}

bool IsListingLine(const QString &Line)
{
    return Line.endsWith(QLatin1Char('>')) && Line.contains(QStringLiteral("Z  ")) && Line.contains(QLatin1Char('.'));
}

TSpotLineKind ParseListingLine(const QString &Line, TParsedSpot &Spot)
{
    // The time is four digits and "Z  ": a call ending in Z must not be taken for it.
    static const QRegularExpression timeMark(QStringLiteral("[0-9]{4}Z  "));
    const QRegularExpressionMatch time = timeMark.match(Line);
    if (!time.hasMatch())
        return TSpotLineKind::Bad;
    const qsizetype z = time.capturedStart() + 4;
    const qsizetype dot = Line.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot > z)
        return TSpotLineKind::Bad;
    const QString frequency = Line.left(dot + 2);
    if (!KHzToHz(frequency, Spot.Hz))
        return TSpotLineKind::Bad;
    const qsizetype callStart = dot + 2 + 2;
    const qsizetype blank = Line.indexOf(QLatin1Char(' '), callStart);
    Spot.Call = WithoutBlanks(Line.mid(callStart, blank < 0 ? -1 : blank - callStart + 1));
    Spot.Remarks = Line.mid(z + 2, 10).trimmed();
    if (!TimeText(Line.mid(z - 4, 2), Line.mid(z - 2, 2), Spot.Time) || Spot.Call.isEmpty())
        return TSpotLineKind::Bad;
    const qsizetype open = Line.lastIndexOf(QLatin1Char('<'));
    Spot.Spotter = open < 0 ? QString() : Line.mid(open + 1).chopped(1);
    return TSpotLineKind::Listing;
}

}

TSpotLineKind ParseSpotLine(const QString &Line, TParsedSpot &Spot)
{
    Spot = TParsedSpot();
    if (Line.size() < 75)
        return TSpotLineKind::None;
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
