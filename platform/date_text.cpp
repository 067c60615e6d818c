/*
 * Converts QDate and QTime values to and from the fixed-width texts used for entry and for the
 * database. ParseDMY and ParseHM read each field at a fixed position through FieldNumber and throw
 * EConvertError on bad input, while SqlToDate and SqlToTime return an invalid value instead.
 */
#include "platform/date_text.h"
#include "platform/errors.h"

namespace {

// Whole text must be an unsigned decimal number; blanks are not allowed.
int FieldNumber(const QString &text, int from, int length, const QString &whole)
{
    // Past the end of the text, mid gives a shorter or empty part, which fails here. The explicit
    // sign checks refuse a text such as "+5", which toInt would otherwise accept.
    const QString part = text.mid(from, length);
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    if (!ok || part.isEmpty() || part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-')))
        throw EConvertError(QStringLiteral("'%1' is not a valid date or time").arg(whole));
    return value;
}

}

QString DateToDMY(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate ParseDMY(const QString &text)
{
    // A short year ("05.07.25") would be the year 25, not 2025.
    if (text.mid(6, 4).size() != 4)
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    // The characters at positions 2 and 5 are never read, so any separator there is accepted.
    const int day = FieldNumber(text, 0, 2, text);
    const int month = FieldNumber(text, 3, 2, text);
    const int year = FieldNumber(text, 6, 4, text);
    // A day that does not exist is caught here: "31.04.2025" gives day 31 of month 4, an invalid
    // QDate, so it throws.
    const QDate date(year, month, day);
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QTime ParseHM(const QString &text)
{
    const int hours = FieldNumber(text, 0, 2, text);
    const int minutes = FieldNumber(text, 3, 2, text);
    // Hours 24 or minutes 60 make an invalid QTime, so "24:00" throws.
    const QTime time(hours, minutes, 0);
    if (!time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return time;
}

QString TimeToHM(const QTime &time)
{
    return time.toString(QStringLiteral("hh:mm"));
}

QString DateToSql(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TimeToSql(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QDate SqlToDate(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QTime SqlToTime(const QString &text)
{
    // With left(5), a stored "12:34:56" still parses, as 12:34.
    return QTime::fromString(text.left(5), QStringLiteral("HH:mm"));
}
