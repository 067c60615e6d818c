// Rows of the two in-memory spot tables that the database form holds for the whole run: the
// band map's spots and the packet spots list's copies of the cluster spots.
#pragma once
#include <QList>
#include <QString>
#include <QTime>

struct TBandMapRow {
    QString Call;
    QTime Time;               // UTC time of day of the spot
    qint64 Freq = 0;          // Hz
    QString Band;             // band name ("144 MHz")
    QString Remarks;          // at most 6 characters
    bool Duplicate_QSO = false;
    QString Received_exchange;
    QString Multiplier;       // "M" for a new multiplier, else empty
    QString Display;          // the band map's label text
    QString DeCall;           // the spotter
    double OffSet = 0;        // kHz from the band map's centre
    QString SpotType;         // "B" cluster, "Q" logged contact or CQ frequency, "M" manual, "F" beacon
    qint64 Sequence = 0;      // order of arrival: a newer spot of a call takes the old one's row
};

struct TPacketSpotRow {
    QString Call;
    QTime Time;
    qint64 Freq = 0;
    QString Band;
    QString Remarks;
    bool Duplicate_QSO = false;
    QString Received_exchange;
    QString Multiplier;
    QString DeCall;
    qint64 Sequence = 0;      // order of arrival, the order the list shows
};

using TBandMapTable = QList<TBandMapRow>;
using TPacketSpotsTable = QList<TPacketSpotRow>;
