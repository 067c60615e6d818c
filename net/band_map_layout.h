// The band map's geometry: a vertical scale of 15 pixels per kHz centred on the operating
// frequency, and the spot labels stacked beside it so that none overlaps. Text sizes come from
// the caller, so the layout is computed without a window.
#pragma once
#include "core/spot_rows.h"
#include <QList>
#include <QString>
#include <functional>

struct TBandMapLabel {
    int Left = 90;
    int Top = 0;
    int Right = 90;
    int Bottom = 0;
    int Y = 0;       // label centre
    int ScaleY = 0;  // where its line meets the scale
    QString Display;
    QString Call;
    bool IsDupe = false;
    bool IsMultiplier = false;
    qint64 KHz = 0;
};

class TBandMapLayout {
public:
    static constexpr int PixelsPerKHz = 15;

    qint64 CentreKHz = 0;
    int Height = 0;
    int HalfHeight = 0;
    qint64 LowKHz = 0;
    qint64 HighKHz = 0;
    qint64 FirstTickKHz = 0;
    int FirstTickY = 0;
    int RowHeight = 13;    // text height of "0" at the window's own font
    int LabelHeight = 17;  // text height of "A" at size 11
    qint64 PlacementCounter = 0;
    QList<TBandMapLabel> Labels;

    // CentreKHz := Hz / 1000 rounded.
    void SetFrequency(qint64 Hz);
    // The scale for a paint box Height pixels high.
    void LayoutScale(int PaintHeight);
    // The y of kHz k on the scale.
    int TickY(qint64 KHz) const;
    // The last tick drawn: the mirror of the first around the centre.
    qint64 LastTickKHz() const { return 2 * CentreKHz - FirstTickKHz; }
    // Labels of the spots, nearest first (ties by time); OffSet of each row is written.
    // TextWidth gives the width of a label's text.
    void BuildLabels(TBandMapTable &Rows, const std::function<int(const QString &)> &TextWidth);
    // The first label that strictly holds the point; null for none.
    const TBandMapLabel *LabelAt(int X, int Y) const;

private:
    int PlaceLabel(int &Upper, int &Lower, qint64 KHz);
};
