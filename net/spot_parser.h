// Cluster text into spots. The node's text arrives in pieces; whole lines (CR LF ended) are
// taken from a buffer and read as spot lines ("DX de ...") or as listing lines (the answer to
// SH/DX). A spot line is read by its fixed columns where it fits them, else by its words: the
// kHz, the call, the remarks and "hhmmZ" after the spotter's colon (long skimmer calls, other
// nodes' widths and multi-byte comments shift the columns). Other lines are no spots. A line
// whose frequency or time is not a number is skipped; the lines around it still count.
#pragma once
#include <QString>
#include <QStringList>

struct TParsedSpot {
    QString Call;
    QString Time;     // "hh:mm"
    QString Spotter;
    QString Remarks;
    qint64 Hz = 0;

    bool operator==(const TParsedSpot &) const = default;
};

enum class TSpotLineKind { None, Spot, Listing, Bad };

// One line without its CR LF; text before a later "DX de" is dropped. Bad: a spot or listing
// line whose frequency, call or time does not read.
TSpotLineKind ParseSpotLine(const QString &Line, TParsedSpot &Spot);

// Whole lines of the received text; an unfinished rest waits for the next piece. A rest that
// grows beyond MaxUnfinished characters without a line end is dropped.
class TSpotLineBuffer {
public:
    static constexpr int MaxUnfinished = 4096;
    QStringList TakeLines(const QString &Text);
    QString Pending() const { return FBuffer; }
    void Clear() { FBuffer.clear(); }

private:
    QString FBuffer;
};
