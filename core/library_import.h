// Imports of the call library from its three text formats:
// - a library file "*.vhf": the header line, one line skipped, then per station the call and
//   two locators in columns of 14 characters and seven band flags (144 MHz to 10 GHz);
// - "initial.ex": per line a call, a blank and the exchange (KVP);
// - "kvpmstr.csv": "call;last active;;;exchange", which updates or appends calls.
// The whole file is read and checked first, a line at a time; the library then changes in one
// transaction, so a bad file leaves it as it was.
#pragma once
#include "core/call_library.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The first line every .vhf library file must have.
extern const QString VHFLibraryHeader;

// The largest library file an import reads: a library of 100,000 stations takes about 7 MB.
// A larger file is refused naming its size.
constexpr qint64 MaxLibraryFileBytes = 32 * 1024 * 1024;

// The entry window's status text after a .vhf import of Count data lines.
QString LibraryImportStatus(int Count);

// The rows of a .vhf library file (Last_active 2002, no Info). LineCount is the number of data
// lines read (a line with neither locator gives no row but counts). False with the message in
// Error, and no rows, for a file that cannot be read or is too large, a wrong header, a call or
// locator that cannot be one or a band flag that is not a digit.
bool ParseVHFLibrary(const QString &FileName, std::vector<TLibraryRow> &Rows, int &LineCount, QString &Error);
// The rows of an "initial.ex" file: the call up to the first blank (the whole line without
// one), Last_active "-2003", QRV 0, Info the rest without blanks. Lines without a call are
// skipped.
bool ParseEXLibrary(const QString &FileName, std::vector<TLibraryRow> &Rows, QString &Error);
// The rows of a "kvpmstr.csv" file: Call field 1, Last_active field 2, QRV 0, Info everything
// after the fourth ";" without blanks. Lines with an empty first field are skipped.
bool ParseCSVLibrary(const QString &FileName, std::vector<TLibraryRow> &Rows, QString &Error);

// The imports store every call and locator in capitals and refuse a file with a call, a locator
// or an info (the KVP exchange) that the entry line would not hold (IsCallText, IsLocatorText,
// IsExchangeText), naming its file, line and value. Each returns the number of lines imported, or shows its error (an error box with
// OK) and returns nothing, the library unchanged. The .vhf and .ex imports replace every row;
// the CSV import updates the first row of a known call (its locator kept) and appends the others.
std::optional<int> ImportVHFLibrary(TCallLibrary &Library, const QString &FileName);
std::optional<int> ImportEXLibrary(TCallLibrary &Library, const QString &FileName);
std::optional<int> ImportCSVLibrary(TCallLibrary &Library, const QString &FileName);
