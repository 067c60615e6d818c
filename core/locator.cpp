#include "core/locator.h"
#include "core/common.h"
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Distances and bearings use this value of pi and half the earth's circumference in km.
constexpr double kPi15 = 3.14159265358979;
constexpr double kHalfCircumferenceKm = 20016.0;

// Values of the six characters (letters from A = 0, digits as numbers); lower case folded. With
// Unknown, "?" stands for any character and gets the value -1.
bool LocatorValues(const QString &wwl, int values[6], bool Unknown = false)
{
    static constexpr char16_t first[6] = {u'A', u'A', u'0', u'0', u'A', u'A'};
    static constexpr char16_t last[6] = {u'R', u'R', u'9', u'9', u'X', u'X'};
    if (wwl.size() != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        char16_t ch = wwl.at(i).unicode();
        if (ch >= u'a' && ch <= u'z')
            ch = char16_t(ch - u'a' + u'A');
        if (Unknown && ch == u'?') {
            values[i] = -1;
            continue;
        }
        if (ch < first[i] || ch > last[i])
            return false;
        values[i] = ch - first[i];
    }
    return true;
}

// Cosine of the angle between two points; rounding can push it past +-1 for (nearly) equal or
// opposite points, where sqrt and acos would give NaN.
double CentralCosine(double lat1, double lat2, double dlon)
{
    const double c = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dlon);
    return std::clamp(c, -1.0, 1.0);
}

// Longitude letters of the home-country subsquares per latitude letter of each large square.
struct HomeSquare {
    const char *square;
    const char *rows;
};
constexpr HomeSquare kHomeSquares[] = {
    {"JN65", "K:T-X L:T-X M:S-X N:T-X O:U-X P:W-X Q:W-X R:V-X S:U-X T:T-X U:S-X V:T-X W:T-X X:R-X"},
    {"JN66", "A:R-X B:S-X C:S-X D:T-X E:R-X F:Q-X G:Q-X H:Q-X I:R-X J:S-X K:S-X L:U-X M:U-X"},
    {"JN75", "K:N-Q L:A-E,J-Q M:A-F,I-Q N:A-G,I-P O:A-P P:A-Q Q:A-Q R:A-Q S:A-Q T:A-T U:A-U V:A-U "
             "W:A-U X:A-U"},
    {"JN76", "A:A-U B:A-U C:A-T D:A-T E:A-T,V F:A-V G:A-X H:A-X I:A-X J:A-X K:A-X L:A-B,I-X M:I-X "
             "N:J-X O:K-X P:L-X Q:S-X R:V-X S:X T:X U:X"},
    {"JN86", "H:A I:A J:A-D K:A-D L:A-D,F-H M:A-G N:A-G O:A-F P:A-F Q:A-F R:A-E S:A-E T:A-E U:A-E V:C"},
};

QSet<QString> BuildHomeSubsquares()
{
    QSet<QString> result;
    for (const HomeSquare &square : kHomeSquares) {
        const QStringList rows = QString::fromLatin1(square.rows).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &row : rows) {
            const QChar latitude = row.at(0);
            const QStringList ranges = row.mid(2).split(QLatin1Char(','));
            for (const QString &range : ranges) {
                const char16_t from = range.front().unicode();
                const char16_t to = range.back().unicode();
                for (char16_t longitude = from; longitude <= to; ++longitude)
                    result.insert(QString::fromLatin1(square.square) + QChar(longitude) + latitude);
            }
        }
    }
    return result;
}

}

bool IsLocator(const QString &wwl)
{
    int values[6];
    return LocatorValues(wwl, values);
}

bool IsLocatorOrUnknown(const QString &wwl)
{
    int values[6];
    return LocatorValues(wwl, values, true);
}

bool LocatorToLatLon(const QString &wwl, double &latitude, double &longitude)
{
    int v[6];
    if (!LocatorValues(wwl, v)) {
        latitude = longitude = 0;
        return false;
    }
    const double lonDegrees = v[0] * 20 - 180 + v[2] * 2 + v[4] / 12.0 + 1.0 / 24.0;
    const double latDegrees = v[1] * 10 - 90 + v[3] + v[5] / 24.0 + 1.0 / 48.0;
    longitude = lonDegrees * std::numbers::pi / 180.0;
    latitude = latDegrees * std::numbers::pi / 180.0;
    return true;
}

int QRB(const QString &wwl1, const QString &wwl2)
{
    double lat1, lon1, lat2, lon2;
    if (!LocatorToLatLon(wwl1, lat1, lon1) || !LocatorToLatLon(wwl2, lat2, lon2))
        return 0;
    const double c = CentralCosine(lat1, lat2, lon1 - lon2);
    const double s = std::sqrt(1 - c * c);
    double angle;
    if (c > 0)
        angle = std::atan(s / c);
    else if (c == 0)
        angle = kPi15 / 2;
    else
        angle = kPi15 - std::atan(s / -c);
    const double km = (kHalfCircumferenceKm / kPi15) * angle;
    return static_cast<int>(km) + 1;
}

int Azimuth(const QString &wwl1, const QString &wwl2)
{
    double lat1, lon1, lat2, lon2;
    if (!LocatorToLatLon(wwl1, lat1, lon1) || !LocatorToLatLon(wwl2, lat2, lon2))
        return 361;
    const double dlon = lon1 - lon2;
    double c = CentralCosine(lat1, lat2, dlon);
    // Equal centres: no angle between them, and the division below would be by zero.
    if (c >= 1.0 || (lat1 == lat2 && lon1 == lon2))
        c = 1e-30;
    const double angle = std::acos(c);
    const double v = std::clamp((std::sin(lat2) - std::sin(lat1) * c) / (std::cos(lat1) * std::sin(angle)), -1.0, 1.0);
    const int a = static_cast<int>(RoundHalfEven(std::acos(v) * 180.0 / kPi15));
    // sin(dlon) >= 0: the second station lies to the west.
    return std::sin(dlon) >= 0 ? (360 - a) % 360 : a % 360;
}

bool IsHomeCountryLocator(const QString &wwl)
{
    static const QSet<QString> subsquares = BuildHomeSubsquares();
    return subsquares.contains(wwl);
}
