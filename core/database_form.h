// The database form: the open contest table's connection and the shared statements that the
// log grid, the statistics and the exporters read. One object lives for the whole run; the
// shell points it at each contest it opens.
#pragma once
#include "core/spot_rows.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class TDatabase;
class TQuery;

// One row of the contacts-per-prefix table of the statistics: valid contacts per call-area
// digit of the prefix, their sum, the points and the share of the points in per cent.
struct TQSOsByPrefixRow {
    QString Prefix;                  // up to 4 characters
    std::array<int, 10> Digits{};    // the columns "0" to "9"
    int Sum = 0;                     // "sum"
    int Points = 0;                  // shown as "pts"
    int PercentPoints = 0;           // shown as "% pts"

    bool operator==(const TQSOsByPrefixRow &) const = default;
};

// The in-memory prefix table: the statistics fill it, its grid shows it. While it is filtered,
// only rows whose sum is above 0 show.
class TQSOsByPrefixTable {
public:
    // "Prefix", "0" ... "9", "sum", "Points", "PercentPoints".
    static QStringList FieldNames();
    // The filter handler: true when the row shows while the table is filtered.
    static bool FilterRecord(const TQSOsByPrefixRow &Row) { return Row.Sum > 0; }

    QList<TQSOsByPrefixRow> Rows;
    bool Filtered = false;

    // The rows that show: all of them, or with the filter on those that pass it.
    QList<TQSOsByPrefixRow> VisibleRows() const;
    void Clear() { Rows.clear(); }
};

class T_DBF {
public:
    T_DBF();
    ~T_DBF();
    T_DBF(const T_DBF &) = delete;
    T_DBF &operator=(const T_DBF &) = delete;

    // Opens "<contest>.dat" (it must exist and hold the contest table), closing the one open
    // before. Throws EDatabaseError and leaves no table open when it fails.
    void OpenContestTable(const QString &FileName);
    // Closes the statements and the table. Contest log objects on it must be gone.
    void CloseContestTable();
    bool IsContestTableOpen() const { return bool(FContest); }
    // The open contest table; null while none is open.
    TDatabase *ContestDatabase() const { return FContest.get(); }
    QString ContestFolder() const;     // the folder of the open contest
    QString ContestTableFile() const;  // its file name, "<contest>.dat"

    // A new statement on the contest table; the caller owns it. Throws without a table.
    std::unique_ptr<TQuery> NewQuery(const QString &SQL) const;

    // The log grid's rows: the contacts of the band bound to :BandFilter, or all contacts when
    // it is "All", in the table's key order (date, time, band, number, call).
    void PrepareLogQuery();
    TQuery *QueryLog() const { return FQueryLog.get(); }

    // The statistics and export rows, ordered by date, time, number and call: one band's
    // contacts, or all contacts. The query stands before its first row.
    void OpenStatisticsQuery(const QString &Band);
    void OpenStatisticsQueryAll();
    TQuery *StatistikaQuery() const { return FStatistikaQuery.get(); }

    // Contacts per prefix for the statistics; lives for the whole run, apart from any contest.
    TQSOsByPrefixTable QSOsByPrefixTable;

    // The spots, apart from any contest: the band map's and the packet spots list's rows, and
    // the packet spots window's "Mults only" choice.
    TBandMapTable BandMapTable;
    TPacketSpotsTable PacketSpotsTable;
    bool PacketSpotsMultsOnly = false;

private:
    std::unique_ptr<TDatabase> FContest;
    std::unique_ptr<TQuery> FQueryLog;
    std::unique_ptr<TQuery> FStatistikaQuery;
};
