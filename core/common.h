// Small stateless routines shared by the whole program: rounding, call signs, tag text of the
// station network, machine identity, dates and times, number text, colours, a short wait and
// the web browser.
#pragma once
#include "platform/date_text.h" // DateToDMY, ParseDMY, ParseHM belong with the date helpers here
#include <QDateTime>
#include <QString>
#include <QStringList>

// Nearest integer, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4). NaN gives 0;
// values beyond the qint64 range saturate.
qint64 RoundHalfEven(double value);

// The call without portable prefixes and suffixes: of the parts around the first "/" the
// longer one is kept (the part before wins a tie), the part after being reduced the same way.
// "OK1ABC/P" -> "OK1ABC", "DL/OK1ABC/P" -> "OK1ABC", "AB/CD" -> "AB".
QString BaseCall(const QString &call);

// Tagged values of the station network payloads: "<Tag>Value</Tag>".
QString XMLTag(const QString &value, const QString &tag);
QString XMLTagInt(int value, const QString &tag);
QString XMLTagFloat(double value, const QString &tag); // the number by FloatToStrDotFull
// The text between the first "<Tag>" and the first "</Tag>" after it; empty when either is
// missing. Tags are compared case-sensitively.
QString XMLTagValue(const QString &text, const QString &tag);
// XMLTagValue as a decimal integer; -1 when it is empty or not a number. Never throws.
int XMLTagIntValue(const QString &text, const QString &tag);

// User name + computer name + the first IPv4 address without its dots; tells the stations of
// the network apart. Parts that cannot be read are empty.
QString MachineID();
// Login name of the effective user and the host name; both empty when either cannot be read.
void UserAndComputerName(QString &userName, QString &computerName);
// The first of LocalIPAddresses(), empty when there is none.
QString HostIPAddress();
// IPv4 addresses (dotted) of the network interfaces that are up and not loopback, in interface
// order; only when there is none, the IPv4 addresses the host name resolves to.
QStringList LocalIPAddresses();

// Current date and time in UTC, milliseconds included (the program's clock, so tests can set it).
QDateTime UTCNow();
// Whole seconds from Start to Stop with whole days and milliseconds dropped;
// 2147483647 when Start is later than Stop.
int ElapsedSeconds(const QDateTime &start, const QDateTime &stop);
// The date-time written with Qt's date-time format patterns ("yyyy-MM-dd HH:mm:ss").
QString FormatDateTimeStr(const QString &format, const QDateTime &dateTime);

// A number with a point as decimal separator, rounded to 15 (Full) or 7 significant digits,
// trailing zeros dropped, always in fixed notation: 1.5 -> "1.5", 1.25e11 -> "125000000000".
// Infinities and NaN give "INF", "-INF" and "NAN".
QString FloatToStrDotFull(double value);
QString FloatToStrDot(double value);
// "7" -> "007", "12" -> "012"; other lengths, and a text with a minus sign ("-1"), unchanged.
QString PadNumber3(const QString &text);
// Windows colour (red in the lowest byte) of a ramp cyan - green - yellow - red over 0..100 %.
quint32 PercentColor(double percent);
// Returns after at least the given time, sleeping in steps of 10 ms (at least one step).
// Processes no events.
void Delay(int milliseconds);
// Opens the link with the desktop's URL opener (xdg-open), started detached. True when it was
// started; false when it is missing or cannot be started.
bool OpenInBrowser(const QString &url);
