/*
 * Keeps one SQLite table per library name and reads all its rows into memory in ordinal Call
 * order. From those rows it derives parallel lists of calls, upper-case calls and packed locator
 * keys, plus a pair index over the upper-case calls. Each write runs in one transaction and then
 * calls Load, so after a committed change the memory view matches the table. Every reading and
 * every Close takes a new generation number from a process-wide counter, so anything holding
 * results from older rows can tell they are stale.
 */
#include "core/call_library.h"
#include "platform/database.h"
#include "platform/program_folder.h"
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace {

// Process-wide and atomic, so a generation number is unique across all library instances, not only
// within one.
std::atomic<quint64> LastGeneration{0};

// A locator of up to 7 Latin-1 characters packed with its length; anything else gets the
// one key no packed text has and is compared as text.
constexpr quint64 UnpackedWWL = ~quint64(0);

quint64 WWLKey(const QString &WWL)
{
    if (WWL.size() > 7)
        return UnpackedWWL;
    // Seven Latin-1 units fill bytes 0-6 and the length takes the top byte. Example: "JO70" puts 4
    // in bits 56-63, 'J' in bits 0-7, 'O' in 8-15, '7' in 16-23 and '0' in 24-31.
    quint64 key = quint64(WWL.size()) << 56;
    for (qsizetype i = 0; i < WWL.size(); ++i) {
        const char16_t c = WWL.at(i).unicode();
        // A unit above 0xff does not fit in one byte, so such a locator falls back to comparison
        // as text.
        if (c > 0xff)
            return UnpackedWWL;
        key |= quint64(c) << (8 * i);
    }
    return key;
}

bool CallLess(const QString &a, const QString &b)
{
    return CompareCalls(a, b) < 0;
}

}

TCallLibrary::TCallLibrary() = default;
TCallLibrary::~TCallLibrary() = default;

QString TCallLibrary::FileNameOf(const QString &Name, const QString &Folder)
{
    const QString file = Name + QStringLiteral(".dat");
    return Folder.isEmpty() ? ProgramFile(file) : QDir(Folder).filePath(file);
}

QString TCallLibrary::FileName() const
{
    return FDatabase ? FDatabase->Path() : QString();
}

QString TCallLibrary::Sql(const char *text) const
{
    // FName has passed the identifier pattern in Open, so inserting it into the SQL text gives a
    // plain table name.
    return QString::fromLatin1(text).arg(FName);
}

void TCallLibrary::Open(const QString &Name, const QString &Folder)
{
    Close();
    // The name becomes the table's name in SQL, so it must be a plain identifier.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    // The check comes after Close and before any file is opened, so a bad name leaves the library
    // closed.
    if (!identifier.match(Name).hasMatch())
        throw EDatabaseError(QStringLiteral("Invalid call library name: %1").arg(Name), SQLITE_MISUSE);
    auto database = std::make_unique<TDatabase>();
    // The database stays local until the table exists; FDatabase is set only after the commit, so
    // IsOpen stays false while Open can still fail.
    database->Open(FileNameOf(Name, Folder), true);
    FName = Name;
    try {
        TTransaction transaction(*database);
        database->Exec(Sql("CREATE TABLE IF NOT EXISTS %1 (Call TEXT, WWL TEXT, QRV INTEGER NOT NULL DEFAULT 0,"
                           " Last_active TEXT, Info TEXT);"
                           " CREATE INDEX IF NOT EXISTS %1_ByCall ON %1 (Call)"));
        transaction.Commit();
        FDatabase = std::move(database);
        Load();
    } catch (...) {
        // Drops the half-opened database, the name and the rows, and bumps the generation, so a
        // failed Open leaves no partial state behind.
        Close();
        throw;
    }
}

void TCallLibrary::Close()
{
    FDatabase.reset();
    FName.clear();
    FRows.clear();
    FCalls.clear();
    FUpperCalls.clear();
    FIndex.Clear();
    FWWLKeys.clear();
    // The generation changes on Close too, so anything cached from the earlier rows notices they
    // are gone.
    FGeneration = ++LastGeneration;
}

void TCallLibrary::Reload()
{
    if (FDatabase)
        Load();
}

void TCallLibrary::Load()
{
    std::vector<TLibraryRow> rows;
    {
        TQuery query(*FDatabase, Sql("SELECT Call, WWL, QRV, Last_active, Info FROM %1 ORDER BY Call, rowid"));
        while (query.Next()) {
            TLibraryRow row;
            row.Call = query.Text(0);
            row.WWL = query.Text(1);
            row.QRV = TBandMask(query.Int64(2));
            row.Last_active = query.Text(3);
            row.Info = query.Text(4);
            rows.push_back(std::move(row));
        }
    }
    // SQLite orders by UTF-8 bytes; the search compares UTF-16 units. They differ only beyond the
    // BMP, but the merge in the search needs exactly this order.
    const auto callLess = [](const TLibraryRow &a, const TLibraryRow &b) { return CallLess(a.Call, b.Call); };
    // The rows are sorted only when the SQL order disagrees with CallLess. The sort is stable, so
    // the rows of one call keep the rowid order that the query returned.
    if (!std::is_sorted(rows.begin(), rows.end(), callLess))
        std::stable_sort(rows.begin(), rows.end(), callLess);

    FRows = std::move(rows);
    FCalls.clear();
    FUpperCalls.clear();
    FWWLKeys.clear();
    FCalls.reserve(qsizetype(FRows.size()));
    FUpperCalls.reserve(qsizetype(FRows.size()));
    FWWLKeys.reserve(FRows.size());
    for (const TLibraryRow &row : FRows) {
        FCalls.append(row.Call);
        // The pair index is built over these upper-case texts, so Candidates only finds matches
        // for upper-case needles.
        FUpperCalls.append(row.Call.toUpper());
        FWWLKeys.push_back(WWLKey(row.WWL));
    }
    FIndex.Build(FUpperCalls);
    FGeneration = ++LastGeneration;
}

int TCallLibrary::IndexOf(const QString &Call) const
{
    // The binary search needs FCalls in CallLess order, which Load ensures. lower_bound lands on
    // the first of equal calls, which is the call's first row.
    const auto it = std::lower_bound(FCalls.cbegin(), FCalls.cend(), Call, CallLess);
    return it != FCalls.cend() && *it == Call ? int(it - FCalls.cbegin()) : -1;
}

std::vector<int> TCallLibrary::RowsWithWWL(const QString &WWL) const
{
    std::vector<int> rows;
    const quint64 key = WWLKey(WWL);
    for (size_t i = 0; i < FWWLKeys.size(); ++i)
        if (FWWLKeys[i] == key && (key != UnpackedWWL || FRows[i].WWL == WWL))
            rows.push_back(int(i));
    return rows;
}

void TCallLibrary::ReplaceRows(const std::vector<TLibraryRow> &Rows)
{
    if (!FDatabase)
        throw EDatabaseError(QStringLiteral("The call library is not open."), SQLITE_MISUSE);
    {
        TTransaction transaction(*FDatabase);
        // Load runs only after the commit; if any step throws, Load is skipped and memory keeps
        // the old rows.
        FDatabase->Exec(Sql("DELETE FROM %1"));
        TQuery insert(*FDatabase, Sql("INSERT INTO %1 (Call, WWL, QRV, Last_active, Info)"
                                      " VALUES (:Call, :WWL, :QRV, :Last_active, :Info)"));
        for (const TLibraryRow &row : Rows) {
            insert.BindText(QStringLiteral("Call"), row.Call);
            insert.BindText(QStringLiteral("WWL"), row.WWL);
            insert.BindInt64(QStringLiteral("QRV"), row.QRV);
            insert.BindText(QStringLiteral("Last_active"), row.Last_active);
            insert.BindText(QStringLiteral("Info"), row.Info);
            insert.Exec();
        }
        transaction.Commit();
    }
    Load();
}

void TCallLibrary::UpdateOrAppendRows(const std::vector<TLibraryRow> &Rows)
{
    if (!FDatabase)
        throw EDatabaseError(QStringLiteral("The call library is not open."), SQLITE_MISUSE);
    {
        TTransaction transaction(*FDatabase);
        // The lowest rowid is chosen, which is the same row that IndexOf finds first after Load's
        // ordered, stable reading.
        TQuery find(*FDatabase, Sql("SELECT rowid FROM %1 WHERE Call=:Call ORDER BY Call, rowid LIMIT 1"));
        TQuery update(*FDatabase, Sql("UPDATE %1 SET Call=:Call, Last_active=:Last_active, QRV=:QRV, Info=:Info"
                                      " WHERE rowid=:RowId"));
        TQuery insert(*FDatabase, Sql("INSERT INTO %1 (Call, WWL, QRV, Last_active, Info)"
                                      " VALUES (:Call, :WWL, :QRV, :Last_active, :Info)"));
        for (const TLibraryRow &row : Rows) {
            find.BindText(QStringLiteral("Call"), row.Call);
            // A found row goes to the update, which has no WWL column, so it keeps its locator;
            // only an appended row takes the given WWL.
            TQuery &write = find.Next() ? update : insert;
            if (&write == &update)
                update.BindInt64(QStringLiteral("RowId"), find.Int64(0));
            else
                insert.BindText(QStringLiteral("WWL"), row.WWL);
            write.BindText(QStringLiteral("Call"), row.Call);
            write.BindText(QStringLiteral("Last_active"), row.Last_active);
            write.BindInt64(QStringLiteral("QRV"), row.QRV);
            write.BindText(QStringLiteral("Info"), row.Info);
            // find is reset before the write so that its read has ended before the table changes,
            // and it can be bound again for the next row.
            find.Reset();
            write.Exec();
        }
        transaction.Commit();
    }
    Load();
}
