/*
 * Small functions that share no state of their own; UTCNow goes through the program clock.
 * MachineID combines UserAndComputerName with HostIPAddress, which takes the first entry of
 * LocalIPAddresses. Both float texts go through SignificantFixed, which rewrites Qt's scientific
 * notation into fixed notation. PercentColor and FM channel numbers rely on RoundHalfEven.
 */
#include "core/common.h"
#include "platform/clock.h"
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// Fixed-notation text of a value rounded to the given number of significant digits, trailing
// zeros of the fraction dropped.
QString SignificantFixed(double value, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    // "-d.dddddde+XX": correctly rounded digits and the decimal exponent.
    const QString scientific = QString::number(value, 'e', digits - 1);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    const bool negative = scientific.startsWith(QLatin1Char('-'));
    QString mantissa = scientific.left(e);
    if (negative)
        mantissa.remove(0, 1);
    // After this step the mantissa holds only the significant digits, "1234568" in the example.
    mantissa.remove(QLatin1Char('.'));
    while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);

    QString text;
    // Example: 0.00125 gives "1.250000e-03", so the mantissa is "125" and the exponent -3, and the
    // text becomes "0." + "00" + "125" = "0.00125".
    if (exponent < 0) {
        text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    } else if (mantissa.size() <= exponent + 1) {
        // Example: 1.25e11 gives mantissa "125" and exponent 11, so nine zeros follow:
        // "125000000000".
        text = mantissa + QString(exponent + 1 - mantissa.size(), QLatin1Char('0'));
    } else {
        // Example: "1234568" with exponent 3 becomes "1234" + "." + "568".
        text = mantissa.left(exponent + 1) + QLatin1Char('.') + mantissa.mid(exponent + 1);
    }
    return negative ? QLatin1Char('-') + text : text;
}

}

qint64 RoundHalfEven(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(value))
        return 0;
    // These bounds are checked before the cast, because a double at or beyond 2^63 has no qint64
    // value to convert to.
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    double rounded = std::round(value); // half away from zero
    // Only exact halves take this path. 2.5 / 2 = 1.25 rounds to 1, giving 2; 3.5 / 2 = 1.75
    // rounds to 2, giving 4.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        rounded = 2.0 * std::round(value / 2.0);
    return static_cast<qint64>(rounded);
}

QString BaseCall(const QString &call)
{
    QString rest = call;
    for (;;) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return rest;
        const qsizetype afterLength = rest.size() - slash - 1;
        // Example: "DL/OK1ABC/P" has its slash at 2 with 8 units after it, so "DL" is dropped.
        // Then "OK1ABC/P" has its slash at 6 with 1 unit after it, so "OK1ABC" is returned.
        if (slash >= afterLength)
            return rest.left(slash);
        rest = rest.mid(slash + 1);
    }
}

QString XMLTag(const QString &value, const QString &tag)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

QString XMLTagInt(int value, const QString &tag)
{
    return XMLTag(QString::number(value), tag);
}

QString XMLTagFloat(double value, const QString &tag)
{
    return XMLTag(FloatToStrDotFull(value), tag);
}

QString XMLTagValue(const QString &text, const QString &tag)
{
    const QString opening = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype open = text.indexOf(opening);
    if (open < 0)
        return {};
    const qsizetype start = open + opening.size();
    // The closing tag is searched for only after the opening one, so an earlier stray closing tag
    // is skipped.
    const qsizetype stop = text.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), start);
    if (stop < 0)
        return {};
    return text.mid(start, stop - start);
}

int XMLTagIntValue(const QString &text, const QString &tag)
{
    bool ok = false;
    const int value = XMLTagValue(text, tag).toInt(&ok, 10);
    // A stored value of -1 reads the same as a missing or invalid one.
    return ok ? value : -1;
}

void UserAndComputerName(QString &userName, QString &computerName)
{
    userName.clear();
    computerName.clear();

    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it defines no size limit; a 16384-byte buffer is used then.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return;

    char host[256] = {};
    // One byte is held back in the zeroed buffer, so the name stays terminated even when
    // gethostname cuts it short.
    if (gethostname(host, sizeof host - 1) != 0)
        return;

    userName = QString::fromLocal8Bit(found->pw_name);
    // Both names are set only after both reads succeed, so a caller sees both names or neither.
    computerName = QString::fromLocal8Bit(host);
}

QStringList LocalIPAddresses()
{
    // Name resolution of the host name gives 127.0.1.1 on Debian, which is no use to the other
    // stations of the network; the interfaces give the real addresses.
    QStringList addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = networkInterface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses << entry.ip().toString();
        }
    }
    if (!addresses.isEmpty())
        return addresses;

    // Reached only when no interface gave an address; QHostInfo::fromName is a blocking lookup.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    const QList<QHostAddress> resolved = info.addresses();
    for (const QHostAddress &address : resolved) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses << address.toString();
    }
    return addresses;
}

QString HostIPAddress()
{
    return LocalIPAddresses().value(0);
}

QString MachineID()
{
    QString userName, computerName;
    UserAndComputerName(userName, computerName);
    return userName + computerName + HostIPAddress().remove(QLatin1Char('.'));
}

QDateTime UTCNow()
{
    return Clock::UtcNow();
}

int ElapsedSeconds(const QDateTime &start, const QDateTime &stop)
{
    if (start > stop)
        return 2147483647;
    constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;
    // Taking the remainder drops whole days: start and stop 25 h 30 s apart give 3630.
    return int((start.msecsTo(stop) % msecsPerDay) / 1000);
}

QString FormatDateTimeStr(const QString &format, const QDateTime &dateTime)
{
    return dateTime.toString(format);
}

QString FloatToStrDotFull(double value)
{
    return SignificantFixed(value, 15);
}

QString FloatToStrDot(double value)
{
    return SignificantFixed(value, 7);
}

QString PadNumber3(const QString &text)
{
    // A sign stays in front: "-1" padded would read "0-1", which is no number at all.
    if (text.startsWith(QLatin1Char('-')))
        return text;
    if (text.size() == 1)
        return QStringLiteral("00") + text;
    if (text.size() == 2)
        return QLatin1Char('0') + text;
    return text;
}

quint32 PercentColor(double percent)
{
    const double x = percent / 100.0;
    double red, green, blue;
    // Example: 25 % gives x = 0.25, the first third, so blue = (1 - 0.75) * 255 = 63.75, rounded
    // to 64. With green at 255 the colour is 0x40FF00.
    if (x < 1.0 / 3.0) {
        red = 0;
        green = 255;
        blue = (1 - 3 * x) * 255;
    } else if (x < 2.0 / 3.0) {
        red = (x - 1.0 / 3.0) * 3 * 255;
        green = 255;
        blue = 0;
    } else {
        red = 255;
        green = (1 - (x - 2.0 / 3.0) * 3) * 255;
        blue = 0;
    }
    // Outside 0..100 % a channel would spill into its neighbour's byte.
    const auto channel = [](double value) { return quint32(std::clamp<qint64>(RoundHalfEven(value), 0, 255)); };
    return channel(red) | channel(green) << 8 | channel(blue) << 16;
}

void Delay(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The do-while always sleeps once, so Delay(0) still waits about 10 ms.
    do {
        QThread::msleep(10);
    } while (timer.elapsed() < milliseconds);
}

bool OpenInBrowser(const QString &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // The result only says whether the opener process started, not whether a page opened.
    return QProcess::startDetached(opener, {url});
}
