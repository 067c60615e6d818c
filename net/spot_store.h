// The spot store: spots given by the cluster, the entry line, the operator and the beacon list
// go into the band map's table with their duplicate and multiplier marks and display text;
// cluster spots are copied into the packet spots table; old spots expire. The rows belong to
// the database form; this object is their only writer and finds a call's row on a band by an
// index (a table changed in size by anyone else is indexed again). A newer spot of a call takes
// its old row; Sequence keeps the order of arrival. Beacon rows are fixed: a spot of a beacon's
// call is a row of its own. Log and library lookups are bound queries and in-memory searches
// that move nothing shared; without a contest no log lookup is made.
#pragma once
#include "core/spot_rows.h"
#include "net/spot_parser.h"
#include <QDateTime>
#include <QHash>
#include <functional>

class TCallLibrary;
class TCustomLog;

// Delete intervals of the spot kinds, seconds.
struct TSpotExpiry {
    int PacketSpots = 600;   // "Delete spots after (s)"
    int ClusterSpots = 600;  // [BandMap] DeleteSpotsFromBandMap
    int QSOSpots = 600;      // [BandMap] DeleteQSOsFromBandMap
    int ManualSpots = 600;   // [BandMap] DeleteManualSpotsFromBandMap
};

// Times of day compared across midnight: Later is not earlier than Earlier when it is the same
// or up to 12 h later (a time more than 12 h earlier counts as the next day's).
bool IsSameOrLaterTimeOfDay(const QTime &Later, const QTime &Earlier);
// Seconds from Time to Now as times of day, modulo 24 h; 0 for a time up to 5 minutes ahead.
int SpotAgeSeconds(const QTime &Time, const QTime &Now);

// The largest beacon list read: a list of every beacon of the region takes some tens of KB.
constexpr qint64 MaxBeaconListBytes = 1024 * 1024;

class TSpotStore {
public:
    TSpotStore(TBandMapTable &BandMap, TPacketSpotsTable &PacketSpots);

    TBandMapTable &BandMapTable;
    TPacketSpotsTable &PacketSpotsTable;
    bool *PacketSpotsMultsOnly = nullptr;
    // Spots each table holds besides the beacons after each added spot or update: beyond it
    // the spots that arrived first go, down to KeptSpots (so that a flood trims seldom).
    static constexpr qsizetype MaxSpots = 5000;
    static constexpr qsizetype KeptSpots = MaxSpots - MaxSpots / 10;

    // The open contest (null: none), the call library of its kind (null: none), the entry
    // line's band name and the clock (UTCNow() when empty).
    std::function<TCustomLog *()> Log;
    std::function<const TCallLibrary *()> Library;
    std::function<QString()> EntryBand;
    std::function<QDateTime()> Now;
    TSpotExpiry Expiry;
    // The tables changed: an open band map and packet spots list show them again. Called once
    // per change, or once at the end of an update.
    std::function<void()> OnChange;

    // Several changes in one: OnChange runs once at the last EndUpdate, after the KVP
    // multiplier marks were set again once for all of them.
    void BeginUpdate();
    void EndUpdate();

    // Adds one spot ("B" cluster, "Q" logged contact or CQ frequency, "M" manual). A spot of a
    // call already on the band replaces the old one unless it is earlier. Never throws: a
    // failing log lookup leaves the marks unset.
    void AddSpotToBandMap(const QString &Call, const QString &Time, const QString &SpotType, const QString &Spotter,
                          const QString &Remarks, qint64 Hz);
    // A cluster spot into the packet spots table (replacing an older one of its call and band).
    void CopyToPacketSpots(const TBandMapRow &Row);

    // Empties both tables.
    void Clear();

    // The beacons ("F") of a "frequency;band;call;anything" file after its header line; a line
    // that does not read is skipped. The count loaded; -1 when the file cannot be read. A file
    // that is there but cannot be read, or is larger than MaxBeaconListBytes, is told as a notice
    // (naming its size); a missing one is not.
    int LoadBeacons(const QString &FileName);

    bool IsSpotExpired(const QString &SpotType, const QTime &Time) const;
    // Deletes the expired rows of both tables.
    void ExpireSpots();

    // The KVP multiplier marks of the band-map rows from the log: every row when the log may
    // have changed since the last time (or the table was changed elsewhere), else only the rows
    // placed since.
    void RemarkMultipliers();
    // Every spot of the call on the band becomes a duplicate (a note was written for it);
    // not in KVP, where duplicates count per mode.
    void MarkDuplicate(const QString &Call, const QString &Band);

    // Rows of the packet spots list that show with the band filter (a band name; "All bands"
    // or empty shows every row), in the order the spots arrived.
    QList<int> VisiblePacketRows(const QString &BandFilter) const;

private:
    // What tells whether the log changed: the log and its file, this connection's changes and
    // the file's version (changes by other connections). The file counts since a contest opened
    // in place of another may take its address and starts counting from the same values. No
    // Log when it cannot be read.
    struct TLogStamp {
        const void *Log = nullptr;
        QString File;
        qint64 OwnChanges = -1;
        qint64 DataVersion = -1;
        bool operator==(const TLogStamp &) const = default;
    };
    QDateTime CurrentTime() const;
    void Changed();
    // A table beyond MaxSpots spots down to KeptSpots, the newest kept; true when any went.
    bool TrimSpots();
    // Where each call's spot on a band (no beacon) stands in a table; made again when the table
    // is not of the size it was made for, or a row it names holds another spot.
    struct TRowIndex {
        QHash<QString, qsizetype> Rows;
        qsizetype Size = -1;  // the table size the index was made for
    };
    TRowIndex FBandMapIndex;
    TRowIndex FPacketIndex;
    qint64 FSequence = 0;
    // Multiplier marks: the log state they were read at, the answers per band, mode and
    // exchange at that state, and the rows placed since.
    bool FMarksValid = false;
    TLogStamp FMarkStamp;
    qsizetype FMarkedSize = -1;
    QHash<QString, bool> FExchangeAnswers;
    QList<qsizetype> FUnmarkedRows;
    static TLogStamp ReadLogStamp(TCustomLog &Log);
    // The entry band's worked multipliers: once per update, and again only when the log or the
    // entry band changed.
    QStringList EntryBandMultipliers(TCustomLog &Log);
    int FUpdates = 0;
    bool FChanged = false;
    bool FRemarkPending = false;
    TLogStamp FMultipliersStamp;
    int FMultipliersBand = -1;
    bool FMultipliersRead = false;
    QStringList FMultipliers;
};

// Cluster text into the store: every whole spot or listing line of the buffered text becomes a
// cluster spot ("B"); the tables change once for the whole text. The spots added.
int ParseSpotLines(TSpotLineBuffer &Buffer, TSpotStore &Store, const QString &Text);
