// Call sign prefixes: the prefix, call area and remainder of a call, its suffix, and the base
// prefix of its country from the country prefix table "Country.dat" in the program folder.
//
// Country.dat is an SQLite file with one table, Country (Prefix, BasePrefix, IARU_Approved).
// The build writes it from the country file of Debian's hamradio-files package (cty.dat):
// every prefix of an entity becomes a row whose BasePrefix is the entity's primary prefix.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <unordered_map>

struct TParsedPrefix {
    QString Prefix;     // "AB1"; "AB0" when the call has no area digit
    QString Area;       // the prefix's last character when it is a digit, else "0"
    QString Remainder;  // what follows the prefix, at most 6 characters
};

// Prefix, call area and remainder of a call: AB1CD -> AB1, 1, CD; ABCD -> AB0; DL/AB1CD -> DL0;
// AB1CD/9 -> AB9; A1BC/5 -> A5; a designator MM or QRP behind the slash keeps the prefix in
// front of it. Digits are 0-9 and letters A-Z (calls are expected in upper case).
TParsedPrefix ParsePrefix(const QString &Call);

// The text after the call's last digit when that digit is not its first character, else empty:
// AB1CD -> CD, AB3X/P -> X/P, 9ABC -> "".
QString Suffix(const QString &Call);

// The prefix of ParsePrefix without its area digit (the first occurrence of that digit is
// deleted): AB1CD -> AB, 9A3AB -> 9A. A prefix without an area digit is returned as it is.
QString Prefix(const QString &Call);

// One row of the country prefix table.
struct TCountryPrefix {
    QString Prefix;
    QString BasePrefix;

    bool operator==(const TCountryPrefix &) const = default;
};

// The prefixes of a country file in the cty.dat format (records "Name: CQ: ITU: Continent: Lat:
// Long: TZ: Primary prefix:" followed by the entity's prefixes, separated by commas and ended by
// ";"). Zone and position modifiers are removed, whole-call entries ("=...") skipped, and the
// leading "*" of a primary prefix (an entity of the WAE list only) dropped. A prefix listed twice
// keeps its first entity.
QList<TCountryPrefix> ReadCtyPrefixes(const QStringList &Lines);

// The largest country file read: cty.dat files take some hundreds of KB.
constexpr qint64 MaxCountryFileBytes = 4 * 1024 * 1024;
// ReadCtyPrefixes of a country file; false with the reason in Error (naming the file's size
// when it is larger than MaxCountryFileBytes) when it cannot be read.
bool ReadCountryFile(const QString &FileName, QList<TCountryPrefix> &Rows, QString &Error);

// Writes the country prefix table file, every row approved. The file is replaced only when all
// of it was written. Throws EDatabaseError.
void WriteCountryTable(const QString &FileName, const QList<TCountryPrefix> &Rows);

// The country prefix table in memory: its approved rows.
class TCountryTable {
public:
    // Reads the approved rows of the file. A missing file leaves the table empty and returns
    // false (then no call has a base prefix); a file that is not a prefix table throws
    // EDatabaseError and leaves the table empty.
    bool Open(const QString &FileName);
    void Close();
    int Count() const { return int(FBasePrefixes.size()); }

    // The base prefix of the call's country: the BasePrefix of the longest leading part of the
    // call's prefix (or of the whole call, when the call begins with its prefix) that is a
    // Prefix of the table. Empty when no leading part is.
    QString BasePrefixOf(const QString &Call) const;

private:
    std::unordered_map<QString, QString> FBasePrefixes;  // Prefix -> BasePrefix
};
