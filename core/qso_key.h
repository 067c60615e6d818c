// A stored contact's whole identity: its row id and its primary key. Two stations numbering at
// the same moment can store two contacts with one band and number, so a command on a grid row
// names its row by this key and acts on that row alone.
#pragma once
#include <QString>
#include <optional>

class TDatabase;
class TQuery;

struct TQSOKey {
    qint64 RowId = 0;
    QString Date;  // as stored: "yyyy-MM-dd"
    QString Time;  // as stored: "HH:mm"
    QString Band;
    int Number = 0;
    QString Call;

    bool IsEmpty() const { return RowId == 0; }
    bool operator==(const TQSOKey &) const = default;
};

// The condition that matches the key's row alone; bind it with BindQSOKey. The row id finds the
// row; the key columns make sure a row id given again to another contact is not taken for it.
QString QSOKeyCondition();
void BindQSOKey(TQuery &Query, const TQSOKey &Key);

// The key of the row with that row id; none when there is no such row.
std::optional<TQSOKey> ReadQSOKey(TDatabase &Database, qint64 RowId);
// The key of the band's first contact (by date and time) with that number; none without one.
std::optional<TQSOKey> FindQSOKey(TDatabase &Database, const QString &Band, int Number);
// The call of another row than the key's with the key's band and number; none when the number
// is the key's alone.
std::optional<QString> OtherCallWithNumber(TDatabase &Database, const TQSOKey &Key);
