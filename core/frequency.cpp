/*
 * Maps a frequency in Hz to the program's band names, gives each band's default QSY frequency,
 * converts band names to and from ADIF bands, and formats frequencies as kHz text. Every lookup is
 * a linear scan that returns the first matching entry, so table order settles overlaps.
 * RoundFrequencyText is the first step of both text formatters, so both texts show the same
 * digits.
 */
#include "core/frequency.h"
#include <QLocale>

namespace {

// A band's span in Hz. The lookups treat both ends as inside, so from equal to to holds one
// frequency.
struct BandWindow {
    const char *band;
    qint64 from;
    qint64 to;
};

// Tested in this order; the first window holding the frequency wins.
constexpr BandWindow kBandWindows[] = {
    {"50 MHz", 50'000'000, 54'000'000},
    {"70 MHz", 70'000'000, 70'500'000},
    {"144 MHz", 144'000'000, 148'000'000},
    {"432 MHz", 430'000'000, 440'000'000},
    {"1,3 GHz", 1'240'000'000, 1'300'000'000},
    {"2,3 GHz", 2'300'000'000, 2'450'000'000},
    {"3,4 GHz", 3'400'000'000, 3'600'000'000},
    {"5,7 GHz", 5'650'000'000, 5'850'000'000},
    {"10 GHz", 10'000'000'000, 10'500'000'000},
    {"24 GHz", 24'000'000'000, 24'250'000'000},
    {"47 GHz", 47'000'000'000, 47'200'000'000},
    {"76 GHz", 75'500'000'000, 81'000'000'000},
    {"120 GHz", 120'000'000'000, 120'000'000'000}, // this single frequency only
    {"144 GHz", 142'000'000'000, 148'000'000'000},
    {"248 GHz", 241'000'000'000, 250'000'000'000},
    {"3,5 MHz", 3'500'000, 3'800'000},
};
// The highest 80 m frequency still counted as CW: 3 600 000 Hz is CW, 3 600 001 Hz is SSB.
constexpr qint64 kEightyMetreCwTop = 3'600'000;

struct BandFrequency {
    const char *band;
    qint64 hz;
};

// Same band names in the same order as kBandWindows. A name missing here makes
// BandDefaultFrequency return 0, as for "7 MHz", which only the ADIF tables know.
constexpr BandFrequency kDefaultFrequencies[] = {
    {"50 MHz", 50'150'000},
    {"70 MHz", 70'200'000},
    {"144 MHz", 144'300'000},
    {"432 MHz", 432'200'000},
    {"1,3 GHz", 1'296'200'000},
    {"2,3 GHz", 2'320'200'000},
    {"3,4 GHz", 3'400'100'000},
    {"5,7 GHz", 5'760'200'000},
    {"10 GHz", 10'368'200'000},
    {"24 GHz", 24'048'200'000},
    {"47 GHz", 47'000'000'000},
    {"76 GHz", 76'000'000'000},
    {"120 GHz", 120'000'000'000},
    {"144 GHz", 144'000'000'000},
    {"248 GHz", 248'000'000'000},
    {"3,5 MHz", 3'600'000},
};

struct AdifBand {
    const char *band;
    const char *adif;
};

// Band names and ADIF bands both ways; several of these bands exist only here.
constexpr AdifBand kAdifBands[] = {
    {"1,8 MHz", "160m"}, {"3,5 MHz", "80m"},  {"7 MHz", "40m"},    {"10 MHz", "30m"},
    {"14 MHz", "20m"},   {"18 MHz", "17m"},   {"21 MHz", "15m"},   {"24 MHz", "12m"},
    {"28 MHz", "10m"},   {"50 MHz", "6m"},    {"70 MHz", "4m"},    {"144 MHz", "2m"},
    {"220 MHz", "1.25m"}, {"432 MHz", "70cm"}, {"902 MHz", "33cm"}, {"1,3 GHz", "23cm"},
    {"2,3 GHz", "13cm"}, {"3,4 GHz", "9cm"},  {"5,7 GHz", "6cm"},  {"10 GHz", "3cm"},
    {"24 GHz", "1.25cm"}, {"47 GHz", "6mm"},   {"76 GHz", "4mm"},   {"120 GHz", "2.5mm"},
    {"144 GHz", "2mm"},  {"248 GHz", "1mm"},
};

// ADIF's band table: the span of each ADIF band above, in Hz.
constexpr BandWindow kAdifBandSpans[] = {
    {"1,8 MHz", 1'800'000, 2'000'000},
    {"3,5 MHz", 3'500'000, 4'000'000},
    {"7 MHz", 7'000'000, 7'300'000},
    {"10 MHz", 10'100'000, 10'150'000},
    {"14 MHz", 14'000'000, 14'350'000},
    {"18 MHz", 18'068'000, 18'168'000},
    {"21 MHz", 21'000'000, 21'450'000},
    {"24 MHz", 24'890'000, 24'990'000},
    {"28 MHz", 28'000'000, 29'700'000},
    {"50 MHz", 50'000'000, 54'000'000},
    {"70 MHz", 70'000'000, 71'000'000},
    {"144 MHz", 144'000'000, 148'000'000},
    {"220 MHz", 222'000'000, 225'000'000},
    {"432 MHz", 420'000'000, 450'000'000},
    {"902 MHz", 902'000'000, 928'000'000},
    {"1,3 GHz", 1'240'000'000, 1'300'000'000},
    {"2,3 GHz", 2'300'000'000, 2'450'000'000},
    {"3,4 GHz", 3'300'000'000, 3'500'000'000},
    {"5,7 GHz", 5'650'000'000, 5'925'000'000},
    {"10 GHz", 10'000'000'000, 10'500'000'000},
    {"24 GHz", 24'000'000'000, 24'250'000'000},
    {"47 GHz", 47'000'000'000, 47'200'000'000},
    {"76 GHz", 75'500'000'000, 81'000'000'000},
    {"120 GHz", 119'980'000'000, 123'000'000'000},
    {"144 GHz", 134'000'000'000, 149'000'000'000},
    {"248 GHz", 241'000'000'000, 250'000'000'000},
};

// Other spellings of two bands, accepted when writing only.
constexpr AdifBand kAdifBandsWriteOnly[] = {{"145 MHz", "2m"}, {"435 MHz", "70cm"}};

// The name earlier versions of this program wrote for 24 GHz, accepted when reading only.
constexpr AdifBand kAdifBandsReadOnly[] = {{"24 GHz", "1.5cm"}};

}

void FrequencyToBandSection(qint64 hz, QString &band, QString &section)
{
    band.clear();
    section.clear();
    // Example: 145 000 000 Hz passes the first two windows, lands in "144 MHz" and returns with an
    // empty section. 3 900 000 Hz fits no window and leaves both outputs empty.
    for (const BandWindow &window : kBandWindows) {
        if (hz < window.from || hz > window.to)
            continue;
        band = QString::fromLatin1(window.band);
        if (band == QLatin1String("3,5 MHz"))
            section = hz <= kEightyMetreCwTop ? QStringLiteral("CW") : QStringLiteral("SSB");
        return;
    }
}

QString FrequencyToBand(qint64 hz)
{
    QString band, section;
    FrequencyToBandSection(hz, band, section);
    return band;
}

bool FrequencyInWindow(qint64 hz, double lowMHz, double highMHz)
{
    const double value = double(hz);
    return lowMHz * 1e6 <= value && value <= highMHz * 1e6;
}

qint64 BandDefaultFrequency(const QString &bandName)
{
    for (const BandFrequency &entry : kDefaultFrequencies) {
        if (bandName == QLatin1String(entry.band))
            return entry.hz;
    }
    return 0;
}

QString ADIFBandToBand(const QString &adifBand)
{
    for (const AdifBand &entry : kAdifBands) {
        // Compared without case, so "2M" gives "144 MHz". The read-only table is tried only after
        // the main one fails, which lets "1.5cm" still read as "24 GHz".
        if (adifBand.compare(QLatin1String(entry.adif), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.band);
    }
    for (const AdifBand &entry : kAdifBandsReadOnly) {
        if (adifBand.compare(QLatin1String(entry.adif), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.band);
    }
    return {};
}

QString ADIFFrequencyToBand(qint64 hz)
{
    // The spans reach further than kBandWindows: 425 000 000 Hz gives "432 MHz" here but an empty
    // band from FrequencyToBand.
    for (const BandWindow &span : kAdifBandSpans)
        if (hz >= span.from && hz <= span.to)
            return QString::fromLatin1(span.band);
    return {};
}

QString BandToADIFBand(const QString &bandName)
{
    // The main table is tried first, so "145 MHz" reaches "2m" only through the write-only table,
    // and "2m" reads back as "144 MHz".
    for (const AdifBand &entry : kAdifBands) {
        if (bandName == QLatin1String(entry.band))
            return QString::fromLatin1(entry.adif);
    }
    for (const AdifBand &entry : kAdifBandsWriteOnly) {
        if (bandName == QLatin1String(entry.band))
            return QString::fromLatin1(entry.adif);
    }
    return {};
}

qint64 RoundFrequencyText(qint64 hz)
{
    // Round in whole Hz to 8 significant digits of kHz, but to no finer than 10 Hz (two
    // decimals of kHz); a half rounds away from zero, as number text usually does.
    const bool negative = hz < 0;
    // Subtracting from 0 in unsigned arithmetic gives the magnitude even for the most negative
    // qint64, whose negation would not fit.
    const quint64 magnitude = negative ? 0 - quint64(hz) : quint64(hz);
    int digits = 0;
    for (quint64 rest = magnitude; rest != 0; rest /= 10)
        ++digits;
    // unit stays 10 Hz up to nine digits of Hz and grows tenfold per extra digit. Example: 10 368
    // 200 049 Hz has 11 digits, so unit is 1000, and the remainder 49 rounds down to 10 368 200
    // 000.
    quint64 unit = 10;
    for (int i = 8; i < digits - 1; ++i)
        unit *= 10;
    quint64 units = magnitude / unit;
    // Twice the remainder against the unit is the half test: 144 300 005 Hz leaves 5 of 10 and
    // rounds up to 144 300 010. Rounding the magnitude makes -15 give -20.
    if ((magnitude % unit) * 2 >= unit)
        ++units;
    const qint64 rounded = qint64(units * unit);
    return negative ? -rounded : rounded;
}

QString FrequencyToKHzText(qint64 hz)
{
    // Fixed notation: from 100 GHz up the kHz value has more than 8 integer digits.
    return QLocale().toString(double(RoundFrequencyText(hz)) / 1000.0, 'f', 2) + QStringLiteral(" kHz");
}

QString FrequencyToFreqText(qint64 Hz)
{
    const qint64 rounded = RoundFrequencyText(Hz);
    const quint64 magnitude = rounded < 0 ? 0 - quint64(rounded) : quint64(rounded);
    QString whole = QString::number(magnitude / 1000);
    // Dots go every three digits from the right, and at > 0 keeps one off the front: "144300"
    // becomes "144.300", while "300" stays as it is.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char('.'));
    // The decimals are the 100 Hz and 10 Hz digits, padded to two: 144 300 010 Hz gives 10 / 10 =
    // 1, written "01", for "144.300,01". Unlike FrequencyToKHzText, these separators ignore the
    // locale.
    return (rounded < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',')
           + QStringLiteral("%1").arg(int(magnitude % 1000 / 10), 2, 10, QLatin1Char('0'));
}
