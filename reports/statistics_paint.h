// The painted pages of the statistics window and the QSO map and multiplier windows: one routine
// per picture, used by the window's paint event and by the saved GIF alike.
#pragma once
#include "frame/vesta_color.h"
#include "reports/statistics_figures.h"
#include <QColor>
#include <QImage>
#include <QString>

class QPainter;


// The picture of a field ("Maps/" + its two letters in capitals + ".gif" in MapsFolder); a null
// picture when the letters are no field or the file is missing.
QImage LoadFieldMap(const QString &MapsFolder, const QString &Locator);

// The beam diagram with its legend on a canvas of Width x Height.
void PaintBeam(QPainter &Painter, int Width, int Height, const TBeamFigures &Beam);

// The worked squares centred on the own square, then the legend.
void PaintWorkedSquares(QPainter &Painter, int Width, int Height, const TWorkedSquares &Squares);
void PaintSquareLegend(QPainter &Painter, int Maximum);

// The own field's map with its neighbours and a green dot per scoring contact.
void PaintWorkedMap(QPainter &Painter, int Width, int Height, const QString &MapsFolder, const QString &OwnLocator,
                    const QList<TStatRow> &Rows);

// The QSO map: the field of Locator stretched over the canvas, a lime dot on a 6-character
// locator. Returns the dot's centre (or nothing) for the tests.
std::optional<QPoint> PaintQSOMap(QPainter &Painter, int Width, int Height, const QString &MapsFolder,
                                  const QString &Locator);

// The multiplier grids: worked numbers red, the others gray.
struct TMultiplierView {
    bool ShowCW = true;
    bool ShowSSB = true;
    bool Horizontal = false;
};
// Where each grid's number n was written (top left of its text), for the tests.
struct TMultiplierLayout {
    QPoint CWOrigin{-1, -1}, SSBOrigin{-1, -1};
    int CellWidth = 0, CellHeight = 0;
};
TMultiplierLayout PaintMultipliers(QPainter &Painter, const TMultiplierSets &Sets, const TMultiplierView &View);
