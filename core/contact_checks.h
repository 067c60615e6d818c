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
// The call Force QSO stores for a contact whose call is missing.
inline const QString MissingCall = QStringLiteral("ERROR");
// A call the entry line stores (Enter, Force QSO, an edit): IsCallText with a digit, or a "?"
// for a character not copied, among its characters ("S51ABC/P", "S5?ABC"; never "C" or
// "S51AB-"), or MissingCall.
bool IsEntryCallText(const QString &Text);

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
// A Freq text a contact of Band keeps: empty, "0,00" (no frequency was reported), or a frequency
// on Band (its band window or ADIF's span of it), the transverter offset already added.
bool IsFreqOnBand(const QString &Freq, const QString &Band);
// The Freq a contact of Band is stored with: Freq when IsFreqOnBand, else empty (a rig off the
// contact's band, a file's frequency of another band).
QString FreqOnBand(const QString &Freq, const QString &Band);

// Remarks: at most MaxRemarksLength characters, no control characters.
bool IsRemarksText(const QString &Text);
// The remarks a contact stores of a free text of any length (a file's comment): its first
// MaxRemarksLength characters, without the blanks the cut leaves at their end. Free text is shortened, never refused for its length; a value
// that is scored or keys a contact (call, locator, report, number, date, band, mode, operator)
// is refused instead.
QString RemarksToStore(const QString &Text);
// Whether RemarksToStore shortens Text.
inline bool IsRemarksCut(const QString &Text) { return Text.size() > MaxRemarksLength; }
// A received exchange: at most MaxExchangeLength characters, no control characters and no ";"
// (the EDI line's separator).
bool IsExchangeText(const QString &Text);

// An operator: at most MaxOperatorLength characters, no control characters.
bool IsOperatorText(const QString &Text);
// Why Text is not an operator, for the place that refuses it: "'<text>' has 17 characters, an
// operator at most 14" or "'<text>' holds a control character"; empty for an operator.
QString OperatorFault(const QString &Text);

// A sent number as the log numbers contacts: 1 to MaxNumber.
bool IsSentNumber(qint64 Number);

// A contact's date: from 1 January FirstContactYear to 31 December of the year after the
// clock's (UTC) year; never an invalid date.
bool IsContactDate(const QDate &Date);
// The last year IsContactDate takes.
int LastContactYear();
