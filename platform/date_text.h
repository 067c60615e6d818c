// Date and time texts in one place: "dd.MM.yyyy" and "hh:mm" for the entry line, dialogs and
// files; "yyyy-MM-dd" and "HH:mm" in the database (those sort as text).
#pragma once
#include <QDate>
#include <QString>
#include <QTime>

// "dd.mm.yyyy", e.g. "05.07.2025".
QString DateToDMY(const QDate &date);
// Day from characters 1-2, month from 4-5, year from 7-10 (fixed positions).
// Throws EConvertError when a part is not a number of its full width or the date does not exist.
QDate ParseDMY(const QString &text);
// Hours from characters 1-2, minutes from 4-5; seconds 0. Throws EConvertError.
QTime ParseHM(const QString &text);
// "hh:mm".
QString TimeToHM(const QTime &time);

// Database forms.
QString DateToSql(const QDate &date);  // "yyyy-MM-dd"
QString TimeToSql(const QTime &time);  // "HH:mm"
QDate SqlToDate(const QString &text);  // invalid date for a bad text
QTime SqlToTime(const QString &text);  // invalid time for a bad text
