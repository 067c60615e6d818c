// The call library: stations known from earlier contests, one table per contest kind
// ("vhfmstr", "kvpmstr") in an SQLite file of the same name, "<name>.dat", in the program
// folder. Columns: Call, WWL (one row per locator of a station), QRV (band mask of the bands
// the station is active on, 0 when unknown), Last_active and Info (free text; the exchange for
// KVP). The rows are held in memory in ascending order of Call, which the partial search walks.
#pragma once
#include "core/band_mask.h"
#include "core/call_index.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDatabase;

struct TLibraryRow {
    QString Call;
    QString WWL;
    TBandMask QRV = 0;
    QString Last_active;
    QString Info;

    bool operator==(const TLibraryRow &) const = default;
};

class TCallLibrary {
public:
    TCallLibrary();
    ~TCallLibrary();
    TCallLibrary(const TCallLibrary &) = delete;
    TCallLibrary &operator=(const TCallLibrary &) = delete;

    // "<folder>/<name>.dat"; the program folder when Folder is empty.
    static QString FileNameOf(const QString &Name, const QString &Folder = QString());

    // Opens the library of that name (letters, digits and "_" only), creating an empty file and
    // table when they are missing, and reads its rows into memory. Closes the one open before.
    // Throws EDatabaseError and stays closed when it fails.
    void Open(const QString &Name, const QString &Folder = QString());
    void Close();
    bool IsOpen() const { return bool(FDatabase); }
    QString Name() const { return FName; }
    QString FileName() const;
    TDatabase *Database() const { return FDatabase.get(); }

    // Reads every row again (the rows in memory change only here and after the writes below).
    void Reload();

    // The rows in memory: ascending by Call (ordinal), the rows of one call in table order.
    int Count() const { return int(FRows.size()); }
    const TLibraryRow &Row(int Index) const { return FRows[size_t(Index)]; }
    // Row I's Call, and the same in upper case.
    const QStringList &Calls() const { return FCalls; }
    const QStringList &UpperCalls() const { return FUpperCalls; }
    // Substring index of UpperCalls.
    const TCallIndex &Index() const { return FIndex; }
    // The first row of the call; -1 when there is none.
    int IndexOf(const QString &Call) const;
    // The rows with this locator, ascending.
    std::vector<int> RowsWithWWL(const QString &WWL) const;
    // Changes whenever the rows in memory are read again; never the same for two readings.
    quint64 Generation() const { return FGeneration; }

    // Every row replaced by these, in one transaction; then the rows are read again. Throws
    // EDatabaseError and changes nothing when it fails.
    void ReplaceRows(const std::vector<TLibraryRow> &Rows);
    // For each row in turn: the first row with its Call (in library order) gets its Last_active,
    // QRV and Info (the locator is kept), or it is appended when the call is not there yet. One
    // transaction; then the rows are read again. Throws EDatabaseError and changes nothing when
    // it fails.
    void UpdateOrAppendRows(const std::vector<TLibraryRow> &Rows);

private:
    QString Sql(const char *text) const;  // %1 is the table name
    void Load();

    std::unique_ptr<TDatabase> FDatabase;
    QString FName;
    std::vector<TLibraryRow> FRows;
    QStringList FCalls;
    QStringList FUpperCalls;
    TCallIndex FIndex;
    std::vector<quint64> FWWLKeys;  // row I's locator packed into a number, for the locator search
    quint64 FGeneration = 0;
};
