#include "core/partial_search.h"
#include "core/call_index.h"
#include "core/call_library.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "core/locator.h"
#include "core/prefixes.h"
#include "platform/database.h"
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <numeric>
#include <optional>
#include <sqlite3.h>
#include <initializer_list>
#include <tuple>
#include <unordered_map>

namespace {

std::atomic<quint64> LastLogGeneration{0};

// More calls changed than this since the last list (a file imported by another station) and
// the list is searched in full rather than narrowed.
constexpr size_t MostChangedCallsNarrowed = 32;

// A list longer than this is searched in full rather than narrowed: narrowing reads every call
// of the list, a full search only the few the call index names for the longer pattern.
constexpr qsizetype MostCallsNarrowed = 1000;

const QString KindLog = QStringLiteral("LOG");
const QString KindLogOtherBand = QStringLiteral("LOGB");
const QString KindLibrary = QStringLiteral("LIB");

// BaseCall without copying: of the parts around the first "/" the longer one, the part before
// winning a tie, the part after reduced the same way.
QStringView BaseCallView(QStringView call)
{
    for (;;) {
        const qsizetype slash = call.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return call;
        if (slash >= call.size() - slash - 1)
            return call.left(slash);
        call = call.mid(slash + 1);
    }
}

// Where Needle first occurs in Text, or -1: a plain search, quicker than the general one for
// calls and pieces of a few characters.
qsizetype FindIn(QStringView Text, QStringView Needle)
{
    const qsizetype n = Needle.size();
    const qsizetype last = Text.size() - n;
    if (n == 0)
        return 0;
    const char16_t *t = Text.utf16();
    const char16_t *p = Needle.utf16();
    for (qsizetype i = 0; i <= last; ++i) {
        if (t[i] != p[0])
            continue;
        qsizetype k = 1;
        while (k < n && t[i + k] == p[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

// Suffix without copying: the text after the last digit when that digit is not the first
// character, else empty.
QStringView SuffixView(QStringView call)
{
    for (qsizetype i = call.size() - 1; i >= 0; --i)
        if (call[i] >= QLatin1Char('0') && call[i] <= QLatin1Char('9'))
            return i >= 1 ? call.mid(i + 1) : QStringView();
    return {};
}

// Whether ascending numbers, asked in ascending order, are in an ascending list: one walk of
// the list for all of them.
struct TFitCursor {
    size_t At = 0;
    bool Holds(const std::vector<int> &List, int Number)
    {
        while (At < List.size() && List[At] < Number)
            ++At;
        return At < List.size() && List[At] == Number;
    }
};

bool ResultLess(const TPartialResult &a, const TPartialResult &b)
{
    const int order = CompareCalls(a.Call, b.Call);
    return order < 0 || (order == 0 && a.Kind < b.Kind);
}

void SortUnique(std::vector<TPartialResult> &list)
{
    std::sort(list.begin(), list.end(), ResultLess);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Ends a statement's read of the table however the reader leaves, so no lock outlives it.
class TStatementUse {
public:
    explicit TStatementUse(TQuery &query) : Query(query) {}
    ~TStatementUse() { Query.Reset(); }
    TStatementUse(const TStatementUse &) = delete;
    TStatementUse &operator=(const TStatementUse &) = delete;

private:
    TQuery &Query;
};

QString ContestSql(const char *text)
{
    return QString::fromLatin1(text).arg(ContestTableName);
}

}

// ---------------------------------------------------------------- the log's calls

// The log's rows as far as the search needs them, every distinct call with the bands and modes
// it was logged on, and a substring index of the calls. It follows the table row by row: rows
// changed since the last look (by the table's change log, or rows appended by this connection)
// are read on their own; without a change log any other change reads it all again. While the
// table is locked by another station it answers the duplicate state itself.
struct TPartialSearchEngine::TLogCalls {
    // A band and mode the log holds.
    struct TUse {
        QString Band;
        QString Mode;
    };
    struct TCall {
        QString Call;
        QVarLengthArray<quint16, 2> Uses;  // indexes into Uses below, each held by a row
        QVarLengthArray<int, 2> Counts;    // rows per use
    };
    // A row as kept: its band and mode as an index into Uses, its date and time as one number
    // that sorts as they do (yyyyMMddHHmm; -1 for a text that is no date and time).
    struct TRow {
        QString Call, BaseCall, WWL, Exchange;
        qint64 When = 0;
        int Number = 0;
        int Received = 0;
        quint16 Use = 0;
        bool Valid = false;
    };
    struct TReadRow {
        TRow Row;
        QString Band, Mode;
    };

    std::vector<TCall> Calls;  // by id, the order of first appearance; a call never leaves
    // The ids in call order and each id's place in it, so that a search orders its matches by
    // number without reading their texts. Brought up to date by EnsureSorted.
    std::vector<int> Sorted;
    std::vector<int> Rank;
    // Calls that gained or lost a band and mode since the engine last took them: only these can
    // change a result list.
    std::vector<QString> UsesChanged;
    std::unordered_map<QString, int> Ids;
    std::vector<TUse> Uses;
    TCallIndex Index;
    std::unordered_map<qint64, TRow> Rows;
    std::unordered_map<QString, std::vector<qint64>> ByBase;  // row ids per base call
    bool Loaded = false;
    qint64 MaxRowId = 0;
    bool Tainted = false;    // read inside a transaction, which may still roll back
    quint64 Generation = 0;

    quint16 UseOf(const QString &band, const QString &mode)
    {
        for (size_t i = 0; i < Uses.size(); ++i)
            if (Uses[i].Band == band && Uses[i].Mode == mode)
                return quint16(i);
        Uses.push_back({band, mode});
        return quint16(Uses.size() - 1);
    }

    quint16 AddUse(const QString &call, const QString &band, const QString &mode)
    {
        const quint16 use = UseOf(band, mode);
        const auto [found, added] = Ids.try_emplace(call, int(Calls.size()));
        if (added) {
            Index.Add(call);
            Calls.push_back({call, {}, {}});
        }
        TCall &entry = Calls[size_t(found->second)];
        const qsizetype at = entry.Uses.indexOf(use);
        if (at >= 0) {
            ++entry.Counts[at];
        } else {
            entry.Uses.append(use);
            entry.Counts.append(1);
            UsesChanged.push_back(call);
        }
        return use;
    }

    void DropUse(const QString &call, quint16 use)
    {
        const auto found = Ids.find(call);
        if (found == Ids.end())
            return;
        TCall &entry = Calls[size_t(found->second)];
        const qsizetype at = entry.Uses.indexOf(use);
        if (at >= 0 && --entry.Counts[at] == 0) {
            entry.Uses.remove(at);
            entry.Counts.remove(at);
            UsesChanged.push_back(call);
        }
    }

    void Put(qint64 rowId, const TReadRow &read)
    {
        Remove(rowId);
        TRow row = read.Row;
        row.Use = AddUse(row.Call, read.Band, read.Mode);
        ByBase[row.BaseCall].push_back(rowId);
        Rows.emplace(rowId, std::move(row));
        MaxRowId = std::max(MaxRowId, rowId);
    }

    void Remove(qint64 rowId)
    {
        const auto found = Rows.find(rowId);
        if (found == Rows.end())
            return;
        const TRow &row = found->second;
        DropUse(row.Call, row.Use);
        const auto base = ByBase.find(row.BaseCall);
        if (base != ByBase.end()) {
            std::erase(base->second, rowId);
            if (base->second.empty())
                ByBase.erase(base);
        }
        Rows.erase(found);
    }

    // A row read with RowColumns.
    static std::pair<qint64, TReadRow> Read(const TQuery &query)
    {
        TReadRow read;
        TRow &row = read.Row;
        row.Call = query.Text(1);
        const QString base = query.Text(2);
        row.BaseCall = base == row.Call ? row.Call : base;  // shares the text when the same
        read.Band = query.Text(3);
        read.Mode = query.Text(4);
        row.When = WhenKey(query.Text(5), query.Text(6));
        row.Number = query.Int(7);
        row.Received = query.Int(8);
        row.WWL = query.Text(9);
        row.Exchange = query.Text(10);
        row.Valid = query.Int(11) != 0;
        return {query.Int64(0), std::move(read)};
    }

    // "yyyy-MM-dd" and "HH:mm" as yyyyMMddHHmm; -1 for anything else.
    static qint64 WhenKey(const QString &date, const QString &time)
    {
        auto digits = [](const QString &text, std::initializer_list<int> at, qint64 &value) {
            for (int i : at) {
                const QChar c = text.at(i);
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return false;
                value = value * 10 + (c.unicode() - '0');
            }
            return true;
        };
        qint64 value = 0;
        if (date.size() != 10 || time.size() != 5 || date.at(4) != QLatin1Char('-') || date.at(7) != QLatin1Char('-')
            || time.at(2) != QLatin1Char(':') || !digits(date, {0, 1, 2, 3, 5, 6, 8, 9}, value)
            || !digits(time, {0, 1, 3, 4}, value))
            return -1;
        return value;
    }

    // Places the calls added since the last time in Sorted and Rank: a few one by one, many
    // (the log read again) by sorting all.
    void EnsureSorted()
    {
        const size_t count = Calls.size();
        const size_t known = Sorted.size();
        if (known == count)
            return;
        auto less = [this](int a, int b) { return CompareCalls(Calls[size_t(a)].Call, Calls[size_t(b)].Call) < 0; };
        size_t from = 0;
        if (known == 0 || count - known > 64) {
            Sorted.resize(count);
            std::iota(Sorted.begin(), Sorted.end(), 0);
            std::sort(Sorted.begin(), Sorted.end(), less);
        } else {
            from = count;
            for (int id = int(known); id < int(count); ++id) {
                const auto at = std::upper_bound(Sorted.begin(), Sorted.end(), id, less);
                from = std::min(from, size_t(at - Sorted.begin()));
                Sorted.insert(at, id);
            }
        }
        Rank.resize(count);
        for (size_t place = from; place < count; ++place)
            Rank[size_t(Sorted[place])] = int(place);
    }

    // The rows of a base call in the order of the table's call index: call, date, time, number.
    std::vector<const TRow *> RowsOfBase(const QString &baseCall) const
    {
        std::vector<const TRow *> rows;
        const auto found = ByBase.find(baseCall);
        if (found == ByBase.end())
            return rows;
        for (qint64 id : found->second)
            rows.push_back(&Rows.at(id));
        std::sort(rows.begin(), rows.end(), [](const TRow *a, const TRow *b) {
            return std::tie(a->Call, a->When, a->Number) < std::tie(b->Call, b->When, b->Number);
        });
        return rows;
    }
};

namespace {

// The columns of a row the search keeps, in this order.
const char RowColumns[] = "rowid, Call, BaseCall, Band, Mode, Date, Time, Sent_QSO_number, Received_QSO_number,"
                          " Received_WWL, Received_Exchange, QSO_points>0";

}

struct TPartialSearchEngine::TStatements {
    explicit TStatements(TDatabase &database)
        : Changes(database),
          AllRows(database, ContestSql("SELECT %2 FROM %1 ORDER BY rowid").arg(QLatin1String(RowColumns))),
          NewRows(database, ContestSql("SELECT %2 FROM %1 WHERE rowid>:RowId ORDER BY rowid").arg(QLatin1String(RowColumns))),
          RowById(database, ContestSql("SELECT %2 FROM %1 WHERE rowid=:RowId").arg(QLatin1String(RowColumns))),
          Dupes(database, ContestSql("SELECT Call, Band, Mode, Sent_QSO_number, Received_QSO_number, Received_WWL,"
                                     " Received_Exchange FROM %1 WHERE BaseCall=:BaseCall AND QSO_points>0"
                                     " ORDER BY Call, Date, Time, Sent_QSO_number")),
          ByCall(database, ContestSql("SELECT Received_WWL, Band FROM %1 WHERE Call=:Call"
                                      " ORDER BY Call, Date, Time, Sent_QSO_number")),
          ByWWL(database, ContestSql("SELECT Call, Band, Mode FROM %1 WHERE Received_WWL=:WWL ORDER BY Call"))
    {
    }

    TChangeLogReader Changes;
    TQuery AllRows;
    TQuery NewRows;
    TQuery RowById;
    TQuery Dupes;
    TQuery ByCall;
    TQuery ByWWL;
};

// ---------------------------------------------------------------- TPartialSearchEngine

TPartialSearchEngine::TPartialSearchEngine() : FLog(std::make_unique<TLogCalls>()) {}

TPartialSearchEngine::~TPartialSearchEngine() = default;

void TPartialSearchEngine::SetLogDatabase(TDatabase *Database)
{
    FStatements.reset();
    FLog = std::make_unique<TLogCalls>();
    FDatabase = nullptr;
    ForgetLastList();
    if (!Database)
        return;
    try {
        FStatements = std::make_unique<TStatements>(*Database);
        FDatabase = Database;
        RefreshLog();
    } catch (...) {
        FStatements.reset();
        FLog = std::make_unique<TLogCalls>();
        FDatabase = nullptr;
        throw;
    }
}

void TPartialSearchEngine::RefreshLog()
{
    TLogCalls &log = *FLog;
    TChangeLogReader &follower = FStatements->Changes;
    if (!log.Loaded)
        follower.Forget();
    // The change log's reader tells what every station wrote since the last look, or that the
    // snapshot must be read again.
    const TTableChanges changes = follower.Look();
    if (changes.Unchanged)
        return;
    const bool inTransaction = changes.Position.Tainted;

    using TRead = std::vector<std::pair<qint64, std::optional<TLogCalls::TReadRow>>>;
    auto apply = [&](const TRead &rows) {
        for (const auto &[rowId, row] : rows) {
            if (row)
                log.Put(rowId, *row);
            else
                log.Remove(rowId);
        }
        follower.Take(changes);
        log.Tainted = log.Tainted || inTransaction;
        if (!rows.empty())
            log.Generation = ++LastLogGeneration;
        for (QString &call : log.UsesChanged)
            FChangedCalls.insert(std::move(call));
        log.UsesChanged.clear();
    };

    if (!changes.All) {
        // Read first, applied afterwards, so a failure keeps the snapshot as it was.
        TRead rows;
        TQuery &query = FStatements->RowById;
        for (qint64 id : changes.Rows) {
            query.BindInt64(QStringLiteral("RowId"), id);
            TStatementUse use(query);
            if (query.Next())
                rows.emplace_back(id, TLogCalls::Read(query).second);
            else
                rows.emplace_back(id, std::nullopt);
        }
        apply(rows);
        return;
    }

    // A snapshot read inside a transaction that has ended may hold rows rolled back since.
    const bool rolledBack = log.Tainted && !inTransaction;
    if (log.Loaded && !rolledBack && !follower.HasLog()
        && changes.Position.Stamp.DataVersion == changes.Before.DataVersion) {
        // A file without a change log that only this connection wrote. When every change was a
        // row appended to the table, those rows are all that is new; anything else (an edit, a
        // deletion) reads the log again.
        TRead rows;
        {
            TQuery &query = FStatements->NewRows;
            query.BindInt64(QStringLiteral("RowId"), log.MaxRowId);
            TStatementUse use(query);
            while (query.Next()) {
                auto [id, row] = TLogCalls::Read(query);
                rows.emplace_back(id, std::move(row));
            }
        }
        if (qint64(rows.size()) == changes.Position.Stamp.TotalChanges - changes.Before.TotalChanges) {
            apply(rows);
            return;
        }
    }

    // Read into a new snapshot, so that a failure keeps the old one.
    auto fresh = std::make_unique<TLogCalls>();
    // About as many rows as the snapshot before.
    fresh->Rows.reserve(log.Rows.size() + 64);
    fresh->Ids.reserve(log.Ids.size() + 64);
    fresh->ByBase.reserve(log.ByBase.size() + 64);
    {
        TQuery &query = FStatements->AllRows;
        TStatementUse use(query);
        while (query.Next()) {
            auto [id, row] = TLogCalls::Read(query);
            fresh->Put(id, std::move(row));
        }
    }
    FLog = std::move(fresh);
    ++FFullReads;
    TLogCalls &reread = *FLog;
    follower.Take(changes);
    reread.Loaded = true;
    reread.Tainted = inTransaction;
    reread.Generation = ++LastLogGeneration;
    reread.EnsureSorted();
    // Which calls changed is not known: the next list is searched in full.
    reread.UsesChanged.clear();
    FChangedCalls.clear();
    FChangedCallsKnown = false;
}

void TPartialSearchEngine::FollowLog()
{
    if (!FDatabase)
        return;
    TBusyTimeout wait(FDatabase, TDatabase::TypingBusyTimeoutMs);
    try {
        RefreshLog();
    } catch (const EDatabaseError &) {
    }
}

void TPartialSearchEngine::ForgetLastList()
{
    FLastPattern.clear();
    FLastBand.clear();
    FLastRadioMode.clear();
    FLastLibrary = nullptr;
}

bool TPartialSearchEngine::MatchesPieces(QStringView Text) const
{
    for (qsizetype i = 1; i < FPieces.size(); ++i) {
        const qsizetype position = FindIn(Text, FPieces.at(i));
        if (position < 0)
            return false;
        Text = Text.mid(position + 1);
    }
    return true;
}

bool TPartialSearchEngine::IsBaseCall(QStringView Call) const
{
    return BaseCallView(Call) == FPieces.first();
}

bool TPartialSearchEngine::SuffixHolds(QStringView Call) const
{
    // An empty suffix is found nowhere.
    return !FPatternSuffix.isEmpty() && FindIn(SuffixView(Call), FPatternSuffix) >= 0;
}

int TPartialSearchEngine::KindCode(const QString &Band, const QString &Mode) const
{
    return Band != FSearchBand || (!FSearchRadioMode.isEmpty() && FSearchRadioMode != Mode) ? pkInLogOtherBand
                                                                                             : pkInLog;
}

std::pair<bool, bool> TPartialSearchEngine::KindsOf(int CallId) const
{
    bool here = false, elsewhere = false;
    for (quint16 use : FLog->Calls[size_t(CallId)].Uses)
        (KindCode(FLog->Uses[use].Band, FLog->Uses[use].Mode) == pkInLog ? here : elsewhere) = true;
    return {here, elsewhere};
}

void TPartialSearchEngine::ResetResults()
{
    FMatchedCall.clear();
    FIsDupe = false;
    FDupeSentQSONumber = 0;
    FDupeReceivedQSONumber = 0;
    FInLogBandMask = 0;
    FLibraryQRVMask = 0;
    FLocators.clear();
    FExchange.clear();
}

void TPartialSearchEngine::AddLocator(const QString &WWL, const QString &Kind)
{
    for (const QString &line : std::as_const(FLocators))
        if (line.size() > WWL.size() && line.startsWith(WWL) && line.at(WWL.size()) == QLatin1Char('='))
            return;
    FLocators.append(WWL + QLatin1Char('=') + Kind);
}

QString TPartialSearchEngine::BearingLocator(const QString &OwnWWL) const
{
    for (const QString &line : FLocators) {
        const QString wwl = line.section(QLatin1Char('='), 0, 0);
        if (Azimuth(OwnWWL, wwl) <= 359)
            return wwl;
    }
    return {};
}

QStringList TPartialSearchEngine::ResultLines() const
{
    QStringList lines;
    lines.reserve(FResults.size());
    for (const TPartialResult &result : FResults)
        lines.append(result.Call + QLatin1Char('=') + QString::number(result.Kind));
    return lines;
}

void TPartialSearchEngine::Search(const QString &Call, const QString &Band, int SentQSONumber, const QString &Mode)
{
    FSearchKind = 1;
    FPatternSuffix.clear();
    ResetResults();
    FPattern = Call;
    // A short call leaves the list as it was: it is not completed for a pattern no longer typed.
    FListIncomplete = false;
    if (Call.size() < 2)
        return;

    FPieces = QStringList{BaseCall(Call)};
    FPatternSuffix = Suffix(FPieces.first());
    if (FPatternSuffix.size() < 2)
        FPatternSuffix.clear();
    FSearchBand = Band;
    FSearchRadioMode = Mode;
    FOwnNumber = SentQSONumber;
    FPieces.append(Call.split(QLatin1Char('?'), Qt::SkipEmptyParts));

    FFromSnapshot = false;
    FPassLimit = FFirstPassLimit;
    FromTableOrSnapshot([this] {
        ResetResults();
        if (FDatabase)
            DuplicateWalk();
        KeepWalkResults();
        CallList();
    });
}

void TPartialSearchEngine::FromTableOrSnapshot(const std::function<void()> &Build)
{
    // Reads while typing wait for another station's lock only a few milliseconds.
    TBusyTimeout wait(FDatabase, TDatabase::TypingBusyTimeoutMs);
    try {
        Build();
    } catch (const EDatabaseError &error) {
        // No message while typing: the next search is full.
        ForgetLastList();
        if (!error.IsBusy() || !FDatabase || !FLog->Loaded || FFromSnapshot)
            return;  // the list stays as far as it got
        // Another station holds the table: the snapshot of the log answers, and the next
        // search asks the table again.
        FFromSnapshot = true;
        Build();
    }
}

void TPartialSearchEngine::KeepWalkResults()
{
    FWalkMatchedCall = FMatchedCall;
    FWalkExchange = FExchange;
    FWalkLocators = FLocators;
}

void TPartialSearchEngine::CompleteList()
{
    if (!FListIncomplete)
        return;
    FListIncomplete = false;
    FPassLimit = 0;
    // The list is built again from what the duplicate walk left, as the full search would.
    FromTableOrSnapshot([this] {
        FMatchedCall = FWalkMatchedCall;
        FExchange = FWalkExchange;
        FLocators = FWalkLocators;
        FInLogBandMask = 0;
        FLibraryQRVMask = 0;
        CallList();
    });
}

bool TPartialSearchEngine::FirstPassFull()
{
    if (FPassLimit <= 0 || FResults.size() < FPassLimit)
        return false;
    FListIncomplete = true;
    return true;
}

void TPartialSearchEngine::DuplicateWalk()
{
    // Every valid contact with the base call, in call order, wherever it is filed; later rows
    // overwrite what earlier ones set.
    struct TDupeRow {
        QString Call, Band, Mode, WWL, Exchange;
        int Number = 0;
        int Received = 0;
    };
    std::vector<TDupeRow> rows;
    if (FFromSnapshot) {
        for (const TLogCalls::TRow *row : FLog->RowsOfBase(FPieces.first())) {
            if (!row->Valid)
                continue;
            const TLogCalls::TUse &use = FLog->Uses[row->Use];
            rows.push_back({row->Call, use.Band, use.Mode, row->WWL, row->Exchange, row->Number, row->Received});
        }
    } else {
        TQuery &query = FStatements->Dupes;
        query.BindText(QStringLiteral("BaseCall"), FPieces.first());
        TStatementUse use(query);
        while (query.Next())
            rows.push_back({query.Text(0), query.Text(1), query.Text(2), query.Text(5), query.Text(6), query.Int(3),
                            query.Int(4)});
    }
    for (const TDupeRow &row : rows) {
        if (row.Band != FSearchBand || (!FSearchRadioMode.isEmpty() && row.Mode != FSearchRadioMode)) {
            AddLocator(row.WWL, KindLogOtherBand);
            FMatchedCall = row.Call;
            FExchange = row.Exchange;
        } else if (row.Number != FOwnNumber) {
            FIsDupe = true;
            FMatchedCall = row.Call;
            FDupeSentQSONumber = row.Number;
            FDupeReceivedQSONumber = row.Received;
            AddLocator(row.WWL, KindLog);
            FExchange = row.Exchange;
        }
    }
}

std::vector<std::pair<QString, QString>> TPartialSearchEngine::ContactsOf(const QString &Call, bool FirstOnly)
{
    std::vector<std::pair<QString, QString>> contacts;
    if (FFromSnapshot) {
        for (const TLogCalls::TRow *row : FLog->RowsOfBase(BaseCall(Call))) {
            if (row->Call != Call)
                continue;
            contacts.emplace_back(row->WWL, FLog->Uses[row->Use].Band);
            if (FirstOnly)
                break;
        }
        return contacts;
    }
    TQuery &query = FStatements->ByCall;
    query.BindText(QStringLiteral("Call"), Call);
    TStatementUse use(query);
    while (query.Next()) {
        contacts.emplace_back(query.Text(0), query.Text(1));
        if (FirstOnly)
            break;
    }
    return contacts;
}

void TPartialSearchEngine::CallList()
{
    FListIncomplete = false;
    if (!FDatabase || !FLibrary) {
        if (!FResults.isEmpty()) {
            FResults.clear();
            ++FResultsVersion;
        }
        return;
    }
    if (!FFromSnapshot)
        RefreshLog();

    // Narrow the last list when the pattern grew (by characters typed one by one, or several of
    // a burst searched once) or stayed, and nothing else changed: band, mode, the library, and
    // the log but for calls named by its change log, which are placed in the narrowed list on
    // their own. A suffix that reaches 2 characters brings in suffix matches, and a base call
    // moved by a "/" (DL/S53 -> DL/S53C) holds calls the old list cannot: a full search; so
    // does a long list, which the call index searches quicker.
    const bool logFollowed = FLastLogGeneration == FLog->Generation
                             || (FChangedCallsKnown && FChangedCalls.size() <= MostChangedCallsNarrowed);
    const bool refine = FLastLibrary == FLibrary && FLastBand == FSearchBand && FLastRadioMode == FSearchRadioMode
                        && NarrowsFrom(FLastPattern, FPattern) && logFollowed
                        && FLastLibraryGeneration == FLibrary->Generation() && FResults.size() <= MostCallsNarrowed;
    if (!refine) {
        if (FRetired.isEmpty())
            FRetired.swap(FResults);
        FResults.clear();
        FLogMatches.clear();
        FLogSuffixMatches.clear();
        FLibrarySuffixMatches.clear();
    }
    FLastListRefined = refine;

    if (FPieces.size() >= 2) {  // a pattern made only of "?" lists nothing
        if (refine) {
            RefineResults();
        } else {
            // Each step stops once the first pass's list is full.
            FilterLog();
            AppendUnique(FLogMatches);
            if (!FListIncomplete)
                ScanLibrary();
            if (!FListIncomplete)
                AppendUnique(FLogSuffixMatches);
            if (!FListIncomplete)
                AppendUnique(FLibrarySuffixMatches);
            // Let the working lists go while their calls are fresh in the cache; freeing them
            // at the next full search, keys later, touched every call again.
            FLogMatches.clear();
            FLogSuffixMatches.clear();
            FLibrarySuffixMatches.clear();
        }
        GatherListFacts();
        for (int i = 0; i < FResults.size(); ++i)
            LookUpResult(FResults.at(i).Call, i);
    }
    ++FResultsVersion;
    FChangedCalls.clear();
    FChangedCallsKnown = true;
    // Nothing is narrowed from a part of a list, nor from the empty list of a pattern made only
    // of "?", which holds none of the calls that a pattern typed on from it lists.
    if (FListIncomplete || FPieces.size() < 2) {
        ForgetLastList();
        return;
    }

    FLastPattern = FPattern;
    FLastBand = FSearchBand;
    FLastRadioMode = FSearchRadioMode;
    FLastLibrary = FLibrary;
    FLastLogGeneration = FLog->Generation;
    FLastLibraryGeneration = FLibrary->Generation();
}

std::vector<int> TPartialSearchEngine::Candidates(const TCallIndex &Index, int Count, bool WithBase,
                                                  bool UpperIndex, const std::vector<int> **Fitting) const
{
    // One piece of two characters is one pair: the texts holding that pair are exactly those
    // that fit the pieces.
    *Fitting = FPieces.size() == 2 && FPieces.at(1).size() == 2 ? Index.Candidates(FPieces.at(1)) : nullptr;

    std::vector<const std::vector<int> *> lists;
    bool everything = false;

    // Every piece must occur, so the rarest pair of characters of any piece bounds the matches.
    const std::vector<int> *pieces = nullptr;
    bool pieceHoldsBase = false;
    const QString base = UpperIndex ? FPieces.first().toUpper() : FPieces.first();
    for (qsizetype i = 1; i < FPieces.size(); ++i) {
        const std::vector<int> *texts = Index.Candidates(FPieces.at(i));
        if (texts && (!pieces || texts->size() < pieces->size()))
            pieces = texts;
        pieceHoldsBase = pieceHoldsBase || FPieces.at(i).contains(base);
    }
    if (WithBase) {
        // A call whose base call is the pattern's contains it. When a piece holds the base call,
        // every call that fits the pieces contains it too: its candidates cover both.
        if (const std::vector<int> *texts = Index.Candidates(base)) {
            lists.push_back(texts);
            if (pieceHoldsBase)
                pieces = nullptr;
        } else {
            everything = true;
        }
    }
    if (pieces)
        lists.push_back(pieces);
    else if (!WithBase || !pieceHoldsBase)
        everything = true;
    if (!FPatternSuffix.isEmpty())
        lists.push_back(Index.Candidates(FPatternSuffix));

    std::vector<int> ids;
    if (everything) {
        ids.resize(size_t(Count));
        std::iota(ids.begin(), ids.end(), 0);
        return ids;
    }
    for (const std::vector<int> *list : lists) {
        std::vector<int> merged;
        merged.reserve(ids.size() + list->size());
        std::set_union(ids.begin(), ids.end(), list->begin(), list->end(), std::back_inserter(merged));
        ids.swap(merged);
    }
    return ids;
}

void TPartialSearchEngine::FilterLog()
{
    // The log's calls that fit the pieces or have the base call, and apart from them those with
    // the pattern's suffix, each with its kind for every band and mode it was logged on. The
    // matches are ordered by their place in the log's call order, so only the calls listed are
    // read: a first pass takes one more than it lists, which tells that its list is incomplete.
    TLogCalls &log = *FLog;
    log.EnsureSorted();
    std::vector<std::pair<int, int>> matches, suffixMatches;  // place in call order, id
    const std::vector<int> *fitting = nullptr;
    TFitCursor fits;
    for (int id : Candidates(log.Index, int(log.Calls.size()), true, false, &fitting)) {
        const TLogCalls::TCall &entry = log.Calls[size_t(id)];
        if ((fitting ? fits.Holds(*fitting, id) : MatchesPieces(entry.Call)) || IsBaseCall(entry.Call))
            matches.emplace_back(log.Rank[size_t(id)], id);
        else if (SuffixHolds(entry.Call))
            suffixMatches.emplace_back(log.Rank[size_t(id)], id);
    }
    // Calls in order, each with its kinds in order; false when Limit calls were taken first.
    auto take = [this, &log](std::vector<std::pair<int, int>> &found, std::vector<TPartialResult> &list, int Limit) {
        std::sort(found.begin(), found.end());
        int taken = 0;
        for (const auto &[place, id] : found) {
            const TLogCalls::TCall &entry = log.Calls[size_t(id)];
            if (entry.Uses.isEmpty())
                continue;  // no contact left with the call
            if (Limit > 0 && taken == Limit)
                return false;
            const auto [here, elsewhere] = KindsOf(id);
            if (here)
                list.push_back({entry.Call, pkInLog});
            if (elsewhere)
                list.push_back({entry.Call, pkInLogOtherBand});
            ++taken;
        }
        return true;
    };
    // Past a first pass's limit nothing after the log's own matches is listed: the suffix
    // matches are not needed.
    if (take(matches, FLogMatches, FPassLimit > 0 ? FPassLimit + 1 : 0))
        take(suffixMatches, FLogSuffixMatches, 0);
}

std::optional<QString> TPartialSearchEngine::FirstLogWWL(const QString &Call)
{
    const auto contacts = ContactsOf(Call, true);
    if (contacts.empty())
        return std::nullopt;
    return contacts.front().first;
}

void TPartialSearchEngine::AppendUnique(const std::vector<TPartialResult> &List)
{
    for (size_t i = 0; i < List.size(); ++i)
        if (i == 0 || List[i].Call != List[i - 1].Call) {
            if (FirstPassFull())
                return;
            FResults.append(List[i]);
        }
}

void TPartialSearchEngine::ScanLibrary()
{
    // The library is in ascending order of Call and both log lists are sorted by call, so two
    // forward-only cursors tell whether a library call is listed from the log already.
    const TCallLibrary &library = *FLibrary;
    const QStringList &calls = library.Calls();
    const QStringList &upper = library.UpperCalls();
    size_t logCursor = 0;
    size_t suffixCursor = 0;
    auto advance = [](const std::vector<TPartialResult> &list, size_t &cursor, const QString &call) {
        while (cursor + 1 < list.size() && CompareCalls(list[cursor].Call, call) < 0)
            ++cursor;
        return !list.empty() && list[cursor].Call == call;
    };

    const std::vector<int> *fitting = nullptr;
    TFitCursor fits;
    for (int i : Candidates(library.Index(), library.Count(), true, true, &fitting)) {
        const QString &call = calls.at(i);
        // A call of the same station (its base call is the pattern's) counts as the log's does.
        const bool piecesHit = (fitting ? fits.Holds(*fitting, i) : MatchesPieces(upper.at(i))) || IsBaseCall(call);
        // The same suffix test as for the log, so that a narrowed list equals a full search.
        if (!piecesHit && !SuffixHolds(upper.at(i)))
            continue;
        const bool inLogMatches = advance(FLogMatches, logCursor, call);
        const bool inLogSuffixMatches = advance(FLogSuffixMatches, suffixCursor, call);
        const bool listed = inLogMatches || inLogSuffixMatches || (i > 0 && calls.at(i - 1) == call);
        if (listed)
            continue;
        if (piecesHit) {
            if (FirstPassFull())
                return;
            FResults.append({call, pkInLibrary});
        } else {
            FLibrarySuffixMatches.push_back({call, pkInLibrary});
        }
    }
}

bool TPartialSearchEngine::NarrowsFrom(const QString &Last, const QString &Now)
{
    if (Last.size() < 2 || !Now.startsWith(Last) || Suffix(BaseCall(Now)).size() == 2)
        return false;
    // Every character added must narrow as typing it alone would.
    QString before = BaseCall(Last);
    for (qsizetype length = Last.size() + 1; length <= Now.size(); ++length) {
        const QString pattern = Now.left(length);
        const QString base = BaseCall(pattern);
        if (Suffix(base).size() == 2 || (base != before && pattern.contains(QLatin1Char('/'))))
            return false;
        before = base;
    }
    return true;
}

int TPartialSearchEngine::SectionOf(const QString &Call, int Kind) const
{
    // A full search lists the log's calls that fit the pieces (or are the station itself), the
    // library's, the log's with the suffix, the library's with the suffix; log calls by call,
    // library calls in library order, which is the same.
    if (Kind != pkInLibrary)
        return MatchesPieces(Call) || IsBaseCall(Call) ? 0 : 2;
    const QString upper = Call.isUpper() ? Call : Call.toUpper();
    return MatchesPieces(upper) || IsBaseCall(Call) ? 1 : 3;
}

void TPartialSearchEngine::PlaceChangedCall(const QString &Call)
{
    // The call's lines go; then it is listed where a full search of the log as it is now would
    // list it: from the log while logged and fitting, else from the library.
    FResults.removeIf([&Call](const TPartialResult &result) { return result.Call == Call; });
    std::optional<TPartialResult> line;
    int section = -1;
    const auto id = FLog->Ids.find(Call);
    if (id != FLog->Ids.end() && !FLog->Calls[size_t(id->second)].Uses.isEmpty()) {
        if (MatchesPieces(Call) || IsBaseCall(Call))
            section = 0;
        else if (SuffixHolds(Call))
            section = 2;
        if (section >= 0)
            line = TPartialResult{Call, KindsOf(id->second).first ? pkInLog : pkInLogOtherBand};
    }
    if (!line && FLibrary->IndexOf(Call) >= 0) {
        const QString upper = Call.toUpper();
        if (MatchesPieces(upper) || IsBaseCall(Call))
            section = 1;
        else if (SuffixHolds(upper))
            section = 3;
        if (section >= 0)
            line = TPartialResult{Call, pkInLibrary};
    }
    if (!line)
        return;
    qsizetype at = 0;
    while (at < FResults.size()) {
        const TPartialResult &result = FResults.at(at);
        const int other = SectionOf(result.Call, result.Kind);
        if (other > section || (other == section && CompareCalls(result.Call, Call) > 0))
            break;
        ++at;
    }
    FResults.insert(at, *line);
}

void TPartialSearchEngine::RefineResults()
{
    // Library calls were matched in upper case.
    auto keep = [this](const TPartialResult &result) {
        const QString text = result.Kind == pkInLibrary && !result.Call.isUpper() ? result.Call.toUpper() : result.Call;
        return MatchesPieces(text) || IsBaseCall(result.Call) || SuffixHolds(text);
    };
    FResults.removeIf([&keep](const TPartialResult &result) { return !keep(result); });
    for (const QString &call : FChangedCalls)
        PlaceChangedCall(call);
}

void TPartialSearchEngine::GatherListFacts()
{
    // Read from the list alone, so that a narrowed list and a full search of the same list
    // name the same call and the same locators. When the duplicate walk named no call, the
    // first listed call that fits the pieces (the log's come before the library's) is the one
    // whose data is gathered.
    if (FMatchedCall.isEmpty() && !FResults.isEmpty()) {
        const TPartialResult &first = FResults.first();
        if (SectionOf(first.Call, first.Kind) <= 1) {
            if (first.Kind != pkInLibrary) {
                FMatchedCall = first.Call;
                AddLocator(FirstLogWWL(first.Call).value_or(QString()), KindLibrary);
            } else if (const int row = FLibrary->IndexOf(first.Call); row >= 0) {
                FMatchedCall = FLibrary->Row(row).Call;
                FExchange = FLibrary->Row(row).Info;
                AddLocator(FLibrary->Row(row).WWL, KindLibrary);
            }
        }
    }
    // The library rows of the station itself (perhaps portable), in library order: every one
    // of their calls is listed.
    std::vector<int> ownRows;
    for (const TPartialResult &result : std::as_const(FResults))
        if (IsBaseCall(result.Call))
            if (const int row = FLibrary->IndexOf(result.Call); row >= 0)
                ownRows.push_back(row);
    std::sort(ownRows.begin(), ownRows.end());
    ownRows.erase(std::unique(ownRows.begin(), ownRows.end()), ownRows.end());
    for (const int first : ownRows)
        for (int i = first; i < FLibrary->Count() && FLibrary->Row(i).Call == FLibrary->Row(first).Call; ++i) {
            AddLocator(FLibrary->Row(i).WWL, KindLibrary);
            FLibraryQRVMask = FLibrary->Row(i).QRV;
        }
}

void TPartialSearchEngine::LookUpResult(const QString &Call, int Index)
{
    if (IsBaseCall(Call)) {
        // The station itself (perhaps portable): every contact with it, then its library rows,
        // which take over from data gathered for another station.
        for (const auto &[wwl, band] : ContactsOf(Call, false)) {
            AddLocator(wwl, KindLog);
            FInLogBandMask |= BandBit(band);
        }
        const int first = FLibrary->IndexOf(Call);
        for (int i = first; i >= 0 && i < FLibrary->Count() && FLibrary->Row(i).Call == Call; ++i) {
            const TLibraryRow &row = FLibrary->Row(i);
            if (BaseCallView(FMatchedCall) != BaseCallView(Call)) {
                FMatchedCall = Call;
                FLocators.clear();
                FExchange = row.Info;
            }
            AddLocator(row.WWL, KindLibrary);
            FLibraryQRVMask |= row.QRV;
        }
        return;
    }
    // Otherwise the first listed call that begins with the base call.
    const QString &base = FPieces.first();
    if (!FMatchedCall.isEmpty() || base.isEmpty() || !Call.startsWith(base))
        return;
    FMatchedCall = Call;
    if (Index < 3) {
        if (const auto wwl = FirstLogWWL(Call)) {
            AddLocator(*wwl, KindLog);
            return;
        }
    }
    const int row = FLibrary->IndexOf(Call);
    if (row >= 0)
        AddLocator(FLibrary->Row(row).WWL, KindLibrary);
}

void TPartialSearchEngine::SearchByLocator(const QString &Locator, const QString &Band)
{
    FSearchKind = 2;
    FSearchLocator = Locator;
    FSearchBand = Band;
    TBusyTimeout wait(FDatabase, TDatabase::TypingBusyTimeoutMs);
    try {
        LocatorList();
    } catch (const EDatabaseError &) {
        // No message while typing; the list stays as far as it got.
    }
    // The next call search is a full one.
    ForgetLastList();
}

void TPartialSearchEngine::LocatorList()
{
    FResults.clear();
    FLogMatches.clear();
    FLogSuffixMatches.clear();
    FLibrarySuffixMatches.clear();
    ++FResultsVersion;
    FLastListRefined = false;
    FListIncomplete = false;
    if (!FDatabase || !FLibrary)
        return;

    TQuery &query = FStatements->ByWWL;
    query.BindText(QStringLiteral("WWL"), FSearchLocator);
    {
        TStatementUse use(query);
        while (query.Next())
            FLogMatches.push_back({query.Text(0), KindCode(query.Text(1), query.Text(2))});
    }
    SortUnique(FLogMatches);
    AppendUnique(FLogMatches);

    // The library's calls of the locator, in library order, without those listed from the log.
    size_t cursor = 0;
    const QString *previous = nullptr;
    for (int i : FLibrary->RowsWithWWL(FSearchLocator)) {
        const QString &call = FLibrary->Row(i).Call;
        while (cursor + 1 < FLogMatches.size() && CompareCalls(FLogMatches[cursor].Call, call) < 0)
            ++cursor;
        const bool inLog = !FLogMatches.empty() && FLogMatches[cursor].Call == call;
        if (!inLog && !(previous && *previous == call))
            FResults.append({call, pkInLibrary});
        previous = &call;
    }
}
