#include "entry/log_grid_model.h"
#include "core/contact_checks.h"
#include "core/contest_table.h"
#include "platform/database.h"
#include "platform/date_text.h"
#include <QColor>
#include <algorithm>
#include <iterator>
#include <sqlite3.h>
#include <unordered_map>

namespace {

// Rows read together when the view asks for one that has not been read.
constexpr int PageSize = 64;
// More rows changed at once than this (a rescore of the whole log) and every row is read again
// when shown.
constexpr size_t MostChangedRows = 256;

const char *const FieldNames[TLogGridModel::ColumnCount] = {
    "Date", "Time", "Call", "Band", "Freq", "Sent_RST", "Sent_QSO_number", "BaseCall", "Mode", "Received_RST",
    "Received_QSO_number", "Received_Exchange", "Received_WWL", "QSO_points", "QSO_distance", "QSO_azimuth",
    "New_Exchange", "New_WWL", "New_DXCC", "Duplicate_QSO", "Remarks", "Sent_QSL", "Received_QSL", "Operator",
    "Last_updated"};

QString Columns()
{
    QStringList names;
    for (const char *name : FieldNames)
        names << QString::fromLatin1(name);
    return names.join(QStringLiteral(", "));
}

// The stored date and time as the entry line writes them; anything else as stored.
QString DateText(const QString &stored)
{
    const QDate date = SqlToDate(stored);
    return date.isValid() ? DateToDMY(date) : stored;
}

QString TimeText(const QString &stored)
{
    const QTime time = SqlToTime(stored);
    return time.isValid() ? TimeToHM(time) : stored;
}

bool RightAligned(int column)
{
    using M = TLogGridModel;
    return column == M::cSent_QSO_number || column == M::cReceived_QSO_number || column == M::cQSO_points
           || column == M::cQSO_distance || column == M::cQSO_azimuth;
}

}

QString TLogGridModel::FieldName(int Column)
{
    if (Column < 0 || Column >= ColumnCount)
        return QString();
    return QString::fromLatin1(FieldNames[Column]);
}

int TLogGridModel::ColumnOf(const QString &FieldName)
{
    for (int column = 0; column < ColumnCount; ++column)
        if (FieldName.compare(QLatin1String(FieldNames[column]), Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

QString TLogGridModel::Title(int Column)
{
    switch (Column) {
    case cSent_RST: return QStringLiteral("RSTs");
    case cSent_QSO_number: return QStringLiteral("NRs");
    case cReceived_RST: return QStringLiteral("RSTr");
    case cReceived_QSO_number: return QStringLiteral("NRr");
    case cReceived_Exchange: return QStringLiteral("#FM");
    case cReceived_WWL: return QStringLiteral("Locator");
    case cQSO_points: return QStringLiteral("Pts");
    case cQSO_distance: return QStringLiteral("QRB");
    case cQSO_azimuth: return QStringLiteral("QTF");
    default: return FieldName(Column);
    }
}

bool TLogGridModel::HiddenByDesign(int Column)
{
    switch (Column) {
    case cFreq: case cBaseCall: case cQSO_points: case cNew_Exchange: case cNew_WWL: case cNew_DXCC:
    case cDuplicate_QSO: case cSent_QSL: case cReceived_QSL: case cOperator: case cLast_updated:
        return true;
    default:
        return false;
    }
}

TLogGridModel::TLogGridModel(QObject *Parent) : QAbstractTableModel(Parent) {}

TLogGridModel::~TLogGridModel() = default;

void TLogGridModel::SetDatabase(TDatabase *Database)
{
    if (Database == FDatabase)
        return;
    beginResetModel();
    FRowQuery.reset();
    FChangeLog.reset();
    FTainted = false;
    FDatabase = Database;
    Clear();
    endResetModel();
}

void TLogGridModel::Clear()
{
    FIds.clear();
    FParked.reset();
    FHeld.clear();
    FHeldById.clear();
    FOpened = false;
}

TChangeLogReader &TLogGridModel::ChangeLog() const
{
    if (!FChangeLog)
        FChangeLog = std::make_unique<TChangeLogReader>(*FDatabase);
    return *FChangeLog;
}

namespace {

// The conditions of the filter, "" for all rows; BindFilter binds them.
QString FilterConditions(const TLogGridFilter &filter)
{
    QStringList conditions;
    if (filter.Band != QLatin1String("All"))
        conditions << QStringLiteral("Band=:BandFilter");
    if (filter.Contact)
        conditions << QStringLiteral("Band=:ContactBand AND Sent_QSO_number=:ContactNumber");
    return conditions.join(QStringLiteral(" AND "));
}

void BindFilter(TQuery &query, const TLogGridFilter &filter)
{
    if (filter.Band != QLatin1String("All"))
        query.BindText(QStringLiteral("BandFilter"), filter.Band);
    if (filter.Contact) {
        query.BindText(QStringLiteral("ContactBand"), filter.Contact->Band);
        query.BindInt(QStringLiteral("ContactNumber"), filter.Contact->Number);
    }
}

// New rows placed by looking up their neighbours one by one; more than this and every row id
// is read again.
constexpr size_t MostPlacedRows = 16;

}

std::vector<qint64> TLogGridModel::ReadIds() const
{
    // Only the row ids, in the primary key's order: the key index holds them, so no row is read.
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(ContestTableName);
    const QString conditions = FilterConditions(FFilter);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions;
    sql += QStringLiteral(" ORDER BY Date, Time, Band, Sent_QSO_number, Call");
    TQuery query(*FDatabase, sql);
    BindFilter(query, FFilter);
    ++FIdReads;
    std::vector<qint64> ids;
    ids.reserve(FIds.size() + 16);
    while (query.Next())
        ids.push_back(query.Int64(0));
    return ids;
}

bool TLogGridModel::PlaceChanged(const std::vector<qint64> &Changed, std::vector<qint64> &Ids,
                                 const TLogGridFilter &Filter) const
{
    if (Changed.empty())
        return true;
    // Whether a row is under the filter now (no row: gone).
    const QString conditions = FilterConditions(Filter);
    TQuery shown(*FDatabase, QStringLiteral("SELECT 1 FROM %1 WHERE rowid=:Id%2")
                                 .arg(ContestTableName, conditions.isEmpty() ? QString()
                                                                             : QStringLiteral(" AND ") + conditions));
    BindFilter(shown, Filter);
    // Whether row A comes before row B in key order, compared by SQLite as ORDER BY does; no
    // answer when either row is gone or a key field is NULL.
    TQuery before(*FDatabase,
                  QStringLiteral("SELECT (a.Date, a.Time, a.Band, a.Sent_QSO_number, a.Call)"
                                 " < (b.Date, b.Time, b.Band, b.Sent_QSO_number, b.Call)"
                                 " FROM %1 a, %1 b WHERE a.rowid=:A AND b.rowid=:B")
                      .arg(ContestTableName));
    auto comesBefore = [&before](qint64 a, qint64 b) -> std::optional<bool> {
        before.BindInt64(QStringLiteral("A"), a);
        before.BindInt64(QStringLiteral("B"), b);
        std::optional<bool> answer;
        if (before.Next() && !before.IsNull(0))
            answer = before.Int(0) != 0;
        before.Reset();
        return answer;
    };
    auto position = [&Ids](qint64 id) {
        const auto found = std::find(Ids.rbegin(), Ids.rend(), id);  // new rows are near the end
        return found == Ids.rend() ? Ids.end() : std::prev(found.base());
    };

    // Rows gone from the filter (deleted, or moved to another band) go; rows still shown stay
    // where they are if their key still falls between their neighbours'.
    std::vector<qint64> stayed;
    std::vector<qint64> added;
    for (qint64 id : Changed) {
        shown.BindInt64(QStringLiteral("Id"), id);
        const bool isShown = shown.Next();
        shown.Reset();
        const auto at = position(id);
        if (at != Ids.end()) {
            if (isShown)
                stayed.push_back(id);
            else
                Ids.erase(at);
        } else if (isShown) {
            added.push_back(id);
        }
    }
    for (qint64 id : stayed) {
        const auto at = position(id);
        if (at != Ids.begin() && comesBefore(*std::prev(at), id) != true)
            return false;
        if (std::next(at) != Ids.end() && comesBefore(id, *std::next(at)) != true)
            return false;
    }
    // New rows: after the last (a save, sorted by time) at once, elsewhere by halving.
    if (added.size() > MostPlacedRows)
        return false;
    for (qint64 id : added) {
        if (Ids.empty()) {
            Ids.push_back(id);
            continue;
        }
        const std::optional<bool> last = comesBefore(Ids.back(), id);
        if (!last)
            return false;
        if (*last) {
            Ids.push_back(id);
            continue;
        }
        size_t low = 0;
        size_t high = Ids.size() - 1;  // Ids[high] comes after id
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            const std::optional<bool> earlier = comesBefore(Ids[middle], id);
            if (!earlier)
                return false;
            if (*earlier)
                low = middle + 1;
            else
                high = middle;
        }
        Ids.insert(Ids.begin() + std::ptrdiff_t(low), id);
    }
    return true;
}

void TLogGridModel::Open(const TLogGridFilter &Filter)
{
    if (FOpened && Filter == FFilter) {
        Refresh();
        return;
    }
    if (!FDatabase) {
        beginResetModel();
        FFilter = Filter;
        Clear();
        endResetModel();
        return;
    }
    const TLogGridFilter previous = FFilter;
    FFilter = Filter;
    std::vector<qint64> ids;
    TTableChanges changes;
    std::optional<TParked> parked;
    const bool inTransaction = !sqlite3_get_autocommit(FDatabase->Handle());
    try {
        if (FTainted || inTransaction || !FOpened)
            ChangeLog().Forget();
        changes = ChangeLog().Look(qint64(MostChangedRows));
        // The rows written since the last read can be placed among rows read before: the band's
        // rows are kept while one contact is shown (it is being edited) and shown again after.
        const bool follows = !changes.All;
        if (follows && Filter.Contact) {
            if (!previous.Contact)
                parked = TParked{previous, FIds};
            else if (FParked)
                parked = FParked;
            if (parked && !PlaceChanged(changes.Rows, parked->Ids, parked->Filter))
                parked.reset();
        }
        bool placed = false;
        if (follows && FParked && FParked->Filter == Filter) {
            ids = FParked->Ids;
            placed = PlaceChanged(changes.Rows, ids, Filter);
        }
        if (!placed)
            ids = ReadIds();
    } catch (...) {
        FFilter = previous;
        throw;
    }
    ChangeLog().Take(changes);
    FTainted = inTransaction;
    FParked = std::move(parked);
    beginResetModel();
    FIds = std::move(ids);
    FHeld.clear();
    FHeldById.clear();
    FOpened = true;
    endResetModel();
}

void TLogGridModel::Refresh()
{
    if (!FDatabase || !FOpened) {
        Open(FFilter);
        return;
    }
    // Rows read inside a transaction that has ended since may show what it rolled back.
    const bool inTransaction = !sqlite3_get_autocommit(FDatabase->Handle());
    if (FTainted && !inTransaction)
        ChangeLog().Forget();
    const TTableChanges changes = ChangeLog().Look(qint64(MostChangedRows));
    if (changes.Unchanged) {
        // Rows a paint could not read (the table was locked) are read again when next shown.
        if (FReadFailed && !FIds.empty()) {
            FReadFailed = false;
            ++FGeneration;
            emit dataChanged(index(0, 0), index(int(FIds.size()) - 1, ColumnCount - 1));
        }
        return;
    }
    std::optional<std::vector<qint64>> changed;
    if (!changes.All)
        changed = changes.Rows;
    // The rows written since are placed among the present ones; only what cannot be placed so
    // reads every row id again. A failure leaves the change log's reader where it was.
    std::vector<qint64> ids;
    bool placed = false;
    if (changed) {
        ids = FIds;
        placed = PlaceChanged(*changed, ids, FFilter);
    }
    if (!placed)
        ids = ReadIds();
    // The rows kept aside follow too; what cannot be placed among them is read when shown again.
    std::optional<TParked> parked;
    if (FParked && changed && !inTransaction) {
        parked = FParked;
        if (!PlaceChanged(*changed, parked->Ids, parked->Filter))
            parked.reset();
    }
    ChangeLog().Take(changes);
    FTainted = inTransaction;
    FParked = std::move(parked);

    // The rows that stayed at the start and at the end keep their place; the run between them
    // is removed and the new run inserted. A save appends one row; a delete removes one.
    const size_t oldCount = FIds.size();
    const size_t newCount = ids.size();
    size_t prefix = 0;
    while (prefix < oldCount && prefix < newCount && FIds[prefix] == ids[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix
           && FIds[oldCount - 1 - suffix] == ids[newCount - 1 - suffix])
        ++suffix;
    const int first = int(prefix);
    if (oldCount - suffix > prefix) {
        beginRemoveRows(QModelIndex(), first, int(oldCount - suffix) - 1);
        for (size_t row = prefix; row < oldCount - suffix; ++row)
            Drop(FIds[row]);
        FIds.erase(FIds.begin() + std::ptrdiff_t(prefix), FIds.begin() + std::ptrdiff_t(oldCount - suffix));
        endRemoveRows();
    }
    if (newCount - suffix > prefix) {
        beginInsertRows(QModelIndex(), first, int(newCount - suffix) - 1);
        FIds.insert(FIds.begin() + std::ptrdiff_t(prefix), ids.begin() + std::ptrdiff_t(prefix),
                    ids.begin() + std::ptrdiff_t(newCount - suffix));
        // A new row may have the id of one deleted before: nothing held for it is kept.
        for (size_t row = prefix; row < newCount - suffix; ++row)
            Drop(FIds[row]);
        endInsertRows();
    }
    // The rows other writes changed are read again when next shown; the others keep what they
    // hold. Without the table's change log (or after too many changes, or a read inside a
    // transaction that may have rolled back since) every row is.
    if (changed) {
        MarkChanged(*changed);
        return;
    }
    ++FGeneration;
    if (!FIds.empty())
        emit dataChanged(index(0, 0), index(int(FIds.size()) - 1, ColumnCount - 1));
}

void TLogGridModel::MarkChanged(const std::vector<qint64> &Ids)
{
    if (Ids.empty())
        return;
    // A save or two between refreshes: looked up in the rows; a rescore's many: by a map.
    std::unordered_map<qint64, int> rows;
    if (Ids.size() > 8) {
        rows.reserve(FIds.size());
        for (size_t row = 0; row < FIds.size(); ++row)
            rows.emplace(FIds[row], int(row));
    }
    for (qint64 id : Ids) {
        int row = -1;
        if (Ids.size() > 8) {
            const auto found = rows.find(id);
            row = found == rows.end() ? -1 : found->second;
        } else {
            const auto found = std::find(FIds.rbegin(), FIds.rend(), id);  // new rows are near the end
            row = found == FIds.rend() ? -1 : int(FIds.rend() - found) - 1;
        }
        if (row < 0)
            continue;  // not under the filter, or gone
        // Shows what it held until it is read again.
        if (TRow *held = Held(id, false))
            held->Generation = 0;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

void TLogGridModel::ReadPage(int Row, bool Painting) const
{
    const int first = Row / PageSize * PageSize;
    const int last = std::min(first + PageSize, int(FIds.size()));
    auto current = [this](int row) {
        const TRow *values = Held(FIds[size_t(row)], false);
        return values && values->Generation == FGeneration;
    };
    // A paint does not wait for another station's lock: the rows keep what they showed (or
    // show empty) until the next refresh.
    TBusyTimeout wait(Painting ? FDatabase : nullptr, TDatabase::TypingBusyTimeoutMs);
    if (!sqlite3_get_autocommit(FDatabase->Handle()))
        FTainted = true;
    try {
        if (!FRowQuery) {
            FRowQuery = std::make_unique<TQuery>(
                *FDatabase, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=:Id").arg(Columns(), ContestTableName));
        }
        for (int row = first; row < last; ++row) {
            if (current(row))
                continue;
            TRow values;
            values.Generation = FGeneration;
            FRowQuery->BindInt64(QStringLiteral("Id"), FIds[size_t(row)]);
            ++FRowReads;
            if (FRowQuery->Next()) {
                for (int column = 0; column < ColumnCount; ++column)
                    values.Texts[size_t(column)] = FRowQuery->Text(column);
                values.Key = TQSOKey{FIds[size_t(row)], values.Texts[cDate], values.Texts[cTime],
                                     values.Texts[cBand], FRowQuery->Int(cSent_QSO_number), values.Texts[cCall]};
                values.Texts[cDate] = DateText(values.Texts[cDate]);
                values.Texts[cTime] = TimeText(values.Texts[cTime]);
                values.Points = FRowQuery->Int(cQSO_points);
                values.Number = FRowQuery->Int(cSent_QSO_number);
            }
            FRowQuery->Reset();
            Hold(FIds[size_t(row)]) = std::move(values);
        }
    } catch (const std::exception &) {
        // The table is locked or gone: the rows not read keep what they held (or show empty)
        // until the next refresh.
        FRowQuery.reset();
        FReadFailed = true;
        for (int row = first; row < last; ++row)
            if (!current(row))
                Hold(FIds[size_t(row)]).Generation = FGeneration;
    }
    TrimHeld();
}

TLogGridModel::TRow *TLogGridModel::Held(qint64 Id, bool Use) const
{
    const auto found = FHeldById.find(Id);
    if (found == FHeldById.end())
        return nullptr;
    if (Use)
        FHeld.splice(FHeld.begin(), FHeld, found->second);
    return &found->second->Row;
}

TLogGridModel::TRow &TLogGridModel::Hold(qint64 Id) const
{
    if (TRow *held = Held(Id))
        return *held;
    FHeld.push_front(THeldRow{Id, TRow{}});
    FHeldById.emplace(Id, FHeld.begin());
    return FHeld.front().Row;
}

void TLogGridModel::TrimHeld() const
{
    // The page just read is the most recently used and stays.
    while (FHeld.size() > size_t(MostHeldRows)) {
        FHeldById.erase(FHeld.back().Id);
        FHeld.pop_back();
    }
}

void TLogGridModel::Drop(qint64 Id)
{
    const auto found = FHeldById.find(Id);
    if (found == FHeldById.end())
        return;
    FHeld.erase(found->second);
    FHeldById.erase(found);
}

const TLogGridModel::TRow *TLogGridModel::RowAt(int Row, bool Painting) const
{
    if (Row < 0 || Row >= int(FIds.size()) || !FDatabase)
        return nullptr;
    const qint64 id = FIds[size_t(Row)];
    const TRow *values = Held(id);
    if (!values || values->Generation != FGeneration) {
        ReadPage(Row, Painting);
        values = Held(id);
    }
    return values;
}

TContactKey TLogGridModel::KeyOf(int Row) const
{
    const TRow *row = RowAt(Row);
    if (!row)
        return {};
    return {row->Texts[cBand], row->Number};
}

TQSOKey TLogGridModel::QSOKeyOf(int Row) const
{
    const TRow *row = RowAt(Row);
    return row ? row->Key : TQSOKey{};
}

int TLogGridModel::RowOf(const TContactKey &Key) const
{
    if (!FDatabase || FIds.empty())
        return -1;
    TQuery query(*FDatabase, QStringLiteral("SELECT rowid FROM %1 WHERE Band=:Band AND Sent_QSO_number=:Number"
                                            " ORDER BY Date, Time, Call")
                                 .arg(ContestTableName));
    query.BindText(QStringLiteral("Band"), Key.Band);
    query.BindInt(QStringLiteral("Number"), Key.Number);
    while (query.Next()) {
        const auto found = std::find(FIds.begin(), FIds.end(), query.Int64(0));
        if (found != FIds.end())
            return int(found - FIds.begin());
    }
    return -1;
}

QString TLogGridModel::Text(int Row, int Column) const
{
    const TRow *row = RowAt(Row);
    if (!row || Column < 0 || Column >= ColumnCount)
        return QString();
    return row->Texts[size_t(Column)];
}

int TLogGridModel::Points(int Row) const
{
    const TRow *row = RowAt(Row);
    return row ? row->Points : 0;
}

int TLogGridModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FIds.size());
}

int TLogGridModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TLogGridModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid())
        return QVariant();
    const int column = Index.column();
    switch (Role) {
    case Qt::DisplayRole: {
        const TRow *row = RowAt(Index.row(), true);
        if (!row)
            return QString();
        // A contact without points shows why in place of its distance: a duplicate "DUPE", an
        // unclaimed contact "0".
        if (column == cQSO_distance && row->Points == 0 && !row->Key.IsEmpty())
            return row->Texts[cDuplicate_QSO] == QLatin1String("D") ? QStringLiteral("DUPE") : QStringLiteral("0");
        return row->Texts[size_t(column)];
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(RightAligned(column) ? Qt::AlignRight | Qt::AlignVCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        const TRow *row = RowAt(Index.row(), true);
        if (!row)
            return QVariant();
        bool highlighted = false;
        if (row->Number != 0 && DupeContact) {
            const TContactKey dupe = DupeContact();
            highlighted = dupe.Number == row->Number && dupe.Band == row->Texts[cBand];
        }
        if (Role == Qt::FontRole) {
            if (!highlighted)
                return QVariant();
            QFont font = BaseFont;
            font.setBold(true);
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() + 1);
            else
                font.setPixelSize(font.pixelSize() + 1);
            return font;
        }
        // An unclaimed contact (or a duplicate) shows its distance in red.
        if (highlighted || (column == cQSO_distance && row->Points == 0))
            return QColor(Qt::red);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant TLogGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal)
        return QVariant();
    if (Role == Qt::DisplayRole)
        return Title(Section);
    if (Role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Section == cTime ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter));
    return QVariant();
}

std::optional<TNoteTarget> ReadNoteTarget(TDatabase &Database, const QString &Band, int DupeNumber)
{
    TQuery query(Database,
                 DupeNumber > 0
                     ? QStringLiteral("SELECT Band, Sent_QSO_number, Call, Remarks FROM %1"
                                      " WHERE Band=:Band AND Sent_QSO_number=:Number ORDER BY Date, Time, Call")
                           .arg(ContestTableName)
                     : QStringLiteral("SELECT Band, Sent_QSO_number, Call, Remarks FROM %1 WHERE Band=:Band"
                                      " ORDER BY Date DESC, Time DESC, Band DESC, Sent_QSO_number DESC, Call DESC"
                                      " LIMIT 1")
                           .arg(ContestTableName));
    query.BindText(QStringLiteral("Band"), Band);
    if (DupeNumber > 0)
        query.BindInt(QStringLiteral("Number"), DupeNumber);
    if (!query.Next())
        return std::nullopt;
    return TNoteTarget{{query.Text(QStringLiteral("Band")), query.Int(QStringLiteral("Sent_QSO_number"))},
                       query.Text(QStringLiteral("Call")),
                       query.Text(QStringLiteral("Remarks"))};
}

void WriteNote(TDatabase &Database, const TNoteTarget &Target, const QString &Note)
{
    TQuery update(Database, QStringLiteral("UPDATE %1 SET Remarks=:Remarks"
                                           " WHERE Band=:Band AND Sent_QSO_number=:Number AND Call=:Call")
                                .arg(ContestTableName));
    update.BindText(QStringLiteral("Remarks"), RemarksToStore(Note));
    update.BindText(QStringLiteral("Band"), Target.Key.Band);
    update.BindInt(QStringLiteral("Number"), Target.Key.Number);
    update.BindText(QStringLiteral("Call"), Target.Call);
    update.Exec();
}
