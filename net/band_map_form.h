// "Band Map": the spots of the band-map table beside a frequency scale centred on the operating
// frequency; a double click on a label tunes the rig to it and puts its call into the entry line.
#pragma once
#include "frame/vesta_color.h"
#include "frame/vesta_form.h"
#include "net/band_map_layout.h"
#include <QColor>
#include <QFont>
#include <QHash>

class QLabel;
class QPainter;
class IEntryLink;
class TIniFile;


class T_BandMap : public TVestaForm {
    Q_OBJECT
public:
    // Table: the band-map rows (not owned); Ini: where [BandMap] holds the colours.
    T_BandMap(QWidget *Owner, TVestaSettings *Settings, TBandMapTable *Table, IEntryLink *Entry, TIniFile *Ini);
    ~T_BandMap() override;

    QWidget *PanelFrequency = nullptr;
    QLabel *Frekvenca = nullptr;
    QWidget *BandMap = nullptr;  // the paint box
    TBandMapLayout Layout;
    QColor ScaleColor = WindowsColor(16777088);
    QColor BackGroundColor = Qt::black;
    QColor MarkerColor = Qt::blue;
    QColor NewStationColor = Qt::green;
    QColor DupeColor = Qt::red;
    int MouseX = 0;
    int MouseY = 0;
    std::function<void()> OnClosed;

    void SetFrequency(qint64 Hz);
    void RefreshBandMap();
    // Draws the scale and the labels on a Width x Height surface.
    void BandMapPaint(QPainter &Painter, int Width, int Height);
    void BandMapDblClick();
    void LoadSettings() override;

protected:
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QFont LabelFont() const;
    // Label text widths at the label font: measuring text is the dearest part of a refresh.
    QHash<QString, int> FWidths;
    QFont FWidthFont;
    TBandMapTable *FTable;
    IEntryLink *FEntry;
    TIniFile *FIni;
};
