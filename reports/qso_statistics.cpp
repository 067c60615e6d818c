/*
 * Turns a query's contacts into the shared statistics. ReadStatisticsRows copies the three fields.
 * CountQSOsByQRB buckets valid contacts by distance, and FillPrefixTable groups them by country
 * prefix and call-area digit.
 */
#include "reports/qso_statistics.h"
#include "core/common.h"
#include "core/country_form.h"
#include "core/database_form.h"
#include "platform/database.h"
#include <algorithm>

QList<TStatisticsRow> ReadStatisticsRows(TQuery &Query)
{
    QList<TStatisticsRow> rows;
    // Reset first, so the rows come from the first one whatever the query's position.
    Query.Reset();
    while (Query.Next())
        rows.append({Query.Text(QStringLiteral("Call")), Query.Int(QStringLiteral("QSO_points")),
                     Query.Int(QStringLiteral("QSO_distance"))});
    return rows;
}

std::array<int, 9> CountQSOsByQRB(const QList<TStatisticsRow> &Rows)
{
    std::array<int, 9> classes{};
    for (const TStatisticsRow &row : Rows) {
        if (row.Points <= 0 || row.Distance <= 0)
            continue;
        // Hundreds of km pick the class: 250 km is class 2, and 1250 km would be 12, so it is
        // capped at 8.
        ++classes[std::min(row.Distance / 100, 8)];
    }
    return classes;
}

void FillPrefixTable(TQSOsByPrefixTable &Table, const QList<TStatisticsRow> &Rows, const T_CountryForm &Countries,
                     qint64 BandScore)
{
    Table.Filtered = false;
    Table.Clear();
    for (const TStatisticsRow &row : Rows) {
        if (row.Points <= 0)
            continue;
        const QString area = Countries.ParsePrefix(row.Call).Area;
        QString prefix = Countries.BasePrefixOf(row.Call);
        if (prefix.isEmpty())
            prefix = QStringLiteral("Exot");
        // Longer prefixes are cut to four characters, so two that share their first four share a
        // row.
        prefix = prefix.left(4);
        auto it = std::find_if(Table.Rows.begin(), Table.Rows.end(),
                               [&](const TQSOsByPrefixRow &r) { return r.Prefix == prefix; });
        if (it == Table.Rows.end()) {
            Table.Rows.append(TQSOsByPrefixRow{prefix, {}, 0, 0, 0});
            it = Table.Rows.end() - 1;
        }
        const int digit = area.isEmpty() ? 0 : area.at(0).digitValue();
        // A call area that is no digit gives -1 and is counted under 0.
        ++it->Digits[digit >= 0 && digit <= 9 ? digit : 0];
        ++it->Sum;
        it->Points += row.Points;
    }
    std::stable_sort(Table.Rows.begin(), Table.Rows.end(),
                     [](const TQSOsByPrefixRow &a, const TQSOsByPrefixRow &b) { return a.Prefix < b.Prefix; });
    Table.Rows.removeIf([](const TQSOsByPrefixRow &r) { return r.Sum == 0; });
    for (TQSOsByPrefixRow &row : Table.Rows)
        row.PercentPoints = BandScore != 0 ? int(RoundHalfEven(double(row.Points) / double(BandScore) * 100.0)) : 0;
}
