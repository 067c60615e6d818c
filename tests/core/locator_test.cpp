/*
 * Tests the Maidenhead locator functions: the centre of a subsquare, QRB distance in km, Azimuth
 * bearing in degrees, the validity checks and the home-country set. Helpers build locators from
 * grid indices and recompute each subsquare centre, great-circle angle and bearing independently
 * in long double. Random pairs drawn from fixed seeds are then compared against the library in
 * both directions and in mixed letter case. Invalid input must give 0 km and bearing 361 without
 * throwing. One test walks every latitude row against itself to cover the equal-point case.
 */
#include "core/locator.h"
#include "test_support.h"
#include <gtest/gtest.h>
#include <QList>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

// Pi in long double, so the independent results carry more precision than the double-based
// functions under test.
constexpr long double kPi = std::numbers::pi_v<long double>;

// Builds a six-character locator from zero-based indices: fields 0..17, squares 0..9 and
// subsquares 0..23, each given as longitude then latitude.
QString Locator(int lonField, int latField, int lonSquare, int latSquare, int lonSub, int latSub)
{
    // The trailing 0 ends the array, so fromLatin1 reads exactly six characters.
    const char text[] = {char('A' + lonField), char('A' + latField), char('0' + lonSquare),
                         char('0' + latSquare), char('A' + lonSub), char('A' + latSub), 0};
    return QString::fromLatin1(text);
}

QString RandomLocator(std::mt19937 &random)
{
    // Draws an index in [0, count) from the shared generator, so a given seed always yields the
    // same sequence of locators.
    auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    return Locator(pick(18), pick(18), pick(10), pick(10), pick(24), pick(24));
}

// Subsquare centre in degrees, straight from the grid: fields of 20 x 10 degrees, squares of
// 2 x 1 degrees, subsquares of 5 x 2.5 minutes.
void CentreDegrees(const QString &wwl, long double &lat, long double &lon)
{
    const QString w = wwl.toUpper();
    // For JN76TA, lon = -180 + 20*9 + 2*7 + 19.5*5/60 = 15.625 degrees, the same as 14 + 19/12 +
    // 1/24 in CentreOfSubsquare.
    lon = -180 + 20.0L * (w[0].unicode() - 'A') + 2.0L * (w[2].unicode() - '0') + (w[4].unicode() - 'A' + 0.5L) * 5 / 60;
    // For JN76TA, lat = -90 + 10*13 + 6 + 0.5*2.5/60 = 46 + 1/48 degrees.
    lat = -90 + 10.0L * (w[1].unicode() - 'A') + 1.0L * (w[3].unicode() - '0') + (w[5].unicode() - 'A' + 0.5L) * 2.5L / 60;
}

// Great-circle angle (haversine) and initial bearing (atan2) computed independently.
struct GreatCircle {
    long double angle;      // radians
    long double bearingDeg; // 0 <= b < 360
};

GreatCircle Independent(const QString &from, const QString &to)
{
    long double lat1, lon1, lat2, lon2;
    CentreDegrees(from, lat1, lon1);
    CentreDegrees(to, lat2, lon2);
    const long double r = kPi / 180;
    lat1 *= r, lon1 *= r, lat2 *= r, lon2 *= r;
    const long double dlat = lat2 - lat1, dlon = lon2 - lon1;
    const long double h = std::pow(std::sin(dlat / 2), 2) + std::cos(lat1) * std::cos(lat2) * std::pow(std::sin(dlon / 2), 2);
    // The min with 1 keeps asin's argument in range when rounding pushes sqrt(h) just past 1 for
    // nearly antipodal points.
    const long double angle = 2 * std::asin(std::min(1.0L, std::sqrt(h)));
    // Gives the initial bearing from the start point in degrees, dividing by r. A negative result
    // is then shifted into [0, 360).
    long double bearing = std::atan2(std::sin(dlon) * std::cos(lat2),
                                     std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dlon)) / r;
    if (bearing < 0)
        bearing += 360;
    return {angle, bearing};
}

// Returns the smaller way round between two bearings, so 359 and 1 differ by 2, not 358.
long double CircularDifference(long double a, long double b)
{
    const long double d = std::fmod(std::fabs(a - b), 360.0L);
    return std::min(d, 360 - d);
}

}

TEST(Locator, CentreOfSubsquare)
{
    struct Case {
        const char *wwl;
        double latDeg, lonDeg;
    } cases[] = {
        {"JJ00AA", 1.0 / 48, 1.0 / 24},
        {"AA00AA", -90 + 1.0 / 48, -180 + 1.0 / 24},
        {"RR99XX", 90 - 1.0 / 48, 180 - 1.0 / 24},
        {"JN76TA", 46 + 1.0 / 48, 14 + 19.0 / 12 + 1.0 / 24},
        {"jn76ta", 46 + 1.0 / 48, 14 + 19.0 / 12 + 1.0 / 24},
    };
    for (const Case &c : cases) {
        // Both values start at 99 so that a call which writes nothing cannot pass. The results
        // come back in radians and are converted before comparing.
        double lat = 99, lon = 99;
        ASSERT_TRUE(LocatorToLatLon(QString::fromLatin1(c.wwl), lat, lon)) << c.wwl;
        EXPECT_NEAR(lat * 180 / std::numbers::pi, c.latDeg, 1e-9) << c.wwl;
        EXPECT_NEAR(lon * 180 / std::numbers::pi, c.lonDeg, 1e-9) << c.wwl;
    }
}

TEST(Locator, KnownDistancesAndBearings)
{
    struct Case {
        const char *from, *to;
        // A value of -1 skips that check. Distances are checked both ways round, since QRB must be
        // symmetric.
        int km, bearing; // -1: not checked
    } cases[] = {
        {"JJ00AA", "JJ00AB", 5, 0},       // 2.5' north: 4.6 km counts 5
        {"JJ00AA", "JJ00BA", 10, 90},
        {"JJ00AA", "JI00AA", -1, 180},
        {"JJ00AA", "IJ00AA", 2224, 270},
        {"JJ00AA", "KJ00AA", 2224, 90},
        {"AA00AA", "RR99XX", 20012, -1}, // nearly antipodal: bearing not meaningful
        {"jj00aa", "JJ00BA", 10, 90},    // lower case is folded
        {"JJ00AA", "kJ00aA", 2224, 90},
    };
    for (const Case &c : cases) {
        const QString from = QString::fromLatin1(c.from), to = QString::fromLatin1(c.to);
        if (c.km >= 0) {
            EXPECT_EQ(QRB(from, to), c.km) << c.from << " " << c.to;
            EXPECT_EQ(QRB(to, from), c.km) << c.to << " " << c.from;
        }
        if (c.bearing >= 0) {
            EXPECT_EQ(Azimuth(from, to), c.bearing) << c.from << " " << c.to;
        }
    }
}

TEST(Locator, IncompleteOrInvalidLocatorsGiveNoDistanceAndNoBearing)
{
    const char *bad[] = {
        "",        "JJ00A",   "JJ00AAA", "JJ?0AA",  "??????", "JN76T?",
        "JJAAAA",  "JJ0AAA",  "JJ00A1",  "SJ00AA",  "JS00AA", "JJ00YA", "JJ00AY",
        "JJ 0AA",  " JJ00A",  "1J00AA",  "J@00AA",
    };
    const QString good = QStringLiteral("JN76TA");
    for (const char *text : bad) {
        const QString wwl = QString::fromLatin1(text);
        // Wrapped so that an exception counts as a failure: an invalid locator on either side, or
        // both, must yield 0 km and the out-of-range bearing 361.
        EXPECT_NO_THROW({
            EXPECT_EQ(QRB(wwl, good), 0) << text;
            EXPECT_EQ(QRB(good, wwl), 0) << text;
            EXPECT_EQ(QRB(wwl, wwl), 0) << text;
            EXPECT_EQ(Azimuth(wwl, good), 361) << text;
            EXPECT_EQ(Azimuth(good, wwl), 361) << text;
            EXPECT_EQ(Azimuth(wwl, wwl), 361) << text;
        });
        double lat = 1, lon = 1;
        EXPECT_FALSE(LocatorToLatLon(wwl, lat, lon)) << text;
    }
    // Non-Latin letters are not locator letters either.
    EXPECT_EQ(QRB(QStringLiteral("JÑ76TA"), good), 0);
    EXPECT_EQ(Azimuth(QStringLiteral("JN76TÄ"), good), 361);
}

// A locator with "?" for characters not known is still a locator; the known ones keep their ranges.
TEST(Locator, UnknownCharactersStandForAnyInTheirPlace)
{
    const struct {
        const char *wwl;
        bool locator, withUnknown;
    } cases[] = {
        {"JN76TO", true, true},   {"jn76to", true, true},   {"JN76??", false, true}, {"JJ?0AA", false, true},
        {"??????", false, true},  {"JN7???", false, true},  {"JN76Y?", false, false}, {"JS76??", false, false},
        {"JN7A??", false, false}, {"JN76?", false, false},  {"JN76???", false, false}, {"", false, false},
        {"JN76*?", false, false}, {"JN 6??", false, false},
    };
    for (const auto &c : cases) {
        const QString wwl = QString::fromLatin1(c.wwl);
        // IsLocator takes only complete locators in either case. IsLocatorOrUnknown also allows
        // '?' in any place, but each known character must still be in range, so JN76Y? fails on Y.
        EXPECT_EQ(IsLocator(wwl), c.locator) << c.wwl;
        EXPECT_EQ(IsLocatorOrUnknown(wwl), c.withUnknown) << c.wwl;
    }
}

// Equal locators: rounding can put the cosine of the angle above 1 (NaN without care), and the
// bearing follows the 1e-30 rule: north of 45 degrees it is 0, JJ00AA gives 270.
TEST(Locator, EveryLocatorAgainstItself)
{
    int checked = 0;
    // Covers each of the 18*10*24 latitude rows once per longitude field. The longitude square and
    // subsquare are derived from the row, so they vary too without taking the full product.
    for (int latField = 0; latField < 18; ++latField)
        for (int latSquare = 0; latSquare < 10; ++latSquare)
            for (int latSub = 0; latSub < 24; ++latSub)
                for (int lonField = 0; lonField < 18; ++lonField) {
                    // Counts rows from the south pole, 0 to 4319, and is used only to spread the
                    // longitude digits.
                    const int row = (latField * 10 + latSquare) * 24 + latSub;
                    const QString wwl = Locator(lonField, latField, (row + lonField) % 10, latSquare,
                                                (row * 7 + lonField * 5) % 24, latSub);
                    const int km = QRB(wwl, wwl);
                    const int bearing = Azimuth(wwl, wwl);
                    // A locator against itself gives 1 km: whole km plus one of a zero distance.
                    ASSERT_EQ(km, 1) << qPrintable(wwl);
                    ASSERT_GE(bearing, 0) << qPrintable(wwl);
                    ASSERT_LE(bearing, 359) << qPrintable(wwl);
                    // Latitude of the subsquare centre in degrees, e.g. row 13, 6, 0 gives 46 +
                    // 0.5/24.
                    const double latitude = latField * 10 - 90 + latSquare + (latSub + 0.5) / 24;
                    if (latitude > 45) {
                        ASSERT_EQ(bearing, 0) << qPrintable(wwl);
                    }
                    ++checked;
                }
    EXPECT_EQ(checked, 18 * 10 * 24 * 18);
    // JJ00AA lies just north of the equator, at 1/48 degree, and gives 270 instead of 0.
    EXPECT_EQ(Azimuth(QStringLiteral("JJ00AA"), QStringLiteral("JJ00AA")), 270);
    EXPECT_EQ(Azimuth(QStringLiteral("jj00aa"), QStringLiteral("JJ00AA")), 270);
}

TEST(Locator, AgreesWithHaversineAndAtan2OverRandomPairs)
{
    // A fixed seed makes any failing pair reproducible.
    std::mt19937 random(20240615);
    // The scale is 20016 km per pi radians.
    const long double kmPerRadian = 20016.0L / kPi;
    for (int i = 0; i < 5000; ++i) {
        QString from = RandomLocator(random), to = RandomLocator(random);
        // Every fourth pair has its first locator in lower case, to show that case folding does
        // not change the result.
        if (i % 4 == 1)
            from = from.toLower();
        const GreatCircle expected = Independent(from, to);
        const long double km = expected.angle * kmPerRadian;
        // Whole km plus one: the true distance lies in [result - 1, result].
        const int qrb = QRB(from, to);
        ASSERT_GE(qrb, 1) << qPrintable(from) << " " << qPrintable(to);
        // The 0.01 km slack on each side covers the difference between haversine and the library's
        // own formula.
        ASSERT_LE(km, qrb + 0.01L) << qPrintable(from) << " " << qPrintable(to);
        ASSERT_GE(km, qrb - 1 - 0.01L) << qPrintable(from) << " " << qPrintable(to);
        ASSERT_EQ(QRB(to, from), qrb) << qPrintable(from) << " " << qPrintable(to);

        // The bearing is undefined between equal and between antipodal points.
        const int bearing = Azimuth(from, to);
        ASSERT_GE(bearing, 0);
        ASSERT_LE(bearing, 359);
        // Skips pairs within 1e-6 rad of equal or 1e-3 rad of antipodal, where the bearing is not
        // defined. Otherwise the bearing must be within 0.51 degree, which is rounding plus slack.
        if (expected.angle > 1e-6L && expected.angle < kPi - 1e-3L) {
            ASSERT_LE(CircularDifference(bearing, expected.bearingDeg), 0.51L)
                << qPrintable(from) << " " << qPrintable(to) << " expected " << double(expected.bearingDeg);
        }
    }
}

// The distance and bearing rules worked out again, in long double and from the grid itself: the
// cosine of the angle, arctan of the half chord over it (pi' = 3.14159265358979 for the obtuse
// case and the scale), whole km plus one; the bearing by arccos with the west test on sin(dlon)
// and rounding half to even. Where the exact value lies within rounding noise of a boundary
// (a whole km, a half degree, sin(dlon) = 0) either neighbour is accepted.
TEST(Locator, FollowsTheDistanceAndBearingRulesOverRandomPairs)
{
    // Pi truncated to 14 decimals. It is used in both the obtuse branch and the km scale, so
    // results match the library to the last km.
    constexpr long double piPrime = 3.14159265358979L;
    std::mt19937 random(19700101);
    int exactKm = 0, exactBearing = 0;
    for (int i = 0; i < 20000; ++i) {
        QString from = RandomLocator(random), to = RandomLocator(random);
        if (i % 5 == 2)
            to = to.toLower();
        long double lat1, lon1, lat2, lon2;
        CentreDegrees(from, lat1, lon1);
        CentreDegrees(to, lat2, lon2);
        const long double r = kPi / 180;
        lat1 *= r, lon1 *= r, lat2 *= r, lon2 *= r;
        // Taken as lon1 - lon2, the opposite sign to Independent; the west test below depends on
        // this order.
        const long double dlon = lon1 - lon2;
        long double c = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dlon);
        // The clamp stops rounding from pushing the cosine outside [-1, 1], where sqrt(1 - c*c)
        // and acos would give NaN.
        c = std::clamp(c, -1.0L, 1.0L);

        // Distance.
        const long double half = std::sqrt(1 - c * c);
        // Uses arctan of the half chord over the cosine, pi' - arctan for an obtuse angle, and
        // exactly pi'/2 when the cosine is 0.
        const long double angle = c > 0 ? std::atan(half / c) : c == 0 ? piPrime / 2 : piPrime - std::atan(half / -c);
        const long double km = 20016.0L / piPrime * angle;
        const long double whole = std::floor(km);
        const int qrb = QRB(from, to);
        // Only when km lies more than 1e-6 from a whole number must QRB equal floor + 1; for
        // example, 123.4 km must give 124.
        if (km - whole > 1e-6L && whole + 1 - km > 1e-6L) {
            ASSERT_EQ(qrb, int(whole) + 1) << qPrintable(from) << " " << qPrintable(to) << " km " << double(km);
            ++exactKm;
        } else {
            ASSERT_TRUE(qrb == int(whole) + 1 || qrb == int(whole) || qrb == int(whole) + 2)
                << qPrintable(from) << " " << qPrintable(to) << " km " << double(km);
        }

        // Bearing.
        const bool sameCentre = lat1 == lat2 && lon1 == lon2;
        // For equal centres, 1e-30 stands in for the cosine, so acos gives about pi/2 and the
        // divisor is not zero. v then reduces to about tan(lat), which clamps to 1 above 45
        // degrees and so gives bearing 0.
        const long double cb = sameCentre ? 1e-30L : c;
        const long double v = std::clamp((std::sin(lat2) - std::sin(lat1) * cb) / (std::cos(lat1) * std::sin(std::acos(cb))),
                                         -1.0L, 1.0L);
        const long double degrees = std::acos(v) * 180 / piPrime;
        QSet<int> accepted;
        const long double below = std::floor(degrees);
        QList<int> candidates;
        const long double fraction = degrees - below;
        // A fraction within 1e-4 of .5 accepts both neighbours, because half-to-even rounding of a
        // value that close depends on noise.
        if (std::fabs(fraction - 0.5L) < 1e-4L)
            candidates = {int(below), int(below) + 1};
        else if (fraction < 0.5L)
            candidates = {int(below)};
        else
            candidates = {int(below) + 1};
        const long double sinDlon = std::sin(dlon);
        // sin(dlon) at or above zero means the target is west, giving 360 - a; below zero gives a.
        // Within 1e-12 of zero, both are accepted. The % 360 turns 360 - 0 into 0.
        for (int a : std::as_const(candidates)) {
            if (sinDlon >= -1e-12L)
                accepted.insert((360 - a) % 360);
            if (sinDlon < 1e-12L)
                accepted.insert(a % 360);
        }
        const int bearing = Azimuth(from, to);
        ASSERT_TRUE(accepted.contains(bearing))
            << qPrintable(from) << " " << qPrintable(to) << " bearing " << bearing << " exact " << double(degrees);
        // A pair counts as exact only when a single bearing was accepted.
        exactBearing += accepted.size() == 1;
    }
    // The boundaries are rare: nearly every pair is checked exactly.
    EXPECT_GT(exactKm, 19900);
    EXPECT_GT(exactBearing, 19900);
}

TEST(Locator, HomeCountrySubsquares)
{
    struct Square {
        const char *name;
        int count;
    } squares[] = {{"JN65", 64}, {"JN66", 82}, {"JN75", 235}, {"JN76", 333}, {"JN86", 70}};
    int total = 0;
    for (const Square &square : squares) {
        int count = 0;
        for (char lon = 'A'; lon <= 'X'; ++lon)
            for (char lat = 'A'; lat <= 'X'; ++lat)
                count += IsHomeCountryLocator(QString::fromLatin1(square.name) + QChar(lon) + QChar(lat));
        // Counts, for each square, how many of its 24*24 subsquares are home-country ones.
        EXPECT_EQ(count, square.count) << square.name;
        total += count;
    }
    // 64 + 82 + 235 + 333 + 70 = 784.
    EXPECT_EQ(total, 784);

    struct Case {
        const char *wwl;
        bool home;
    } cases[] = {
        {"JN65RX", true},  {"JN65QX", false}, {"JN65TK", true}, {"JN65TJ", false},
        {"JN76TA", true},  {"JN76VA", false}, {"JN76XU", true}, {"JN76XV", false},
        {"JN75EL", true},  {"JN75FL", false}, {"JN75JL", true}, {"JN75QK", true}, {"JN75RK", false},
        {"JN76VE", true},  {"JN76UE", false}, {"JN76BL", true}, {"JN76CL", false},
        {"JN86CV", true},  {"JN86AV", false}, {"JN86AH", true}, {"JN86EL", false}, {"JN86GL", true},
        {"JN77AA", false}, {"JN85AA", false}, {"jn76ta", false}, {"JN76ta", false},
        {"JN76T", false},  {"JN76TAA", false}, {"", false},
    };
    // All six places must be in capitals: jn76ta and JN76ta are false although JN76TA is true.
    for (const Case &c : cases)
        EXPECT_EQ(IsHomeCountryLocator(QString::fromLatin1(c.wwl)), c.home) << c.wwl;
}
