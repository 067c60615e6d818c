/*
 * Draws the statistics pictures from figures already worked out: the beam page, with a text column
 * on the left and a polar plot on the right, the worked-squares grid with its colour legend, the
 * worked-locator map built from per-field GIF pictures with a dot per scoring contact, one
 * contact's field map, and the multiplier grids. Field pictures are read from Maps/<field>.gif
 * under the given folder through LoadFieldMap; a field that is not well formed or a missing file
 * gives a null image, and the map painters then draw nothing. All pixel positions are rounded
 * through R.
 */
#include "reports/statistics_paint.h"
#include "core/common.h"
#include "reports/gif_image.h"
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

// Every coordinate goes through this, so rounding is the same in all the painters.
static int R(double v) { return int(RoundHalfEven(v)); }

// Needs at least two characters, and both field letters, upper-cased, must lie in A to R. For
// example, "jn75" reads Maps/JN.gif.
QImage LoadFieldMap(const QString &MapsFolder, const QString &Locator)
{
    if (Locator.length() < 2)
        return {};
    const QString field = Locator.left(2).toUpper();
    for (QChar c : field)
        if (c < QLatin1Char('A') || c > QLatin1Char('R'))
            return {};
    const QString path = QDir(MapsFolder).filePath(QStringLiteral("Maps/") + field + QStringLiteral(".gif"));
    if (!QFileInfo::exists(path))
        return {};
    return ReadGif(path);
}

// Whole values are written without decimals and others with one: 12 gives "12", 12.5 gives "12.5".
static QString Num(double v) { return QString::number(v, 'f', v == std::floor(v) ? 0 : 1); }

void PaintBeam(QPainter &Painter, int Width, int Height, const TBeamFigures &Beam)
{
    Painter.save();
    Painter.setPen(Qt::black);
    const QFontMetrics fm(Painter.font());
    // Text at (x, y) means the top left of the text, as a canvas writes it.
    auto text = [&](int x, int y, const QString &t) { Painter.drawText(x, y + fm.ascent(), t); };
    text(4, 5, QStringLiteral("(QRB/QTF)/Sum points(%)"));
    text(4, 20, QStringLiteral("Scale:"));
    const double scales[3] = {Beam.ScaleMax, Beam.ScaleMid, Beam.ScaleMin};
    const char *names[3] = {"- max", "- mid", "- min"};
    for (int i = 0; i < 3; ++i) {
        text(50, 20 + 15 * i, QString::fromLatin1(names[i]));
        text(100, 20 + 15 * i, QStringLiteral("= ") + Num(scales[i]) + QStringLiteral("%"));
    }
    text(4, 65, QStringLiteral("Antena angle"));
    text(100, 65, QStringLiteral("= %1\u00b0").arg(Beam.AntennaAngle));
    Painter.drawLine(4, 85, 156, 85);
    // Half the antenna angle, rounded: 30 gives 15, shown as "±15°".
    const int half = R(Beam.AntennaAngle / 2.0);
    for (int k = 0; k < 4; ++k) {
        const int top = 95 + 75 * k;
        const int best = Beam.Best[k];
        text(4, top, QStringLiteral("QTF max %1").arg(k + 1));
        text(100, top, QStringLiteral("= %1\u00b0").arg(best));
        text(4, top + 15, QStringLiteral("Pts in %1 \u00b1 %2\u00b0").arg(best).arg(half));
        // The share is rounded to tenths of a per cent: 2346 km of 10000 km gives 234.6, rounded
        // to 235, shown as 23.5 %. A total below 1 prints 0 % rather than dividing by zero.
        text(100, top + 15,
             Beam.DistanceTotal < 1
                 ? QStringLiteral("= 0 %")
                 : QStringLiteral("= ") + Num(R(double(Beam.BestSum[k]) * 1000.0 / Beam.DistanceTotal) / 10.0) +
                       QStringLiteral(" %"));
        text(4, top + 30, QStringLiteral("Average QRB"));
        // The average is BestSum / BestCount, rounded; with no contacts it prints 0 km.
        text(100, top + 30,
             Beam.BestCount[k] < 1 ? QStringLiteral("= 0 km")
                                   : QStringLiteral("= %1 km").arg(R(double(Beam.BestSum[k]) / Beam.BestCount[k])));
        text(4, top + 45, QStringLiteral("QSOs"));
        text(100, top + 45, QStringLiteral("= %1").arg(Beam.BestCount[k]));
        Painter.drawLine(4, top + 65, 156, top + 65);
    }

    // The plot uses the width right of the 160-pixel text column, and its radius is half the
    // smaller of that width and the height, less 50. For example, at 720 x 540, a = 560 and the
    // radius is 245, centred at (440, 270).
    const int a = Width - 160;
    const int radius = a > Height ? R((Height - 50) / 2.0) : R((a - 50) / 2.0);
    const QPoint c(R(a / 2.0) + 160, R(Height / 2.0));
    // When the area is too small for a positive radius, the plot and its compass letters are
    // skipped.
    if (radius > 0) {
        const QRect n = fm.boundingRect(QStringLiteral("N"));
        text(c.x() - n.width() / 2, c.y() - radius - 1 - fm.height(), QStringLiteral("N"));
        text(c.x() - fm.horizontalAdvance(QStringLiteral("S")) / 2, c.y() + radius + 1, QStringLiteral("S"));
        text(c.x() - radius - 1 - fm.horizontalAdvance(QStringLiteral("W")), c.y() - fm.height() / 2,
             QStringLiteral("W"));
        text(c.x() + radius + 1, c.y() - fm.height() / 2, QStringLiteral("E"));
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        Painter.drawEllipse(c, radius, radius);
        Painter.drawEllipse(c, R(radius / 2.0), R(radius / 2.0));
        Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // Six dotted diameters through the centre, 30° apart, give twelve spokes.
        for (int d = 0; d < 180; d += 30) {
            const double r = d * M_PI / 180.0;
            const QPoint off(R(std::cos(r) * radius), R(std::sin(r) * radius));
            Painter.drawLine(c - off, c + off);
        }
        Painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        // Nothing is drawn when ScaleMax is 0, which also avoids dividing by it. Each ray is Share
        // / ScaleMax of the radius. 0° points up and angles turn clockwise, because x uses the
        // sine and y the negative cosine: 90° points east.
        if (radius * Beam.ScaleMax > 0)
            for (int i = 0; i < 360; ++i) {
                const int len = R(Beam.Share[i] / Beam.ScaleMax * radius);
                if (len <= 0)
                    continue;
                const double r = i * M_PI / 180.0;
                Painter.drawLine(c, c + QPoint(R(std::sin(r) * len), -R(std::cos(r) * len)));
            }
    }
    Painter.restore();
}

// Stacks ten boxes under the title; box k is coloured as k × 10 per cent and labelled "<
// round(Maximum × k / 10)", so Maximum 8 gives "< 4" at k = 5. The painter is not saved: the pen
// is left black and the brush empty.
void PaintSquareLegend(QPainter &Painter, int Maximum)
{
    const QFontMetrics fm(Painter.font());
    const int h = fm.height();
    const int v = fm.horizontalAdvance(QStringLiteral("100%"));
    Painter.setPen(Qt::black);
    Painter.fillRect(QRect(10, 10, fm.horizontalAdvance(QStringLiteral("QSO's in UL")), h), Qt::white);
    Painter.drawText(10, 10 + fm.ascent(), QStringLiteral("QSO's in UL"));
    for (int k = 1; k <= 10; ++k) {
        const QColor colour = WindowsColor(PercentColor(k * R(100 / 10.0)));
        // Each box is as wide as "100%" plus twice a tenth of that width.
        const QRect box(QPoint(10, k * h + 10), QPoint(10 + 2 * R(v / 10.0) + v, (k + 1) * h + 10));
        Painter.setPen(colour);
        Painter.setBrush(colour);
        Painter.drawRect(box);
        Painter.setPen(Qt::black);
        Painter.drawText(R(v / 10.0) + 10, k * h + 10 + fm.ascent(), QStringLiteral("< %1").arg(R(Maximum * k / 10.0)));
    }
    Painter.setBrush(Qt::NoBrush);
}

// Cells are the width of "MM00" by the font's height. The own square is centred, Dx moves right
// and Dy moves up, since y falls by t for each step north. Nothing is drawn when Maximum is below
// 1.
void PaintWorkedSquares(QPainter &Painter, int Width, int Height, const TWorkedSquares &Squares)
{
    Painter.save();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    Painter.setFont(font);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(QStringLiteral("MM00"));
    const int t = fm.height();
    const int x0 = R(Width / 2.0) - R(w / 2.0);
    const int y0 = R(Height / 2.0) - R(t / 2.0);
    if (Squares.Maximum >= 1) {
        for (const TSquareCell &cell : Squares.Cells) {
            const QColor colour = WindowsColor(PercentColor(double(R(cell.Fraction * 100))));
            const QRect box(QPoint(x0 + w * cell.Dx, y0 - t * cell.Dy), QSize(w, t));
            Painter.setPen(colour);
            Painter.setBrush(colour);
            Painter.drawRect(box.adjusted(0, 0, -1, -1));
            QFont labelFont = font;
            // The own square's label is bold, and the plain font is restored after each cell.
            labelFont.setBold(cell.Own);
            Painter.setFont(labelFont);
            Painter.setPen(Qt::black);
            Painter.drawText(box.left() + R(w / 10.0), box.top() + fm.ascent(), cell.Square);
            Painter.setFont(font);
        }
        PaintSquareLegend(Painter, Squares.Maximum);
    }
    Painter.restore();
}

void PaintWorkedMap(QPainter &Painter, int Width, int Height, const QString &MapsFolder, const QString &OwnLocator,
                    const QList<TStatRow> &Rows)
{
    // Without a picture of the own field, neither tiles nor dots are drawn.
    const QImage own = LoadFieldMap(MapsFolder, OwnLocator);
    if (own.isNull())
        return;
    const int pw = own.width(), ph = own.height();
    const QPoint o(R(Width / 2.0) - R(pw / 2.0), R(Height / 2.0) - R(ph / 2.0));
    // Enough tiles to cover the area and then some: a width of 720 with 250-pixel tiles gives nx =
    // 4, so dx runs from -2 to 2.
    const int nx = R(double(Width) / pw) + 1;
    const int ny = R(double(Height) / ph) + 1;
    const QString field = OwnLocator.left(2).toUpper();
    for (int dx = -R(nx / 2.0); dx <= R(nx / 2.0); ++dx)
        for (int dy = -R(ny / 2.0); dy <= R(ny / 2.0); ++dy) {
            // Neighbouring fields are found by letter offset; letters outside A to R are skipped,
            // so there is no wrap at the edges. Northern fields are drawn above.
            const QChar l1(field[0].unicode() + dx), l2(field[1].unicode() + dy);
            if (l1 < QLatin1Char('A') || l1 > QLatin1Char('R') || l2 < QLatin1Char('A') || l2 > QLatin1Char('R'))
                continue;
            const QImage tile = dx == 0 && dy == 0 ? own : LoadFieldMap(MapsFolder, QString(l1) + l2);
            if (!tile.isNull())
                Painter.drawImage(o.x() + dx * pw, o.y() - dy * ph, tile);
        }
    Painter.save();
    Painter.setPen(Qt::green);
    Painter.setBrush(Qt::green);
    for (const TStatRow &row : Rows) {
        // Only scoring contacts get a dot, and locators containing '?' are skipped. MapDotPosition
        // returns nothing for any other locator that is not well formed.
        if (row.Points <= 0 || row.Locator.contains(QLatin1Char('?')))
            continue;
        if (const auto p = MapDotPosition(row.Locator, OwnLocator, o, pw, ph))
            Painter.drawEllipse(*p, 2, 2);
    }
    Painter.restore();
}

std::optional<QPoint> PaintQSOMap(QPainter &Painter, int Width, int Height, const QString &MapsFolder,
                                  const QString &Locator)
{
    // Areas of 10 pixels or less, short locators and missing pictures draw nothing and return
    // nothing.
    if (Width <= 10 || Height <= 10 || Locator.length() < 2)
        return std::nullopt;
    const QImage map = LoadFieldMap(MapsFolder, Locator);
    if (map.isNull())
        return std::nullopt;
    const QPoint c(R(Width / 2.0), R(Height / 2.0));
    // The picture is stretched to the whole area on each axis separately, so its aspect ratio is
    // not kept.
    const double kx = double(Width) / map.width(), ky = double(Height) / map.height();
    const int w = R(map.width() * kx), h = R(map.height() * ky);
    const QPoint o(c.x() - R(map.width() * kx / 2), c.y() - R(map.height() * ky / 2));
    Painter.drawImage(QRect(o, QSize(w, h)), map);
    // The locator serves as its own field, so the dot lies on this picture; the dot's position is
    // returned.
    const auto dot = MapDotPosition(Locator, Locator, o, w, h);
    if (dot) {
        Painter.save();
        Painter.setPen(Qt::black);
        Painter.setBrush(QColor(0, 255, 0));
        Painter.drawEllipse(*dot, 4, 4);
        Painter.restore();
    }
    return dot;
}

// Draws 10 x 10 grids of 00 to 99, with worked numbers in red and the rest in grey. Cells are the
// width of "888" in a bold monospace font. The returned layout gives the cell size and each grid's
// top left.
TMultiplierLayout PaintMultipliers(QPainter &Painter, const TMultiplierSets &Sets, const TMultiplierView &View)
{
    TMultiplierLayout layout;
    Painter.save();
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    Painter.setFont(font);
    const QFontMetrics fm(font);
    const int h = fm.height();
    const int w = fm.horizontalAdvance(QStringLiteral("888"));
    layout.CellWidth = w;
    layout.CellHeight = h;
    auto text = [&](int x, int y, const QString &t, const QColor &colour) {
        Painter.setPen(colour);
        Painter.drawText(x, y + fm.ascent(), t);
    };
    QPoint ssb(5, 0);
    if (View.ShowCW) {
        const QString title = QStringLiteral("CW Multipliers");
        text((10 * w - fm.horizontalAdvance(title)) / 2 + 5, 0, title, Qt::black);
        // With CW shown, SSB goes to the right when Horizontal and below otherwise: for w = 24, h
        // = 16 that is (255, 0) or (5, 191). Without CW, SSB starts at (5, 0).
        ssb = View.Horizontal ? QPoint(10 * w + 15, 0) : QPoint(5, 11 * h + 15);
        layout.CWOrigin = QPoint(5, 15);
        for (int n = 0; n < 100; ++n)
            text((n % 10) * w + 5, (n / 10) * h + 15, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')),
                 Sets.CW[n] ? Qt::red : Qt::gray);
    }
    if (View.ShowSSB) {
        const QString title = QStringLiteral("SSB Multipliers");
        text(ssb.x() + (10 * w - fm.horizontalAdvance(title)) / 2, ssb.y(), title, Qt::black);
        // The SSB grid starts one line below its title.
        layout.SSBOrigin = ssb + QPoint(0, h);
        for (int n = 0; n < 100; ++n)
            text(ssb.x() + (n % 10) * w, ssb.y() + (n / 10 + 1) * h,
                 QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), Sets.SSB[n] ? Qt::red : Qt::gray);
    }
    Painter.restore();
    return layout;
}
