// The values a contact row may hold, as the entry line keeps them: one place for the limits and
// the shape of each field, used by the entry line, every import and every export.
#pragma once
#include <QDate>
#include <QString>

// The widths the contest table's columns keep to.
constexpr int MaxCallLength = 14;
constexpr int MaxNumber = 32767;  // the number columns hold 16 bits
constexpr int MaxRemarksLength = 40;
constexpr int MaxModeLength = 6;
constexpr int MaxExchangeLength = 10;
constexpr int MaxLocatorLength = 6;
constexpr int MaxOperatorLength = 14;
// The first year a contact may have; the last is the year after the clock's.
constexpr int FirstContactYear = 1990;

// A call as the entry line stores it, in capitals: letters, digits, "/" and "?" for a character
// not copied, at least one letter, at most MaxCallLength characters ("S51ABC/P", "S5?ABC", and
// "ERROR", which Force QSO stores for a missing call; never "12345" or "S5 1XY").
bool IsCallText(const QString &Text);
// A call sign's shape: IsCallText with a digit among its characters ("S51ABC", not "TM"), as a
// word of a line must have to be taken for a call.
bool IsCallSignText(const QString &Text);

// A report as the report editor makes it: a readability digit 1 to 5, a strength digit 1 to 9,
// and for RST a tone digit 1 to 9 or one of the letters a, r, s in either case ("59", "599",
// "59a"; never "001", "5x" or "5999").
bool IsReportText(const QString &Text);
// The report as the report editor stores it: its letter in lower case.
QString ReportAsStored(const QString &Text);

// A stored or typed locator: empty, or the start of a locator of up to 6 characters with "?"
// for any of them: field letters A to R, two digits, subsquare letters A to X ("JN", "JN76",
// "JN76P?"; never "ZZ99", "JN7X").
bool IsLocatorText(const QString &Text);

// A mode text: empty, or up to MaxModeLength capitals, digits and "/" ("SSB", "C/S", "FT8").
bool IsModeText(const QString &Text);

// A frequency as the contest table keeps it: empty, or kHz with "." between thousands and two
// decimals after "," ("144.300,00", "0,00").
bool IsFreqText(const QString &Text);

// Remarks: at most MaxRemarksLength characters, no control characters.
bool IsRemarksText(const QString &Text);
// A received exchange: at most MaxExchangeLength characters, no control characters and no ";"
// (the EDI line's separator).
bool IsExchangeText(const QString &Text);

// An operator: at most MaxOperatorLength characters, no control characters.
bool IsOperatorText(const QString &Text);

// A sent number as the log numbers contacts: 1 to MaxNumber.
bool IsSentNumber(qint64 Number);

// A contact's date: from 1 January FirstContactYear to 31 December of the year after the
// clock's (UTC) year; never an invalid date.
bool IsContactDate(const QDate &Date);
// The last year IsContactDate takes.
int LastContactYear();
