// The database form: the open contest table's connection and the shared statements that the
// log grid, the statistics and the exporters read. One object lives for the whole run; the
// shell points it at each contest it opens.
#pragma once
#include <QString>
#include <memory>

class TDatabase;
class TQuery;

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

private:
    std::unique_ptr<TDatabase> FContest;
    std::unique_ptr<TQuery> FQueryLog;
    std::unique_ptr<TQuery> FStatistikaQuery;
};
