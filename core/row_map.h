// A value kept per row id of a table, in row id order. Row ids grow as rows are stored, so a new
// row is appended at the end; the entries sit in blocks, without a node per row.
#pragma once
#include <QtGlobal>
#include <algorithm>
#include <deque>
#include <optional>

template <class T>
class TRowMap {
public:
    // Sets the row's value; the value it replaced, if any.
    std::optional<T> Put(qint64 RowId, const T &Value)
    {
        const auto at = Position(RowId);
        if (at != FEntries.end() && at->RowId == RowId) {
            const T old = at->Value;
            at->Value = Value;
            return old;
        }
        FEntries.insert(at, TEntry{RowId, Value});
        return std::nullopt;
    }
    // Takes the row away; its value, if it had one.
    std::optional<T> Remove(qint64 RowId)
    {
        const auto at = Position(RowId);
        if (at == FEntries.end() || at->RowId != RowId)
            return std::nullopt;
        const T old = at->Value;
        FEntries.erase(at);
        return old;
    }
    size_t Size() const { return FEntries.size(); }

private:
    struct TEntry {
        qint64 RowId;
        T Value;
    };
    typename std::deque<TEntry>::iterator Position(qint64 RowId)
    {
        if (FEntries.empty() || FEntries.back().RowId < RowId)
            return FEntries.end();
        return std::lower_bound(FEntries.begin(), FEntries.end(), RowId,
                                [](const TEntry &entry, qint64 id) { return entry.RowId < id; });
    }

    std::deque<TEntry> FEntries;
};
