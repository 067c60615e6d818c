/*
 * Computes the band map geometry without painting. SetFrequency fixes the centre kHz, LayoutScale
 * derives the visible kHz range and the tick positions from the paint height, and BuildLabels
 * orders the spots and stacks their labels away from the centre so none overlaps. TickY is the
 * single kHz-to-pixel mapping shared by ticks and labels, and LabelAt hit-tests the built labels.
 * LayoutScale must run before BuildLabels, because labels are chosen by LowKHz and HighKHz.
 */
#include "net/band_map_layout.h"
#include "core/common.h"
#include <algorithm>

void TBandMapLayout::SetFrequency(qint64 Hz)
{
    CentreKHz = RoundHalfEven(double(Hz) / 1000.0);
}

void TBandMapLayout::LayoutScale(int PaintHeight)
{
    Height = PaintHeight;
    HalfHeight = int(RoundHalfEven(Height / 2.0));
    // For example, with CentreKHz 14025 and a height of 306, HalfHeight is 153 and 153/15 is 10.2,
    // so LowKHz is 14015 and HighKHz is 14035.
    LowKHz = RoundHalfEven(double(CentreKHz) + 0.5 - HalfHeight / double(PixelsPerKHz));
    HighKHz = RoundHalfEven(double(CentreKHz) + HalfHeight / double(PixelsPerKHz));
    FirstTickKHz = RoundHalfEven(double(LowKHz) + 0.5);
    FirstTickY = int(RoundHalfEven(Height / 2.0 - double(CentreKHz - FirstTickKHz) * PixelsPerKHz));
}

int TBandMapLayout::TickY(qint64 KHz) const
{
    // The scale runs at 15 pixels per kHz from the first tick, so lower frequencies get smaller y
    // and sit higher.
    return int((KHz - FirstTickKHz) * PixelsPerKHz + FirstTickY);
}

// Upper is the next free y above the labels stacked upward, and Lower the next free y below those
// stacked downward. A spot below the centre goes to its tick or above the upper stack; one above
// the centre goes to its tick or below the lower stack. A spot exactly at the centre alternates
// sides by PlacementCounter, which is not reset here, so its side also depends on earlier builds.
int TBandMapLayout::PlaceLabel(int &Upper, int &Lower, qint64 KHz)
{
    // Labels and ticks share one mapping, so a label's line meets its own tick.
    const int d = TickY(KHz);
    int y;
    const bool even = PlacementCounter % 2 == 0;
    if (KHz < CentreKHz || (KHz == CentreKHz && even)) {
        y = std::min(Upper, d);
        Upper = y - RowHeight;
        Lower = std::max(y + RowHeight, Lower);
    } else {
        y = std::max(Lower, d);
        Lower = y + RowHeight;
        Upper = std::min(y - RowHeight, Upper);
    }
    ++PlacementCounter;
    return y;
}

void TBandMapLayout::BuildLabels(TBandMapTable &Rows, const std::function<int(const QString &)> &TextWidth)
{
    Labels.clear();
    // The spots go nearest first (ties by time, then by arrival and place), up to and with the
    // first one outside the scale. Only the spots before that one are sorted: with thousands of
    // spots on every band a refresh stays a walk of the table.
    const auto khz = [](const TBandMapRow &Row) { return RoundHalfEven(double(Row.Freq) / 1000.0); };
    // This is a strict order: distance from the centre, then time, sequence and row index. No two
    // rows tie, so the sort is deterministic.
    const auto before = [&Rows](int A, int B) {
        const TBandMapRow &a = std::as_const(Rows)[A];
        const TBandMapRow &b = std::as_const(Rows)[B];
        if (a.OffSet != b.OffSet)
            return a.OffSet < b.OffSet;
        if (a.Time != b.Time)
            return a.Time < b.Time;
        if (a.Sequence != b.Sequence)
            return a.Sequence < b.Sequence;
        return A < B;
    };
    int firstOutside = -1;
    QList<int> inside;
    // Every row, including those outside the scale, gets its OffSet written. Of the outside rows,
    // only the least in this order is kept.
    for (int i = 0; i < Rows.size(); ++i) {
        TBandMapRow &row = Rows[i];
        const qint64 k = khz(row);
        row.OffSet = double(qAbs(CentreKHz - k));
        if (k >= LowKHz && k <= HighKHz)
            inside << i;
        else if (firstOutside < 0 || before(i, firstOutside))
            firstOutside = i;
    }
    QList<int> order;
    order.reserve(inside.size() + 1);
    // An inside row ordering after the first outside row is dropped, since the label loop stops at
    // that outside row anyway.
    for (const int i : std::as_const(inside))
        if (firstOutside < 0 || before(i, firstOutside))
            order << i;
    std::sort(order.begin(), order.end(), before);
    if (firstOutside >= 0)
        order << firstOutside;
    // Both stacks start at the centre tick, so the first and nearest label sits on its own tick.
    int upper = TickY(CentreKHz);
    int lower = upper;
    for (const int index : order) {
        const TBandMapRow &row = Rows[index];
        TBandMapLabel label;
        label.KHz = khz(row);
        label.Y = PlaceLabel(upper, lower, label.KHz);
        // The label box is centred on its placed Y.
        label.Top = label.Y - int(RoundHalfEven(LabelHeight / 2.0));
        label.Bottom = label.Top + LabelHeight;
        label.Display = row.Display;
        label.Call = row.Call;
        label.IsDupe = row.Duplicate_QSO;
        label.IsMultiplier = !row.Multiplier.isEmpty();
        label.ScaleY = TickY(label.KHz);
        label.Left = 90;
        // Without a width function the label has zero width, so LabelAt's strict bounds can never
        // hit it.
        label.Right = 90 + (TextWidth ? TextWidth(row.Display) : 0);
        Labels << label;
        // The outside row ends the list after its own label, which is drawn last.
        if (label.KHz < LowKHz || label.KHz > HighKHz)
            break;
    }
}

const TBandMapLabel *TBandMapLayout::LabelAt(int X, int Y) const
{
    // Bounds are strict, so a point on an edge hits nothing. Where boxes touch, the first label in
    // build order wins.
    for (const TBandMapLabel &label : Labels)
        if (label.Left < X && X < label.Right && label.Top < Y && Y < label.Bottom)
            return &label;
    return nullptr;
}
