/*
 * Holds two spot tables, the band map and the packet spots, fed by cluster lines, beacon files and
 * other sources. Each row gets a rising Sequence as its arrival order; calls and bands are found
 * through hash indexes that are checked against the table and rebuilt when stale. Adding a spot
 * looks the call up in the log or call library to build its display text, duplicate mark and, in
 * KVP, its multiplier mark. BeginUpdate/EndUpdate batch a run of additions, so remarking, trimming
 * and the OnChange callback run once when the outermost update ends. Cluster spots (type "B") are
 * copied into the packet table. Old spots are expired by type, and each table is trimmed to a
 * bound.
 */
#include "net/spot_store.h"
#include "core/bands.h"
#include "core/call_library.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/custom_log.h"
#include "core/frequency.h"
#include "core/locator.h"
#include "core/qso_record.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/text_file.h"
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

constexpr int Day = 24 * 60 * 60;

QString RowKey(const QString &Call, const QString &Band)
{
    // The newline keeps keys apart that plain joining would merge: "AB"+"C" and "A"+"BC" give
    // different keys.
    return Call + QLatin1Char('\n') + Band;
}

bool IsBeacon(const TBandMapRow &Row)
{
    return Row.SpotType == QLatin1String("F");
}

// The rows a call's spot on a band may take: a beacon row is fixed.
bool IsIndexed(const TBandMapRow &Row)
{
    // Beacon rows stay out of the index, so a cluster spot of a beacon's call adds its own row
    // instead of replacing the beacon; KeepNewest neither counts nor removes them.
    return !IsBeacon(Row);
}

bool IsIndexed(const TPacketSpotRow &)
{
    return true;
}

template <class TIndex, class TRows>
void MakeIndex(TIndex &Index, const TRows &Rows)
{
    Index.Rows.clear();
    Index.Rows.reserve(Rows.size());
    for (qsizetype i = 0; i < Rows.size(); ++i)
        if (IsIndexed(Rows[i]))
            Index.Rows.insert(RowKey(Rows[i].Call, Rows[i].Band), i);
    Index.Size = Rows.size();
}

// The row of Call's spot on Band; -1 for none.
template <class TIndex, class TRows>
qsizetype FindRow(TIndex &Index, const TRows &Rows, const QString &Call, const QString &Band)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The first attempt trusts the index when its size matches the table; a hit that no longer
        // matches its row (rows moved while the size stayed) forces a rebuild and a second lookup.
        if (attempt > 0 || Index.Size != Rows.size())
            MakeIndex(Index, Rows);
        const auto found = Index.Rows.constFind(RowKey(Call, Band));
        if (found == Index.Rows.constEnd())
            return -1;
        const qsizetype i = *found;
        if (i < Rows.size() && Rows[i].Call == Call && Rows[i].Band == Band && IsIndexed(Rows[i]))
            return i;
    }
    return -1;
}

// Rows with a new last row.
template <class TIndex, class TRows>
void IndexLastRow(TIndex &Index, const TRows &Rows)
{
    // Precondition: the table is not empty and the index was current before the row was appended.
    Index.Rows.insert(RowKey(Rows.last().Call, Rows.last().Band), Rows.size() - 1);
    Index.Size = Rows.size();
}

// When more than Max rows are no beacon, removes the rows that arrived first until Kept are
// left; true when any went.
template <class TRows>
bool KeepNewest(TRows &Rows, qsizetype Max, qsizetype Kept)
{
    // Quick exit: the non-beacon count can never be above the total.
    if (Rows.size() <= Max)
        return false;
    QList<qint64> arrivals;
    arrivals.reserve(Rows.size());
    for (const auto &row : Rows)
        if (IsIndexed(row))
            arrivals << row.Sequence;
    if (arrivals.size() <= Max)
        return false;
    // Example: non-beacon Sequences 1 to 5, Max 4, Kept 3: first points at position 2, nth_element
    // puts the third smallest (3) there, and the rows with 1 and 2 go. Sequences in one table are
    // distinct, so exactly Kept rows remain.
    const auto first = arrivals.begin() + (arrivals.size() - Kept);
    std::nth_element(arrivals.begin(), first, arrivals.end());
    const qint64 oldestKept = *first;
    Rows.removeIf([oldestKept](const auto &Row) { return IsIndexed(Row) && Row.Sequence < oldestKept; });
    return true;
}

int SecondsOfDay(const QTime &Time)
{
    // An invalid time counts as midnight.
    return Time.isValid() ? Time.msecsSinceStartOfDay() / 1000 : 0;
}

// "CALL 123°", or the call alone without a bearing.
QString CallWithBearing(const QString &Call, const QString &OwnWWL, const QString &WWL)
{
    const int bearing = Azimuth(OwnWWL, WWL);
    // An out-of-range result from Azimuth (an unreadable locator, for instance) leaves the call
    // alone; otherwise it reads like "OK1ABC 123°".
    if (bearing < 0 || bearing > 359)
        return Call;
    return Call + QLatin1Char(' ') + QString::number(bearing) + QChar(0x00B0);
}

// What the log holds of a call on a band.
struct TLogHit {
    bool Found = false;
    bool FoundInSection = false;
    QString ReceivedWWL;
    QString ReceivedExchange;
};

TLogHit LookUpLog(TCustomLog &Log, const QString &Call, const QString &Band, const QString &Section)
{
    TLogHit hit;
    TQuery query(*Log.Database(),
                 QStringLiteral("SELECT Received_WWL, Received_Exchange, Mode FROM %1 WHERE Call=:Call AND +Band=:Band"
                                " ORDER BY Sent_QSO_number")
                     .arg(ContestTableName));
    query.BindText(QStringLiteral("Call"), Call);
    query.BindText(QStringLiteral("Band"), Band);
    while (query.Next()) {
        const bool inSection = query.Text(QStringLiteral("Mode")) == Section;
        // The exchange of the earliest QSO is taken, and replaced once by the earliest QSO whose
        // Mode equals Section; later rows only set the flags.
        if (!hit.Found || (inSection && !hit.FoundInSection)) {
            hit.ReceivedWWL = query.Text(QStringLiteral("Received_WWL"));
            hit.ReceivedExchange = query.Text(QStringLiteral("Received_Exchange"));
        }
        hit.Found = true;
        hit.FoundInSection = hit.FoundInSection || inSection;
    }
    return hit;
}

}

bool IsSameOrLaterTimeOfDay(const QTime &Later, const QTime &Earlier)
{
    // back is how far Later lies before Earlier around the clock. Equal times count; more than
    // twelve hours back means Later is after Earlier across midnight: Earlier 23:50, Later 00:10
    // gives back 85200, true; Earlier 10:00, Later 09:00 gives back 3600, false.
    const int back = ((SecondsOfDay(Earlier) - SecondsOfDay(Later)) % Day + Day) % Day;
    return back == 0 || back > Day / 2;
}

int SpotAgeSeconds(const QTime &Time, const QTime &Now)
{
    const int age = ((SecondsOfDay(Now) - SecondsOfDay(Time)) % Day + Day) % Day;
    // A spot time up to five minutes ahead of Now (clock skew) counts as age 0 instead of almost a
    // day: spot 12:03, now 12:00 gives 86220, which is above 86100, so 0.
    return age > Day - 5 * 60 ? 0 : age;
}

TSpotStore::TSpotStore(TBandMapTable &BandMap, TPacketSpotsTable &PacketSpots)
    : BandMapTable(BandMap), PacketSpotsTable(PacketSpots)
{
}

QDateTime TSpotStore::CurrentTime() const
{
    // Now can be set to fix the clock; otherwise the UTC clock is read.
    return Now ? Now() : UTCNow();
}

void TSpotStore::BeginUpdate()
{
    ++FUpdates;
}

void TSpotStore::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing; only the outermost one goes on.
    if (FUpdates == 0 || --FUpdates > 0)
        return;
    // The next update reads the multipliers afresh.
    FMultipliersRead = false;
    if (FRemarkPending) {
        FRemarkPending = false;
        RemarkMultipliers();
    }
    if (TrimSpots())
        FChanged = true;
    if (FChanged) {
        FChanged = false;
        if (OnChange)
            OnChange();
    }
}

TSpotStore::TLogStamp TSpotStore::ReadLogStamp(TCustomLog &Log)
{
    TLogStamp stamp;
    try {
        const TTableStamp table = ReadTableStamp(*Log.Database());
        stamp.Log = &Log;
        stamp.File = Log.Database()->Path();
        stamp.OwnChanges = table.TotalChanges;
        stamp.DataVersion = table.DataVersion;
    } catch (...) {
        // On any failure the stamp has a null Log, which callers never take as an unchanged log.
        stamp = TLogStamp();
    }
    return stamp;
}

QStringList TSpotStore::EntryBandMultipliers(TCustomLog &Log)
{
    // Within one update the multipliers are read once and reused, even if the entry band changes
    // meanwhile.
    if (FUpdates > 0 && FMultipliersRead)
        return FMultipliers;
    FMultipliersRead = FUpdates > 0;
    const int band = BandIndexOf(EntryBand ? EntryBand() : QString());
    const TLogStamp stamp = ReadLogStamp(Log);
    // Outside an update the list is reread only when the log's stamp or the entry band differ from
    // those of the last read.
    if (stamp.Log && stamp == FMultipliersStamp && band == FMultipliersBand)
        return FMultipliers;
    FMultipliers.clear();
    FMultipliersStamp = stamp;
    FMultipliersBand = band;
    if (TBandData *data = Log.BandData(band)) {
        try {
            FMultipliers = data->Multipliers();
        } catch (...) {
            FMultipliers.clear();
            // A cleared stamp makes the next call read again instead of keeping the empty list.
            FMultipliersStamp = TLogStamp();
        }
    }
    return FMultipliers;
}

void TSpotStore::Changed()
{
    // Inside an update the change is only noted; EndUpdate sends one OnChange for all of it.
    if (FUpdates > 0) {
        FChanged = true;
        return;
    }
    if (OnChange)
        OnChange();
}

void TSpotStore::AddSpotToBandMap(const QString &Call, const QString &Time, const QString &SpotType,
                                  const QString &Spotter, const QString &Remarks, qint64 Hz)
{
    QString band, section;
    FrequencyToBandSection(Hz, band, section);
    const QTime time = QTime::fromString(Time, QStringLiteral("HH:mm"));
    // An empty call or a time not in "HH:mm" is dropped, with no row and no change notice.
    if (Call.isEmpty() || !time.isValid())
        return;

    // Stored calls are cut to 14 characters, so the lookup uses the cut call too.
    const qsizetype old = FindRow(FBandMapIndex, BandMapTable, Call.left(14), band);
    // A spot older than the row it would replace is ignored; an equal time replaces it.
    if (old >= 0 && !IsSameOrLaterTimeOfDay(time, BandMapTable[old].Time))
        return;

    TCustomLog *log = Log ? Log() : nullptr;
    // A log without a database counts as no log, so kvp and locators stay false and no lookups
    // run.
    if (log && !log->Database())
        log = nullptr;
    const TContestKind kind = log ? log->ContestKind : ckReg1Test;
    const bool kvp = log && kind == ckKVP;
    const bool locators = log && (kind == ckReg1Test || kind == ckZRSMaraton);

    TBandMapRow row;
    row.Call = Call.left(14);
    row.Time = time;
    row.Freq = Hz;
    row.Band = band;
    row.Remarks = Remarks.left(6);
    row.DeCall = Spotter.left(14);
    row.SpotType = SpotType;
    QString exchange;
    // In KVP the remarks, without blanks, are taken as the exchange before the log or library can
    // fill one in.
    if (kvp)
        exchange = QString(Remarks).remove(QLatin1Char(' '));

    TLogHit hit;
    if (log) {
        try {
            hit = LookUpLog(*log, Call, band, section);
        } catch (...) {
            // Another station holds the table: the spot goes in without its marks.
            hit = TLogHit();
        }
    }
    if (hit.Found) {
        if (locators) {
            if (exchange.isEmpty())
                exchange = hit.ReceivedWWL;
            row.Display = CallWithBearing(Call, log->OwnWWL, exchange);
            row.Duplicate_QSO = true;
        } else if (kvp) {
            // In KVP only a QSO in this section marks a duplicate; one in the other section leaves
            // the spot open.
            row.Duplicate_QSO = hit.FoundInSection;
            if (exchange.isEmpty())
                exchange = hit.ReceivedExchange;
            row.Display = Call + QLatin1Char(' ') + exchange;
        } else {
            row.Display = Call;
            row.Duplicate_QSO = true;
        }
    } else {
        const TCallLibrary *library = log && Library ? Library() : nullptr;
        const int index = library ? library->IndexOf(Call) : -1;
        if (index >= 0 && locators) {
            exchange = library->Row(index).WWL;
            row.Display = CallWithBearing(Call, log->OwnWWL, exchange);
        } else if (index >= 0 && kvp) {
            exchange = library->Row(index).Info;
            row.Display = Call + QLatin1Char(' ') + exchange;
        } else if (index >= 0) {
            row.Display = Call;
        } else {
            row.Display = exchange.isEmpty() ? Call : Call + QLatin1Char(' ') + exchange;
        }
    }
    row.Display = row.Display.left(25);
    row.Received_exchange = exchange.left(6);
    if (kvp) {
        // The key is the exchange and the section joined by "-"; a key missing from the entry
        // band's multipliers marks the row "M".
        if (!EntryBandMultipliers(*log).contains(row.Received_exchange + QLatin1Char('-') + section))
            row.Multiplier = QStringLiteral("M");
    }
    row.Sequence = ++FSequence;
    if (old >= 0) {
        BandMapTable[old] = row;
        if (kvp)
            FUnmarkedRows << old;
    } else {
        if (kvp)
            FUnmarkedRows << BandMapTable.size();
        // When every row was marked before, the count grows with the table, so the new row (listed
        // as unmarked) does not force a walk of the whole table.
        if (FMarkedSize == BandMapTable.size())
            ++FMarkedSize;
        BandMapTable.append(row);
        IndexLastRow(FBandMapIndex, BandMapTable);
    }
    // Only cluster spots ("B") go to the packet spots table.
    if (SpotType == QLatin1String("B"))
        CopyToPacketSpots(row);
    if (kvp) {
        if (FUpdates > 0)
            FRemarkPending = true;
        else
            RemarkMultipliers();
    }
    // In a long update the tables may hold up to twice the bound until the update ends.
    if (FUpdates == 0 || BandMapTable.size() > 2 * MaxSpots || PacketSpotsTable.size() > 2 * MaxSpots)
        (void)TrimSpots();
    Changed();
}

bool TSpotStore::TrimSpots()
{
    const qsizetype before = BandMapTable.size();
    const bool bandMap = KeepNewest(BandMapTable, MaxSpots, KeptSpots);
    const bool packet = KeepNewest(PacketSpotsTable, MaxSpots, KeptSpots);
    if (bandMap) {
        MakeIndex(FBandMapIndex, BandMapTable);
        // Taking rows out changes no mark of the rows left; rows still to be marked moved.
        if (FUnmarkedRows.isEmpty() && FMarkedSize == before)
            FMarkedSize = BandMapTable.size();
        else
            FMarksValid = false;
    }
    if (packet)
        MakeIndex(FPacketIndex, PacketSpotsTable);
    return bandMap || packet;
}

void TSpotStore::CopyToPacketSpots(const TBandMapRow &Row)
{
    const qsizetype old = FindRow(FPacketIndex, PacketSpotsTable, Row.Call, Row.Band);
    if (old >= 0 && !IsSameOrLaterTimeOfDay(Row.Time, PacketSpotsTable[old].Time))
        return;
    // The copy keeps the band map row's Sequence, so both tables order it alike; a row with
    // Sequence 0 gets a new one.
    const TPacketSpotRow copy{Row.Call,    Row.Time,          Row.Freq,
                              Row.Band,    Row.Remarks,       Row.Duplicate_QSO,
                              Row.Received_exchange,          Row.Multiplier,
                              Row.DeCall,  Row.Sequence ? Row.Sequence : ++FSequence};
    if (old >= 0) {
        PacketSpotsTable[old] = copy;
    } else {
        PacketSpotsTable.append(copy);
        IndexLastRow(FPacketIndex, PacketSpotsTable);
    }
}

void TSpotStore::Clear()
{
    // The index rebuilds on the empty tables leave Size at 0; FSequence keeps counting.
    FMarksValid = false;
    FUnmarkedRows.clear();
    BandMapTable.clear();
    PacketSpotsTable.clear();
    MakeIndex(FBandMapIndex, BandMapTable);
    MakeIndex(FPacketIndex, PacketSpotsTable);
}

void TSpotStore::RemarkMultipliers()
{
    TCustomLog *log = Log ? Log() : nullptr;
    if (!log || !log->Database() || log->ContestKind != ckKVP)
        return;
    // Equal stamps mean an unchanged log: the marks of the rows already walked still hold, and
    // so do the answers already read.
    const TLogStamp stamp = ReadLogStamp(*log);
    // The whole table is walked when the marks are invalid, the stamp could not be read, the log
    // changed, or rows came or went since the last walk; otherwise only the rows listed in
    // FUnmarkedRows are walked.
    const bool whole = !FMarksValid || stamp.Log == nullptr || !(stamp == FMarkStamp) ||
                       FMarkedSize != BandMapTable.size();
    if (whole)
        FExchangeAnswers.clear();
    bool failed = false;
    const auto mark = [&](TBandMapRow &Row) {
        TQSORecord record;
        record.Band = Row.Band;
        // Above 3599999 Hz counts as SSB, so 3600000 is SSB and 3550000 is CW.
        record.Mode = Row.Freq > 3599999 ? QStringLiteral("SSB") : QStringLiteral("CW");
        record.Received_Exchange = Row.Received_exchange;
        // Answers are cached per band, mode and exchange, so many spots with one exchange ask the
        // log once.
        const QString key = record.Band + QLatin1Char('\n') + record.Mode + QLatin1Char('\n') + record.Received_Exchange;
        bool isNew = false;
        if (auto known = FExchangeAnswers.constFind(key); known != FExchangeAnswers.constEnd()) {
            isNew = *known;
        } else {
            try {
                isNew = log->IsNewExchange(record);
            } catch (...) {
                // A failing row keeps its old mark, and the failure makes the next run walk the
                // whole table again.
                failed = true;
                return;
            }
            FExchangeAnswers.insert(key, isNew);
        }
        const QString text = isNew ? QStringLiteral("M") : QString();
        if (Row.Multiplier != text)
            Row.Multiplier = text;
    };
    if (whole) {
        for (TBandMapRow &row : BandMapTable)
            mark(row);
    } else {
        // Listed indexes past the end of the table are skipped.
        for (const qsizetype i : std::as_const(FUnmarkedRows))
            if (i < BandMapTable.size())
                mark(BandMapTable[i]);
    }
    FUnmarkedRows.clear();
    FMarkStamp = stamp;
    FMarksValid = stamp.Log != nullptr && !failed;
    FMarkedSize = BandMapTable.size();
}

void TSpotStore::MarkDuplicate(const QString &Call, const QString &Band)
{
    // In KVP a station worked in one mode is still open in the other: a note marks nothing.
    if (const TCustomLog *log = Log ? Log() : nullptr; log && log->ContestKind == ckKVP)
        return;
    bool changed = false;
    for (TBandMapRow &row : BandMapTable)
        if (row.Call == Call && row.Band == Band && !row.Duplicate_QSO) {
            row.Duplicate_QSO = true;
            changed = true;
        }
    for (TPacketSpotRow &row : PacketSpotsTable)
        if (row.Call == Call && row.Band == Band && !row.Duplicate_QSO) {
            row.Duplicate_QSO = true;
            changed = true;
        }
    if (changed)
        Changed();
}

int TSpotStore::LoadBeacons(const QString &FileName)
{
    // Read a line at a time under a cap: a row costs many times its line.
    TTextLineReader reader;
    if (!reader.Open(FileName, MaxBeaconListBytes)) {
        // A missing file is no error worth a notice; only a file that is there but cannot be read
        // is reported.
        if (QFileInfo::exists(FileName))
            ShowNotice(reader.ErrorText(), mtError);
        return -1;
    }
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]*)?$"));
    int count = 0;
    QString line;
    reader.ReadLine(line);  // the header
    while (reader.ReadLine(line)) {
        const QStringList fields = line.split(QLatin1Char(';'));
        // Lines with fewer than four fields are skipped; the frequency is in field 0, the band in
        // field 1 and the call in field 2.
        if (fields.size() < 4)
            continue;
        const QString frequency = fields[0].trimmed();
        bool ok = false;
        const double hz = frequency.toDouble(&ok);
        // Field 0 is plain Hz, a positive number below 1e12; anything else is skipped without a
        // notice.
        if (!number.match(frequency).hasMatch() || !ok || !std::isfinite(hz) || hz <= 0 || hz >= 1e12)
            continue;
        TBandMapRow row;
        row.Call = fields[2].left(14);
        row.Time = QTime(0, 0);
        row.Freq = RoundHalfEven(hz);
        row.Band = fields[1].left(7);
        row.Display = fields[2].left(25);
        row.SpotType = QStringLiteral("F");
        row.Sequence = ++FSequence;
        // The index is not touched here; FindRow rebuilds it on its next call because the table
        // size no longer matches.
        BandMapTable.append(row);
        ++count;
    }
    if (!reader.ErrorText().isEmpty())
        ShowNotice(reader.ErrorText(), mtError);  // the beacons read before it stay
    if (count) {
        // Rows were added beside the marked ones, so the next remark walks the whole table.
        FMarksValid = false;
        Changed();
    }
    return count;
}

bool TSpotStore::IsSpotExpired(const QString &SpotType, const QTime &Time) const
{
    int interval;
    if (SpotType == QLatin1String("F"))
        return false;
    // Type "P" uses the packet spots interval, "B" cluster, "Q" QSO and any other type the manual
    // interval; "F" beacons never expire.
    if (SpotType == QLatin1String("P"))
        interval = Expiry.PacketSpots;
    else if (SpotType == QLatin1String("B"))
        interval = Expiry.ClusterSpots;
    else if (SpotType == QLatin1String("Q"))
        interval = Expiry.QSOSpots;
    else
        interval = Expiry.ManualSpots;
    // The interval is in seconds: with 1800, a spot of 10:00 at 10:31 is 1860 seconds old and
    // expires.
    return interval < SpotAgeSeconds(Time, CurrentTime().time());
}

void TSpotStore::ExpireSpots()
{
    // Packet rows all use the packet spots interval, whatever type the band map row they were
    // copied from had.
    const qsizetype packet = PacketSpotsTable.removeIf(
        [this](const TPacketSpotRow &Row) { return IsSpotExpired(QStringLiteral("P"), Row.Time); });
    const qsizetype bandMap = BandMapTable.removeIf(
        [this](const TBandMapRow &Row) { return IsSpotExpired(Row.SpotType, Row.Time); });
    if (packet)
        MakeIndex(FPacketIndex, PacketSpotsTable);
    if (bandMap) {
        MakeIndex(FBandMapIndex, BandMapTable);
        // Removed rows shift the indexes kept for remarking, so the marks are invalid.
        FMarksValid = false;
    }
    if (packet || bandMap)
        Changed();
}

QList<int> TSpotStore::VisiblePacketRows(const QString &BandFilter) const
{
    QList<int> rows;
    const bool all = BandFilter.isEmpty() || BandFilter.compare(QLatin1String("All bands"), Qt::CaseInsensitive) == 0;
    const bool multsOnly = PacketSpotsMultsOnly && *PacketSpotsMultsOnly;
    for (int i = 0; i < PacketSpotsTable.size(); ++i) {
        const TPacketSpotRow &row = PacketSpotsTable[i];
        bool shown;
        if (multsOnly)
            shown = !row.Multiplier.isEmpty() && !row.Duplicate_QSO && (all || row.Band == BandFilter);
        else
            shown = all || (row.Band == BandFilter && !row.Duplicate_QSO);
        if (shown)
            rows << i;
    }
    // Row order is arrival order (Sequence), oldest first, not table order.
    std::stable_sort(rows.begin(), rows.end(), [this](int A, int B) {
        return PacketSpotsTable[A].Sequence < PacketSpotsTable[B].Sequence;
    });
    return rows;
}

int ParseSpotLines(TSpotLineBuffer &Buffer, TSpotStore &Store, const QString &Text)
{
    int count = 0;
    // One update around the whole piece: remarking, trimming and OnChange run once, however many
    // lines it holds.
    Store.BeginUpdate();
    for (const QString &line : Buffer.TakeLines(Text)) {
        TParsedSpot spot;
        const TSpotLineKind kind = ParseSpotLine(line, spot);
        if (kind != TSpotLineKind::Spot && kind != TSpotLineKind::Listing)
            continue;
        Store.AddSpotToBandMap(spot.Call, spot.Time, QStringLiteral("B"), spot.Spotter, spot.Remarks, spot.Hz);
        // Counts each line handed to the store, including those the store then ignores as older
        // than its row.
        ++count;
    }
    Store.EndUpdate();
    return count;
}
