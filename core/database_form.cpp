/*
 * Holds the open contest database and the two shared statements built on it, plus the prefix
 * table's column list and filtered view. OpenContestTable must come first, because NewQuery throws
 * while no table is open, and so do PrepareLogQuery and both statistics openers. Each opener
 * replaces its statement and destroys the one before. CloseContestTable drops both statements
 * before the connection.
 */
#include "core/database_form.h"
#include "core/contest_table.h"
#include "platform/database.h"
#include <QFileInfo>
#include <sqlite3.h>

// Fourteen names in the order of TQSOsByPrefixRow's fields: the prefix, the digits 0 to 9, then
// sum, points and the per-cent share.
QStringList TQSOsByPrefixTable::FieldNames()
{
    QStringList names{QStringLiteral("Prefix")};
    for (int digit = 0; digit < 10; ++digit)
        names << QString::number(digit);
    names << QStringLiteral("sum") << QStringLiteral("Points") << QStringLiteral("PercentPoints");
    return names;
}

QList<TQSOsByPrefixRow> TQSOsByPrefixTable::VisibleRows() const
{
    // Unfiltered, this is a copy of every row. Filtered, it keeps the rows with Sum above 0, in
    // their stored order.
    if (!Filtered)
        return Rows;
    QList<TQSOsByPrefixRow> visible;
    for (const TQSOsByPrefixRow &row : Rows)
        if (FilterRecord(row))
            visible << row;
    return visible;
}

T_DBF::T_DBF() = default;

T_DBF::~T_DBF()
{
    CloseContestTable();
}

void T_DBF::OpenContestTable(const QString &FileName)
{
    // Closing first means a throwing OpenLogTable leaves FContest empty rather than still pointing
    // at the previous table.
    CloseContestTable();
    FContest = OpenLogTable(FileName);
    // A table made by an older version gets the change log the partial-call search follows;
    // without it (another station holds the lock now) the search reads the log again after
    // changes, as before.
    try {
        if (!HasChangeLog(*FContest))
            AddChangeLog(*FContest);
    } catch (const EDatabaseError &) {
    }
}

void T_DBF::CloseContestTable()
{
    // Statements before their connection.
    FQueryLog.reset();
    FStatistikaQuery.reset();
    FContest.reset();
}

QString T_DBF::ContestFolder() const
{
    return FContest ? QFileInfo(FContest->Path()).absolutePath() : QString();
}

QString T_DBF::ContestTableFile() const
{
    return FContest ? QFileInfo(FContest->Path()).fileName() : QString();
}

std::unique_ptr<TQuery> T_DBF::NewQuery(const QString &SQL) const
{
    if (!FContest)
        throw EDatabaseError(QStringLiteral("No contest table is open."), SQLITE_MISUSE);
    return std::make_unique<TQuery>(*FContest, SQL);
}

void T_DBF::PrepareLogQuery()
{
    // The same :BandFilter appears twice, so one bound value picks either its band or, as 'All',
    // every row. Nothing binds it here.
    FQueryLog = NewQuery(QStringLiteral("SELECT * FROM %1 WHERE (Band=:BandFilter) OR ('All'=:BandFilter)"
                                        " ORDER BY Date, Time, Band, Sent_QSO_number, Call")
                             .arg(ContestTableName));
}

void T_DBF::OpenStatisticsQuery(const QString &Band)
{
    FStatistikaQuery = NewQuery(QStringLiteral("SELECT * FROM %1 WHERE Band=:Band"
                                               " ORDER BY Date, Time, Sent_QSO_number, Call")
                                    .arg(ContestTableName));
    // Bound at once, so the statement is ready to step, e.g. Band "144 MHz" gives only that band's
    // contacts.
    FStatistikaQuery->BindText(QStringLiteral("Band"), Band);
}

void T_DBF::OpenStatisticsQueryAll()
{
    FStatistikaQuery = NewQuery(QStringLiteral("SELECT * FROM %1 ORDER BY Date, Time, Sent_QSO_number, Call")
                                    .arg(ContestTableName));
}
