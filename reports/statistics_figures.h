// The figures of the statistics window, worked out from plain rows without any window: the
// hourly bars and their running totals, the distance classes, the beam analysis with the four
// best antenna directions, the worked locator squares and the positions of locators on a
// field's map.
#pragma once
#include <QList>
#include <QPointF>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

class TQuery;

// What the statistics window needs of one contact.
struct TStatRow {
    QTime Time;
    int Points = 0;
    int Distance = 0;
    QString Locator;
    QString Call;
    QString Mode;
};

// Rows of a statement whose columns are Time, QSO_points, QSO_distance, Received_WWL, Call and
// Mode in this order, from its first row.
QList<TStatRow> ReadStatRows(TQuery &Query);

// One bar of the hourly charts, labelled with its clock hour.
struct THourBar {
    int Hour = 0;
    int QSOs = 0;                  // scoring contacts of the hour
    qint64 Points = 0;             // the hour's distance sum / 1000, rounded
    int CumulativeQSOs = 0;        // scoring contacts up to the end of the hour
    qint64 CumulativePoints = 0;   // the running distance sum / 1000, truncated
    bool operator==(const THourBar &) const = default;
};

struct TChartFigures {
    QList<THourBar> Hours;
    std::array<int, 9> Classes{};  // 1-99, 100-199, ... 700-799, 800 km and more
    qint64 DistanceTotal = 0;      // distances of the scoring contacts
    int ScoringRows = 0;
};

// One pass over the rows in their order. Only the clock hour counts; empty hours between two
// contacts get bars of 0, and the hour after 23 is 0.
TChartFigures FillChartFigures(const QList<TStatRow> &Rows);
// "QRB/QSO = <average> km/QSO - <n> QSO's".
QString DistanceChartTitle(const TChartFigures &Figures);

// The beam analysis: where the distance came from, degree by degree.
struct TBeamFigures {
    std::array<int, 360> Count{};
    std::array<qint64, 360> Sum{};
    std::array<double, 360> Share{};      // windowed share of DistanceTotal, per cent, one decimal
    std::array<int, 360> WindowCount{};
    std::array<int, 4> Best{-1, -1, -1, -1};
    std::array<qint64, 4> BestSum{};
    std::array<int, 4> BestCount{};
    double ScaleMax = 0, ScaleMid = 0, ScaleMin = 0;
    int AntennaAngle = 30;
    qint64 DistanceTotal = 0;
};

// True when Degree lies in the arc from Best - Angle to Best + Angle (wrapping through 0).
bool InArc(int Degree, int Best, int Angle);
// Rows with a 6-character locator, a distance above 0 and a usable bearing from OwnLocator
// count; the window of each degree spans round(-Angle / 2) to round(Angle / 2).
TBeamFigures AnalyseBeam(const QList<TStatRow> &Rows, const QString &OwnLocator, int AntennaAngle,
                         qint64 DistanceTotal);
// The same from bearings (0 to 359, others skipped) and distances already worked out.
struct TBearing {
    int Bearing = 0;
    int Distance = 0;
};
TBeamFigures AnalyseBearings(const QList<TBearing> &Bearings, int AntennaAngle, qint64 DistanceTotal);

// A locator whose first 4 (field letters A-R, square digits) or all 6 characters (subsquare
// letters A-X) are well formed; lower case is accepted.
bool IsWellFormedSquare(const QString &Locator);
bool IsWellFormedLocator(const QString &Locator);

// One worked square, placed by its offset from the own square (north is a positive Dy).
struct TSquareCell {
    QString Square;
    int Count = 0;
    double Fraction = 0;
    int Dx = 0, Dy = 0;
    bool Own = false;
    bool operator==(const TSquareCell &) const = default;
};

struct TWorkedSquares {
    int Maximum = 0;        // most contacts that share one square (distance above 0)
    int SquareCount = 0;    // squares of scoring contacts
    QList<TSquareCell> Cells;  // empty when the own locator is no square
};

// Rows ordered by locator. Only well-formed squares count.
TWorkedSquares WorkedSquares(const QList<TStatRow> &Rows, const QString &OwnLocator);

// Subsquare steps east (X) and north (Y) of a locator relative to the north-west subsquare of
// the field of FieldLocator (its letters followed by "09AX"); nothing for a locator that is not
// a well-formed 6-character one or a field that is not well formed.
std::optional<QPoint> SubsquareOffset(const QString &Locator, const QString &FieldLocator);

// The dot of a locator on a field picture drawn at Origin with the size Width x Height.
std::optional<QPoint> MapDotPosition(const QString &Locator, const QString &FieldLocator, QPoint Origin, int Width,
                                     int Height);

// The multipliers of the KVP contest: the whole-number exchanges 0 to 99 worked per mode.
struct TMultiplierSets {
    std::array<bool, 100> CW{};
    std::array<bool, 100> SSB{};
    bool operator==(const TMultiplierSets &) const = default;
};
// A whole number 0 to 99 ("5" and "05" agree); -1 for anything else.
int MultiplierNumber(const QString &Exchange);
class TDatabase;
// From the contest table: the exchanges of the scoring contacts per mode, and the own licence
// year for a mode that the log holds any contact of.
TMultiplierSets ReadMultiplierSets(TDatabase &Contest, const QString &LicenceYear);
