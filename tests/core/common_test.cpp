/*
 * Tests the shared helper routines. Most tests run a case table through one routine and print the
 * input with each failure, so one bad case does not hide the others. Tests that change
 * process-wide state put it back before they end: the fixed program clock is lifted, the default
 * locale is restored after the number cases, and PATH is restored through PathOverride. The
 * browser test watches a fake xdg-open script of its own. The address test compares against
 * interfaces read directly with getifaddrs.
 */
#include "core/common.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "test_support.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <cmath>
#include <limits>

TEST(Common, RoundHalfEven)
{
    // Ties go to the even neighbour for both signs. Values beyond qint64 clamp to its limits, and
    // NaN gives 0. The value 2^52 - 0.5 is the largest halfway value a double still holds exactly,
    // and it rounds up to the even 2^52.
    struct Case {
        double value;
        qint64 rounded;
    } cases[] = {
        {0.5, 0},    {1.5, 2},    {2.5, 2},    {3.5, 4},     {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
        {2.4999999, 2}, {2.5000001, 3}, {-2.6, -3}, {7, 7}, {0, 0},
        {4503599627370495.5, 4503599627370496}, // 2^52 - 0.5
        {1e300, std::numeric_limits<qint64>::max()},
        {-1e300, std::numeric_limits<qint64>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(Common, BaseCall)
{
    // The expected results fit one rule: keep the longest part between slashes, and take the first
    // part when two are equally long ("AB/CD" gives "AB"). Empty parts never win, and the letter
    // case is kept.
    struct Case {
        const char *call, *base;
    } cases[] = {
        {"S51A", "S51A"},       {"S51A/P", "S51A"},    {"OK1ABC/MM", "OK1ABC"}, {"DL/OK1ABC", "OK1ABC"},
        {"DL/OK1ABC/P", "OK1ABC"}, {"9A/S51A/P", "S51A"}, {"AB/CD", "AB"},      {"A/BC", "BC"},
        {"S51A/", "S51A"},      {"/S51A", "S51A"},     {"/", ""},               {"", ""},
        {"OE/S51A/QRP", "S51A"}, {"s51a/p", "s51a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BaseCall(QString::fromLatin1(c.call)), QString::fromLatin1(c.base)) << c.call;
}

TEST(Common, TagTextWrittenAndReadBack)
{
    // A whole float is written without a fraction or an exponent, so a frequency in Hz stays a
    // plain integer text. XMLTagValue gives back exactly the text between the tags.
    const QString payload = XMLTagInt(3, QStringLiteral("band")) + XMLTag(QStringLiteral("S59ABC"), QStringLiteral("id"))
        + XMLTagFloat(10368200000.0, QStringLiteral("frequency"));
    EXPECT_EQ(payload, QStringLiteral("<band>3</band><id>S59ABC</id><frequency>10368200000</frequency>"));
    EXPECT_EQ(XMLTagIntValue(payload, QStringLiteral("band")), 3);
    EXPECT_EQ(XMLTagValue(payload, QStringLiteral("id")), QStringLiteral("S59ABC"));
    EXPECT_EQ(XMLTagValue(payload, QStringLiteral("frequency")), QStringLiteral("10368200000"));
    EXPECT_EQ(XMLTagInt(-12, QStringLiteral("n")), QStringLiteral("<n>-12</n>"));
    EXPECT_EQ(XMLTagFloat(144.3, QStringLiteral("f")), QStringLiteral("<f>144.3</f>"));
}

// Payloads come from other stations: whatever they hold, reading them gives a value or
// nothing, never an exception.
TEST(Common, TagValuesOfPeerText)
{
    // The integer read gives -1 for anything that is not a whole number within int. The search
    // takes the first opening tag and then the first closing tag after it, so a stray closing tag
    // before it is skipped. An inner tag of another name comes back as raw text.
    struct Case {
        const char *text, *tag, *value;
        int number;
    } cases[] = {
        {"<a>12</a>", "a", "12", 12},
        {"x<a>-7</a>y<a>8</a>", "a", "-7", -7},       // first occurrence
        {"<b>1</b>", "a", "", -1},                     // no such tag
        {"", "a", "", -1},
        {"<a></a>", "a", "", -1},
        {"<a>12", "a", "", -1},                        // no closing tag
        {"</a>5<a>6</a>", "a", "6", 6},                // closing tag before the opening one
        {"12</a>", "a", "", -1},                       // closing tag only
        {"<A>3</A>", "a", "", -1},                     // tags are case-sensitive
        {"<ab>1</ab><a>2</a>", "a", "2", 2},
        {"<a>x</a>", "a", "x", -1},
        {"<a>1.5</a>", "a", "1.5", -1},
        {"<a>99999999999</a>", "a", "99999999999", -1}, // beyond int
        {"<a><b>4</b></a>", "b", "4", 4},
        {"<a><b>4</b></a>", "a", "<b>4</b>", -1},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text), tag = QString::fromLatin1(c.tag);
        // Both reads sit inside EXPECT_NO_THROW, so an exception on malformed text fails that case
        // instead of ending the whole test.
        EXPECT_NO_THROW({
            EXPECT_EQ(XMLTagValue(text, tag), QString::fromLatin1(c.value)) << c.text;
            EXPECT_EQ(XMLTagIntValue(text, tag), c.number) << c.text;
        });
    }
}

TEST(Common, UTCNowFollowsTheProgramClock)
{
    // Milliseconds are part of the fixed time, which checks that UTCNow passes the clock's value
    // through whole.
    const QDateTime fixed(QDate(2024, 6, 15), QTime(14, 30, 5, 123), Qt::UTC);
    Clock::SetFixedUtc(fixed);
    EXPECT_EQ(UTCNow(), fixed);
    EXPECT_EQ(UTCNow().time().msec(), 123);
    // A null QDateTime lifts the fixed time. The checks below only pass once UTCNow follows the
    // real clock again.
    Clock::SetFixedUtc(QDateTime());

    const QDateTime now = UTCNow();
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    // The real time only has to lie within two seconds of Qt's own UTC time.
    EXPECT_LE(std::llabs(now.msecsTo(QDateTime::currentDateTimeUtc())), 2000);
}

TEST(Common, ElapsedSeconds)
{
    const QDateTime start(QDate(2024, 6, 15), QTime(10, 0, 0), Qt::UTC);
    // ElapsedSeconds keeps only the seconds within the last day of the span and drops whole days
    // and milliseconds. For example, one day and 30 s gives 30. A stop before the start gives the
    // int maximum.
    struct Case {
        QDateTime stop;
        int seconds;
    } cases[] = {
        {start, 0},
        {start.addMSecs(599'900), 599},             // milliseconds dropped
        {start.addDays(1).addSecs(30), 30},         // whole days dropped
        {start.addDays(3).addSecs(86399), 86399},
        {start.addSecs(14 * 3600), 14 * 3600},      // across midnight within a day
        {start.addMSecs(-1), 2147483647},           // stop earlier than start
        {start.addDays(-1), 2147483647},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ElapsedSeconds(start, c.stop), c.seconds) << qPrintable(c.stop.toString(Qt::ISODateWithMs));
}

TEST(Common, DateAndTimeTexts)
{
    const QDateTime moment(QDate(2024, 3, 9), QTime(7, 5, 3, 42), Qt::UTC);
    EXPECT_EQ(FormatDateTimeStr(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), moment), QStringLiteral("2024-03-09 07:05:03.042"));
    EXPECT_EQ(FormatDateTimeStr(QStringLiteral("dd.MM.yyyy"), moment), QStringLiteral("09.03.2024"));
    // Re-exported with the common routines; a bad text still raises the conversion error.
    EXPECT_EQ(DateToDMY(moment.date()), QStringLiteral("09.03.2024"));
    EXPECT_EQ(ParseDMY(QStringLiteral("09.03.2024")), moment.date());
    EXPECT_EQ(ParseHM(QStringLiteral("07:05")), QTime(7, 5));
    // A single-digit day or month is rejected, so ParseDMY needs the full dd.MM.yyyy form. An 'h'
    // in place of the colon makes ParseHM fail.
    EXPECT_THROW(ParseDMY(QStringLiteral("9.3.2024")), EConvertError);
    EXPECT_THROW(ParseHM(QStringLiteral("7h05")), EConvertError);
}

TEST(Common, NumberTextWithPointAndNoExponent)
{
    struct Case {
        double value;
        // The full text has at most 15 significant digits; the short text is rounded to 7 and ends
        // in zeros where digits are dropped. So 123456789 becomes 123456800, and 9999999.6 carries
        // up to 10000000. Neither text ever uses an exponent, not even for 1e20, and trailing
        // zeros after the point are trimmed.
        const char *full, *short7;
    } cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {1.5, "1.5", "1.5"},
        {-1.5, "-1.5", "-1.5"},
        {0.1 + 0.2, "0.3", "0.3"},
        {1.0 / 3, "0.333333333333333", "0.3333333"},
        {2.0 / 3, "0.666666666666667", "0.6666667"},
        {1234.5678, "1234.5678", "1234.568"},
        {144300.0, "144300", "144300"},
        {144300000.0, "144300000", "144300000"},
        {10368200.0, "10368200", "10368200"},       // 10 GHz in kHz: 8 digits
        {10368250.5, "10368250.5", "10368250"},
        {248000000.0, "248000000", "248000000"},
        {123456789.0, "123456789", "123456800"},
        {1.25e11, "125000000000", "125000000000"},
        {1e20, "100000000000000000000", "100000000000000000000"},
        {1e-7, "0.0000001", "0.0000001"},
        {-0.000123456789, "-0.000123456789", "-0.0001234568"},
        {9999999.6, "9999999.6", "10000000"},       // rounding carries into a new digit
        {999999.95, "999999.95", "999999.9"},        // just below .95 in binary
        {std::numeric_limits<double>::infinity(), "INF", "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
    };
    // The German default gives a comma as the decimal separator. Both functions must still write a
    // point, and the saved locale is put back so later tests are not affected.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // comma as decimal separator
    for (const Case &c : cases) {
        EXPECT_EQ(FloatToStrDotFull(c.value), QString::fromLatin1(c.full)) << c.full;
        EXPECT_EQ(FloatToStrDot(c.value), QString::fromLatin1(c.short7)) << c.full;
    }
    QLocale::setDefault(saved);
    // Round trip of the full text.
    for (double value : {144.3, 0.1, 1296.2, 3.14159265358979, 47088.123})
        EXPECT_EQ(FloatToStrDotFull(value).toDouble(), value) << value;
}

TEST(Common, PadNumber3)
{
    struct Case {
        // Padding only fills texts shorter than three characters with leading zeros, so a space
        // counts as a character. Longer texts and texts starting with a minus sign come back
        // unchanged.
        const char *text, *padded;
    } cases[] = {{"7", "007"}, {"12", "012"}, {"123", "123"}, {"", ""}, {"1234", "1234"}, {" ", "00 "},
                 // A sign stays in front: "0-1" would be no number at all.
                 {"-1", "-1"}, {"-12", "-12"}};
    for (const Case &c : cases)
        EXPECT_EQ(PadNumber3(QString::fromLatin1(c.text)), QString::fromLatin1(c.padded)) << c.text;
}

TEST(Common, PercentColorRamp)
{
    // The ramp runs from cyan at 0 through green at a third and yellow at two thirds to red at
    // 100. Percentages outside 0..100 clamp to the ends. For example, at 20 % blue falls to 255 ×
    // (1 − 20 / 33⅓) = 102, and at 75 % green falls to 255 × 0.75, which gives 191.
    struct Case {
        double percent;
        int red, green, blue;
    } cases[] = {
        {0, 0, 255, 255},     // cyan
        {20, 0, 255, 102},
        {40, 51, 255, 0},
        {75, 255, 191, 0},
        {100, 255, 0, 0},     // red
        {-10, 0, 255, 255},   // outside 0..100: channels stay within their byte
        {150, 255, 0, 0},
    };
    for (const Case &c : cases) {
        const quint32 color = PercentColor(c.percent);
        EXPECT_EQ(color & 0xff, quint32(c.red)) << c.percent;
        EXPECT_EQ(color >> 8 & 0xff, quint32(c.green)) << c.percent;
        // The shift has no mask, so this also checks that no bit is set above the blue byte.
        EXPECT_EQ(color >> 16, quint32(c.blue)) << c.percent;
    }
    // Green at a third, yellow at two thirds.
    EXPECT_EQ(PercentColor(100.0 / 3), 0x00ff00u);
    EXPECT_EQ(PercentColor(200.0 / 3), 0x00ffffu);
}

TEST(Common, DelayWaitsWithoutProcessingEvents)
{
    bool fired = false;
    // The zero-delay timer is queued before Delay runs. If it is still unfired after both waits,
    // Delay has not run the event loop. processEvents then delivers it.
    QTimer::singleShot(0, [&fired] { fired = true; });
    for (int ms : {0, 25}) {
        QElapsedTimer timer;
        timer.start();
        Delay(ms);
        EXPECT_GE(timer.elapsed(), std::max(ms, 10)) << ms; // at least one 10 ms step
    }
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

namespace {

// Puts the given folder alone on PATH for the life of the object.
class PathOverride {
public:
    // PATH is replaced, not extended, so only programs in the folder can be found by name. The
    // destructor puts the saved value back even when an assertion returns early.
    explicit PathOverride(const QString &folder) : saved(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(folder)); }
    ~PathOverride() { qputenv("PATH", saved); }

private:
    QByteArray saved;
};

}

TEST(Common, OpenInBrowserStartsTheDesktopOpener)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString record = bin.filePath(QStringLiteral("opened.txt"));
    // The fake opener writes its argument count and first argument to a .tmp file and then moves
    // it into place. The waiting loop therefore never reads a half-written record.
    const QString script = bin.filePath(QStringLiteral("xdg-open"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Started with this folder alone on PATH: builtins and full paths only.
        file.write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + QFile::encodeName(record) + ".tmp\"\n/bin/mv \""
                   + QFile::encodeName(record) + ".tmp\" \"" + QFile::encodeName(record) + "\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The URL holds a query, quotes and a space. Any shell quoting or word splitting on the way
    // would change the recorded count or text.
    const QString url = QStringLiteral("https://www.example.org/search?q=S59ABC&x='a b'");
    {
        PathOverride path(bin.path());
        EXPECT_TRUE(OpenInBrowser(url));
    }
    QElapsedTimer timer;
    timer.start();
    // OpenInBrowser can return before the script has run, so the test polls for the record for up
    // to ten seconds.
    while (!QFile::exists(record) && timer.elapsed() < 10000)
        QThread::msleep(20);
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("1|") + url); // one argument, unchanged

    // No opener on PATH, one that is not executable, or one whose start fails.
    QTemporaryDir empty;
    {
        // With only an empty folder on PATH, no opener can be found by name.
        PathOverride path(empty.path());
        EXPECT_FALSE(OpenInBrowser(url));
    }
    // Without the execute bit the script is still found by name but cannot be run.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);
    {
        PathOverride path(bin.path());
        EXPECT_FALSE(OpenInBrowser(url));
    }
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // This file is executable, but its interpreter line points to nothing, so starting it
        // fails.
        file.write("#!/nonexistent/interpreter\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        PathOverride path(bin.path());
        EXPECT_FALSE(OpenInBrowser(url));
    }
}

TEST(Common, AddressesOfTheNetworkInterfaces)
{
    // Independently: IPv4 addresses of interfaces that are up and not loopback.
    QSet<QString> expected;
    // The expected set is built with the C interface, so it shares no code with LocalIPAddresses.
    ifaddrs *list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    for (ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(entry->ifa_addr)->sin_addr, text, sizeof text);
        expected.insert(QString::fromLatin1(text));
    }
    freeifaddrs(list);

    const QStringList addresses = LocalIPAddresses();
    for (const QString &address : addresses)
        EXPECT_EQ(QHostAddress(address).protocol(), QAbstractSocket::IPv4Protocol) << qPrintable(address);
    // On a machine without such an interface the comparison is skipped. Even then, every returned
    // address must be IPv4, and HostIPAddress must be the first address or empty.
    if (!expected.isEmpty()) {
        EXPECT_EQ(QSet<QString>(addresses.begin(), addresses.end()), expected);
        // Comparing the sizes as well as the sets catches an address listed twice.
        EXPECT_EQ(addresses.size(), expected.size());
    }
    EXPECT_EQ(HostIPAddress(), addresses.value(0));
}

TEST(Common, MachineIdentity)
{
    QString user, computer;
    UserAndComputerName(user, computer);
    EXPECT_FALSE(user.isEmpty());
    EXPECT_FALSE(user.contains(QChar(0)));
    EXPECT_EQ(computer, QSysInfo::machineHostName());

    // MachineID is the user name, the host name and the first IPv4 address with its dots removed,
    // joined with no separator.
    QString address = HostIPAddress();
    address.remove(QLatin1Char('.'));
    EXPECT_EQ(MachineID(), user + computer + address);
}
