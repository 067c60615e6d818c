/*
 * Splits a call sign into prefix, area digit and remainder by fixed-position rules over its first
 * four characters, and builds the country prefix table from a cty.dat text. ReadCountryFile reads
 * and parses the text, and WriteCountryTable stores the rows in an SQLite file.
 * TCountryTable::Open loads that file's approved rows into a map, which BasePrefixOf searches with
 * the parsed prefix. Suffix and Prefix are small views derived from the same parsing.
 */
#include "core/prefixes.h"
#include "platform/database.h"
#include "platform/text_file.h"
#include <QFile>
#include <cstdio>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <sqlite3.h>

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// The rule below counts positions from 1; a position outside the text reads as no character.
QChar At(const QString &text, qsizetype position)
{
    return position >= 1 && position <= text.size() ? text.at(position - 1) : QChar();
}

// Count characters from position (1-based), as much of them as the text has.
QString Copy(const QString &text, qsizetype position, qsizetype count)
{
    if (position < 1)
        position = 1;
    if (count <= 0 || position > text.size())
        return {};
    return text.mid(position - 1, count);
}

// Padding that gives a short prefix its fixed positions; every use is truncated back to four
// characters.
const QString Blanks4 = QStringLiteral("    ");

}

TParsedPrefix ParsePrefix(const QString &Call)
{
    // P holds at most 4 characters; every write into it stays within what it holds.
    QString p = Call.left(4);
    const qsizetype length = Call.size();
    // 1-based slash position, 0 when there is none: DL/AB1CD gives 3.
    qsizetype slash = Call.indexOf(QLatin1Char('/')) + 1;
    QString remainder;

    if (slash > 0) {
        // More characters after the slash than before it means the part before names the country:
        // DL/AB1CD has 5 after and 2 before.
        if (length - slash > slash - 1) {
            // A prefix in front (DL/AB1CD): the part before the slash names the country.
            qsizetype i = 2;
            while (i < length && !IsDigit(At(Call, i)))
                ++i;
            // The digit scan starts at position 2. For DL/AB1CD it stops at 6, past the slash at
            // 3, so the next branch turns "DL/A" into "DL0A" and moves slash to 4. The blanks
            // inserted before position 4, then truncation, leave "DL0 ".
            if (i < slash - 1) {
                remainder = Copy(Call, i + 1, slash - i);
            } else if (slash < i) {
                // No digit before the slash: the prefix gets area 0 in place of the slash.
                if (slash <= p.size())
                    p[slash - 1] = QLatin1Char('0');
                ++slash;
            }
            p.insert(std::min(slash, p.size() + 1) - 1, Blanks4);
            p.truncate(4);
        } else {
            // A designator behind (AB1CD/P, AB1CD/9, AB1CD/DL).
            const QString t = Copy(Call, slash + 1, 4) + Blanks4;
            const qsizetype blank = t.indexOf(QLatin1Char(' ')) + 1;
            const QString t4 = t.left(4);
            // A designator of two or more characters other than MM or QRP replaces the prefix:
            // AB1CD/DL gives p "DL  ", which the area step below turns into "DL0".
            if (blank > 2 && t4 != QLatin1String("MM  ") && t4 != QLatin1String("QRP ")) {
                if (IsLetter(At(t, blank - 1)))
                    remainder = Copy(Call, slash + blank, 6);
                p = t4;
            } else if (IsDigit(At(t, 1))) {
                // A new call area: AB1CD/9 -> AB9, A1BC/5 -> A5.
                p = IsDigit(At(p, 3)) ? p.left(2) + t : p.left(1) + t + QLatin1Char(' ');
                // For AB1CD/9 the third character of "AB1C" is a digit, so p becomes "AB9    " and
                // then "AB9 ". For A1BC/5 it is not, giving "A5  ".
                p.truncate(4);
            }
        }
    }

    qsizetype q = p.size();
    // Cuts p back to its last digit, never below 2 characters: "AB1C" stops at q = 3, "A5  " at q
    // = 2.
    while (q > 2 && !IsDigit(At(p, q)))
        --q;
    // Two letters with no digit get area 0 in third place: "ABCD" becomes "AB0D" and then "AB0". A
    // two-character call such as "AB" has no third place, so it stays "AB" and Area falls back to
    // "0".
    if (q == 2 && IsLetter(At(p, 2))) {
        if (p.size() >= 3)
            p[2] = QLatin1Char('0');
        q = 3;
    }
    p.truncate(q);
    // Without a remainder from the slash cases, the remainder is what follows the prefix's length
    // in the call: AB1CD gives "CD".
    if (remainder.isEmpty())
        remainder = Copy(Call, q + 1, 6);

    TParsedPrefix result;
    result.Prefix = p;
    result.Area = !p.isEmpty() && IsDigit(p.back()) ? QString(p.back()) : QStringLiteral("0");
    result.Remainder = remainder;
    return result;
}

QString Suffix(const QString &Call)
{
    // Scans from the end. A call whose only digit is at index 0 (9ABC) gives empty text, and so
    // does a call with no digit.
    for (qsizetype i = Call.size() - 1; i >= 0; --i)
        if (IsDigit(Call.at(i)))
            return i >= 1 ? Call.mid(i + 1) : QString();
    return {};
}

QString Prefix(const QString &Call)
{
    const TParsedPrefix parsed = ParsePrefix(Call);
    QString prefix = parsed.Prefix;
    // An area 0 set by ParsePrefix is removed too: ABCD parses to "AB0" and gives "AB".
    if (!prefix.isEmpty() && IsDigit(prefix.back()))
        prefix.remove(prefix.indexOf(parsed.Area), 1);
    return prefix;
}

// ---------------------------------------------------------------- country file

QList<TCountryPrefix> ReadCtyPrefixes(const QStringList &Lines)
{
    // Zone, position, continent and time-offset overrides of a single prefix.
    static const QRegularExpression modifiers(QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]|<[^>]*>|\\{[^}]*\\}|~[^~]*~"));
    QList<TCountryPrefix> rows;
    QSet<QString> seen;
    // Records end with ";" and may span lines, so the lines are joined and then split on ";". The
    // short text after the last ";" fails the field count below.
    const QStringList records = Lines.join(QLatin1Char('\n')).split(QLatin1Char(';'));
    for (const QString &record : records) {
        const QStringList fields = record.split(QLatin1Char(':'));
        if (fields.size() < 9)
            continue;  // the blanks after the last record
        QString base = fields.at(7).trimmed();
        if (base.startsWith(QLatin1Char('*')))
            base.remove(0, 1);
        // Fields 8 onwards are joined again with ":", so a colon inside the prefix list loses no
        // entries.
        const QStringList prefixes = fields.mid(8).join(QLatin1Char(':')).split(QLatin1Char(','));
        for (QString prefix : prefixes) {
            prefix = prefix.trimmed();
            if (prefix.isEmpty() || prefix.startsWith(QLatin1Char('=')))
                continue;
            prefix.remove(modifiers);
            prefix = prefix.trimmed();
            // A record with an empty primary prefix adds no rows. seen also drops a prefix
            // repeated within one record.
            if (prefix.isEmpty() || base.isEmpty() || seen.contains(prefix))
                continue;
            seen.insert(prefix);
            rows.append({prefix, base});
        }
    }
    return rows;
}

bool ReadCountryFile(const QString &FileName, QList<TCountryPrefix> &Rows, QString &Error)
{
    // Cleared first, so a failed read leaves Rows empty.
    Rows.clear();
    QStringList lines;
    if (!ReadTextLines(FileName, lines, &Error, MaxCountryFileBytes))
        return false;
    Rows = ReadCtyPrefixes(lines);
    return true;
}

void WriteCountryTable(const QString &FileName, const QList<TCountryPrefix> &Rows)
{
    const QString temp = FileName + QStringLiteral(".tmp");
    // Any file already at the temporary name is removed, so CREATE TABLE does not meet an existing
    // Country table.
    QFile::remove(temp);
    {
        // The inner block destroys the query, transaction and database before the file is renamed
        // below.
        TDatabase database;
        database.Open(temp, true);
        TTransaction transaction(database);
        database.Exec(QStringLiteral("CREATE TABLE Country (Prefix TEXT PRIMARY KEY, BasePrefix TEXT NOT NULL,"
                                     " IARU_Approved INTEGER NOT NULL DEFAULT 1)"));
        TQuery insert(database, QStringLiteral("INSERT INTO Country (Prefix, BasePrefix, IARU_Approved)"
                                               " VALUES (:Prefix, :BasePrefix, 1)"));
        // Prefix is the primary key, so a second row with the same Prefix would be rejected;
        // ReadCtyPrefixes yields each prefix once.
        for (const TCountryPrefix &row : Rows) {
            insert.BindText(QStringLiteral("Prefix"), row.Prefix);
            insert.BindText(QStringLiteral("BasePrefix"), row.BasePrefix);
            insert.Exec();
        }
        transaction.Commit();
    }
    // Replaces the old table in one step: a failed rename leaves it in place.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(FileName).constData()) != 0) {
        // On failure the temporary file is removed, and the error carries SQLite's can't-open
        // code.
        QFile::remove(temp);
        throw EDatabaseError(QStringLiteral("Cannot write %1").arg(FileName), SQLITE_CANTOPEN);
    }
}

// ---------------------------------------------------------------- TCountryTable

bool TCountryTable::Open(const QString &FileName)
{
    // Cleared first, so a missing file or a throw while reading leaves the table empty.
    FBasePrefixes.clear();
    if (!QFile::exists(FileName))
        return false;
    TDatabase database;
    database.Open(FileName, false);
    std::unordered_map<QString, QString> prefixes;
    // Rows come in insertion order, and try_emplace keeps the first of any Prefix stored twice.
    // The local map replaces FBasePrefixes only after the whole read.
    TQuery query(database, QStringLiteral("SELECT Prefix, BasePrefix FROM Country WHERE IARU_Approved"
                                          " ORDER BY rowid"));
    while (query.Next()) {
        prefixes.try_emplace(query.Text(0), query.Text(1));
    }
    FBasePrefixes = std::move(prefixes);
    return true;
}

void TCountryTable::Close()
{
    FBasePrefixes.clear();
}

QString TCountryTable::BasePrefixOf(const QString &Call) const
{
    QString prefix = ParsePrefix(Call).Prefix;
    if (prefix.isEmpty())
        return {};
    // DL/AB1CD parses to "DL0", which the call does not begin with, so only "D", "DL" and "DL0"
    // are tried.
    if (Call.startsWith(prefix))
        prefix = Call;
    QString found;
    // Every hit overwrites found, so the longest match wins: for AB1CD, with A and AB1 both in the
    // table, AB1's base prefix is returned.
    for (qsizetype k = 1; k <= prefix.size(); ++k) {
        const auto it = FBasePrefixes.find(prefix.left(k));
        if (it != FBasePrefixes.end())
            found = it->second;
    }
    return found;
}
