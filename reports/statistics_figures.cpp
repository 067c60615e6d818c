/*
 * Turns contest rows into the figures the statistics charts draw: hourly bars and distance
 * classes, beam shares by bearing, worked-square cells, map positions and multiplier sets.
 * ReadStatRows reads six columns once into TStatRow values, and the other functions work on that
 * list or on bearings derived from it. AnalyseBeam and AnalyseBearings take the distance total as
 * a parameter. Locators are handled as Maidenhead text, with field letters A-R, square digits and
 * subsquare letters A-X, upper-cased before comparison.
 */
#include "reports/statistics_figures.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/locator.h"
#include "platform/database.h"
#include <QSet>
#include <algorithm>

// Expects the query's columns in this order: time, points, distance, locator, call, mode.
QList<TStatRow> ReadStatRows(TQuery &Query)
{
    QList<TStatRow> rows;
    // A log has a few modes and many contacts per locator: equal texts share one copy.
    QSet<QString> texts;
    auto shared = [&texts](const QString &text) {
        const auto found = texts.constFind(text);
        // Returns the copy already in the set when there is one, so equal strings share one buffer
        // through Qt's implicit sharing. Calls are not passed through it.
        return found != texts.constEnd() ? *found : *texts.insert(text);
    };
    Query.Reset();
    while (Query.Next()) {
        TStatRow row;
        row.Time = Query.Time(0);
        row.Points = Query.Int(1);
        row.Distance = Query.Int(2);
        row.Locator = shared(Query.Text(3));
        row.Call = Query.Text(4);
        row.Mode = shared(Query.Text(5));
        rows.append(std::move(row));
    }
    // Drops the spare capacity left by appending.
    rows.squeeze();
    return rows;
}

TChartFigures FillChartFigures(const QList<TStatRow> &Rows)
{
    TChartFigures f;
    int current = -1;
    int hourCount = 0;
    qint64 hourSum = 0;
    // Closes a bar. Points is the hour's distance in thousands, rounded half to even, so 2500
    // gives 2. CumulativePoints truncates the running total, so 3999 gives 3. CumulativeQSOs takes
    // ScoringRows as counted so far.
    auto emitHour = [&](int hour) {
        THourBar bar;
        bar.Hour = hour;
        bar.QSOs = hourCount;
        bar.Points = RoundHalfEven(double(hourSum) / 1000.0);
        bar.CumulativeQSOs = f.ScoringRows;
        f.DistanceTotal += hourSum;
        bar.CumulativePoints = f.DistanceTotal / 1000;
        f.Hours.append(bar);
        hourCount = 0;
        hourSum = 0;
    };
    for (const TStatRow &row : Rows) {
        if (row.Points > 0 && row.Distance > 0)
            ++f.Classes[std::min(row.Distance / 100, 8)];
        // A row without a valid time counts in hour 0.
        const int h = row.Time.isValid() ? row.Time.hour() : 0;
        if (h == current) {
            if (row.Points >= 1) {
                ++hourCount;
                hourSum += row.Distance;
            }
        } else {
            // An hour change emits every hour from the previous one up to, but not including, the
            // new one, wrapping at 24. Going from 22 to 1 emits 22, 23 and 0, the last two empty,
            // so hours without contacts still get bars.
            if (current != -1)
                for (int hour = current; hour != h; hour = (hour + 1) % 24)
                    emitHour(hour);
            current = h;
            hourCount = row.Points >= 1 ? 1 : 0;
            hourSum = row.Points >= 1 ? row.Distance : 0;
        }
        // Counted after the hour check, so a bar emitted on an hour change excludes the row that
        // started the new hour.
        if (row.Points > 0)
            ++f.ScoringRows;
    }
    // The last hour is emitted only here; no rows means no bars.
    if (current != -1)
        emitHour(current);
    return f;
}

QString DistanceChartTitle(const TChartFigures &Figures)
{
    // Rounded half to even: 12345 km over 10 rows gives 1234.5, shown as 1234. With no scoring
    // rows the average is 0.
    const qint64 average =
        Figures.ScoringRows > 0 ? RoundHalfEven(double(Figures.DistanceTotal) / Figures.ScoringRows) : 0;
    return QStringLiteral("QRB/QSO = %1 km/QSO - %2 QSO's").arg(average).arg(Figures.ScoringRows);
}

bool InArc(int Degree, int Best, int Angle)
{
    // Both ends are normalised into 0..359. When the arc crosses north the test switches to OR:
    // Best 10 and Angle 30 give 340 to 40, which matches 350 and 5 but not 100.
    const int from = ((Best - Angle) % 360 + 360) % 360;
    const int to = ((Best + Angle) % 360 + 360) % 360;
    if (from <= to)
        return Degree >= from && Degree <= to;
    return Degree >= from || Degree <= to;
}

TBeamFigures AnalyseBeam(const QList<TStatRow> &Rows, const QString &OwnLocator, int AntennaAngle,
                         qint64 DistanceTotal)
{
    QList<TBearing> bearings;
    // Only full six-character locators with a positive distance enter the bearing list.
    for (const TStatRow &row : Rows)
        if (row.Locator.length() == 6 && row.Distance > 0)
            bearings.append({Azimuth(OwnLocator, row.Locator), row.Distance});
    return AnalyseBearings(bearings, AntennaAngle, DistanceTotal);
}

TBeamFigures AnalyseBearings(const QList<TBearing> &Bearings, int AntennaAngle, qint64 DistanceTotal)
{
    TBeamFigures b;
    b.AntennaAngle = AntennaAngle;
    b.DistanceTotal = DistanceTotal;
    for (const TBearing &row : Bearings) {
        // An unusable own or received locator has no bearing (361).
        if (row.Bearing < 0 || row.Bearing > 359 || row.Distance <= 0)
            continue;
        ++b.Count[row.Bearing];
        b.Sum[row.Bearing] += row.Distance;
    }
    // The window around each degree is centred and rounded half to even. Angle 45 gives -22..22,
    // which is 45 degrees; angle 30 gives -15..15, which is 31 degrees.
    const int lo = int(RoundHalfEven(-AntennaAngle / 2.0));
    const int hi = int(RoundHalfEven(AntennaAngle / 2.0));
    auto degree = [](int i) { return ((i % 360) + 360) % 360; };
    for (int i = 0; i < 360; ++i) {
        qint64 sum = 0;
        int count = 0;
        for (int j = lo; j <= hi; ++j) {
            sum += b.Sum[degree(i + j)];
            count += b.Count[degree(i + j)];
        }
        b.WindowCount[i] = count;
        const double share = DistanceTotal < 1 ? 0.0 : double(sum) / double(DistanceTotal);
        // Share is a percentage with one decimal: a window sum of 1234 out of a total of 10000
        // gives 123.4, rounded to 123, stored as 12.3.
        b.Share[i] = double(RoundHalfEven(share * 1000.0)) / 10.0;
    }
    // Picks up to four best directions. Each pick skips degrees within AntennaAngle of an earlier
    // pick, and the strict > keeps the lowest degree on ties. A share of 0 is never picked, which
    // leaves -1.
    for (int k = 0; k < 4; ++k) {
        int best = -1;
        double bestShare = 0;
        for (int i = 0; i < 360; ++i) {
            bool excluded = false;
            for (int p = 0; p < k; ++p)
                excluded = excluded || (b.Best[p] >= 0 && InArc(i, b.Best[p], AntennaAngle));
            if (!excluded && b.Share[i] > bestShare) {
                best = i;
                bestShare = b.Share[i];
            }
        }
        b.Best[k] = best;
    }
    // Rounds the top share up past its fraction: 12.3 becomes 12.8, which rounds to 13. A whole
    // 12.0 becomes 12.5, which rounds half to even to 12.
    b.ScaleMax = double(RoundHalfEven((b.Best[0] >= 0 ? b.Share[b.Best[0]] : 0.0) + 0.5));
    b.ScaleMid = b.ScaleMax / 2;
    b.ScaleMin = 0;
    for (int k = 0; k < 4; ++k) {
        if (b.Best[k] < 0)
            continue;
        // Summed over the same window that Share used around each picked direction.
        for (int j = lo; j <= hi; ++j) {
            b.BestSum[k] += b.Sum[degree(b.Best[k] + j)];
            b.BestCount[k] += b.Count[degree(b.Best[k] + j)];
        }
    }
    return b;
}

static bool InRange(QChar c, char from, char to)
{
    const QChar u = c.toUpper();
    return u >= QLatin1Char(from) && u <= QLatin1Char(to);
}

bool IsWellFormedSquare(const QString &Locator)
{
    return Locator.length() >= 4 && InRange(Locator[0], 'A', 'R') && InRange(Locator[1], 'A', 'R') &&
           InRange(Locator[2], '0', '9') && InRange(Locator[3], '0', '9');
}

bool IsWellFormedLocator(const QString &Locator)
{
    return Locator.length() == 6 && IsWellFormedSquare(Locator) && InRange(Locator[4], 'A', 'X') &&
           InRange(Locator[5], 'A', 'X');
}

TWorkedSquares WorkedSquares(const QList<TStatRow> &Rows, const QString &OwnLocator)
{
    TWorkedSquares w;
    // First pass: the most contacts in one square.
    QString square;
    int count = 0;
    auto closeRun = [&] { w.Maximum = std::max(w.Maximum, count); };
    // Counts runs of consecutive rows with the same square, so the maximum is the longest run. A
    // square whose rows are not adjacent is counted as separate runs.
    for (const TStatRow &row : Rows) {
        if (row.Distance <= 0 || !IsWellFormedSquare(row.Locator))
            continue;
        const QString s = row.Locator.left(4).toUpper();
        if (s != square) {
            closeRun();
            square = s;
            count = 0;
        }
        ++count;
    }
    closeRun();
    if (w.Maximum < 1)
        return w;

    // Cells are built only when the own square is well formed, but SquareCount still counts every
    // run.
    const bool ownOk = IsWellFormedSquare(OwnLocator);
    const QString own = OwnLocator.left(4).toUpper();
    auto addCell = [&](const QString &s, int n) {
        ++w.SquareCount;
        if (!ownOk)
            return;
        TSquareCell cell;
        cell.Square = s;
        cell.Count = n;
        cell.Fraction = double(n) / w.Maximum;
        cell.Own = s == own;
        // Offsets are counted in squares from the own square. Own JO22 and square JN32 give Dx =
        // 10*0 + (3-2) = 1 and Dy = 10*(N-O) + 0 = -10.
        cell.Dx = 10 * (s[0].unicode() - own[0].unicode()) + (s[2].unicode() - own[2].unicode());
        cell.Dy = 10 * (s[1].unicode() - own[1].unicode()) + (s[3].unicode() - own[3].unicode());
        w.Cells.append(cell);
    };
    square.clear();
    count = 0;
    for (const TStatRow &row : Rows) {
        // This pass keeps rows with points rather than rows with distance, so its runs can differ
        // from those of the first pass.
        if (row.Points <= 0 || !IsWellFormedSquare(row.Locator))
            continue;
        const QString s = row.Locator.left(4).toUpper();
        if (s != square) {
            if (!square.isEmpty())
                addCell(square, count);
            square = s;
            count = 0;
        }
        ++count;
    }
    if (!square.isEmpty())
        addCell(square, count);
    return w;
}

static QPoint SubsquareXY(const QString &l)
{
    const QString u = l.toUpper();
    // Counts subsquares from AA00AA, 24 per square and 240 per field. J, 2 and A give x = (9*10 +
    // 2)*24 + 0 = 2208.
    const int x = ((u[0].unicode() - 'A') * 10 + (u[2].unicode() - '0')) * 24 + (u[4].unicode() - 'A');
    const int y = ((u[1].unicode() - 'A') * 10 + (u[3].unicode() - '0')) * 24 + (u[5].unicode() - 'A');
    return {x, y};
}

std::optional<QPoint> SubsquareOffset(const QString &Locator, const QString &FieldLocator)
{
    if (!IsWellFormedLocator(Locator) || FieldLocator.length() < 2 || !InRange(FieldLocator[0], 'A', 'R') ||
        !InRange(FieldLocator[1], 'A', 'R'))
        return std::nullopt;
    // The corner uses square digit 0 and subsquare A for x, but 9 and X for y. So inside the field
    // x runs from 0 eastward, and y is 0 at the northern edge and goes down to -239 southward.
    const QPoint nw = SubsquareXY(FieldLocator.left(2) + QStringLiteral("09AX"));
    return SubsquareXY(Locator) - nw;
}

std::optional<QPoint> MapDotPosition(const QString &Locator, const QString &FieldLocator, QPoint Origin, int Width,
                                     int Height)
{
    const auto d = SubsquareOffset(Locator, FieldLocator);
    if (!d)
        return std::nullopt;
    const double sx = Width / 240.0;
    const double sy = Height / 240.0;
    // A field is 240 subsquares across, so the scale is Width/240 per subsquare. Half a subsquare
    // centres the dot, and y is subtracted so that south goes down. Width 480 and an x offset of
    // 10 give Origin.x + 1 + 20.
    return QPoint(int(RoundHalfEven(sx / 2) + Origin.x() + RoundHalfEven(d->x() * sx)),
                  int(RoundHalfEven(sy / 2) + Origin.y() - RoundHalfEven(d->y() * sy)));
}

int MultiplierNumber(const QString &Exchange)
{
    const QString t = Exchange.trimmed();
    // Only one or two ASCII digits after trimming count: " 7 " and "07" give 7, while "123" and
    // "7a" give -1.
    if (t.isEmpty() || t.length() > 2)
        return -1;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    return t.toInt();
}

TMultiplierSets ReadMultiplierSets(TDatabase &Contest, const QString &LicenceYear)
{
    TMultiplierSets sets;
    // Marks only the exact names CW and SSB; -1 and other modes are ignored. From
    // MultiplierNumber, n is at most 99.
    auto mark = [&](const QString &mode, int n) {
        if (n < 0)
            return;
        if (mode == QLatin1String("CW"))
            sets.CW[n] = true;
        else if (mode == QLatin1String("SSB"))
            sets.SSB[n] = true;
    };
    TQuery worked(Contest, QStringLiteral("SELECT DISTINCT Mode, Received_Exchange FROM %1 WHERE QSO_points>0")
                               .arg(ContestTableName));
    while (worked.Next())
        mark(worked.Text(0), MultiplierNumber(worked.Text(1)));
    // The own licence-year number is marked in every mode that appears in the log, scoring or not.
    const int own = MultiplierNumber(LicenceYear);
    TQuery modes(Contest, QStringLiteral("SELECT DISTINCT Mode FROM %1").arg(ContestTableName));
    while (modes.Next())
        mark(modes.Text(0), own);
    return sets;
}
