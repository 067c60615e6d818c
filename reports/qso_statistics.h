// The figures that the statistics window and the contest report share: the count of valid
// contacts by distance class and the table of valid contacts per country prefix.
#pragma once
#include <QList>
#include <QString>
#include <array>

class T_CountryForm;
class TQSOsByPrefixTable;
class TQuery;

// What these figures need of a contact.
struct TStatisticsRow {
    QString Call;
    int Points = 0;
    int Distance = 0;
};

// The rows of a statement that holds Call, QSO_points and QSO_distance (such as the database
// form's statistics query), read from its first row.
QList<TStatisticsRow> ReadStatisticsRows(TQuery &Query);

// Valid contacts (points above 0) by distance: 1-99, 100-199, ... 700-799 and 800 or more km. A
// distance of 0 is counted in no class.
std::array<int, 9> CountQSOsByQRB(const QList<TStatisticsRow> &Rows);

// Fills Table with the valid contacts per base prefix of their country ("Exot" where none
// matches), counted by the call-area digit, sorted by prefix; PercentPoints is each prefix's
// share of BandScore in per cent (0 when the score is 0). The table's filter goes off.
void FillPrefixTable(TQSOsByPrefixTable &Table, const QList<TStatisticsRow> &Rows, const T_CountryForm &Countries,
                     qint64 BandScore);
