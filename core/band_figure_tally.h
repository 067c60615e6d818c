// The figures of each band of a contest table, kept up to date with it: the first look reads every
// row once, later looks only the rows that the table's change log names (every station's inserts,
// updates and deletes since the last look; the change log's reader decides when every row is read
// again). So a score line after a stored contact costs what
// that contact changed, not a pass over its band. A tally answers only outside a transaction (what
// a transaction wrote may still be rolled back) and only for a file with a change log; otherwise
// the caller asks SQL.
#pragma once
#include "core/contest_table.h"
#include "core/row_map.h"
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class TDatabase;
class TQuery;

// A band's valid contacts (QSO_points > 0) of one mode and exchange, as
// "GROUP BY Mode, Received_Exchange" gives them.
struct TModeExchangeCount {
    QString Mode;
    QString Exchange;
    int Count = 0;
};

// The figures of one band.
struct TBandCounts {
    int QSOCount = 0;        // every row
    int ValidCount = 0;      // QSO_points > 0, and of those:
    qint64 SumQRB = 0;
    qint64 SumPoints = 0;
    int NewWWLCount = 0;     // with a New_WWL mark
    QHash<quint64, int> ModeExchange;  // valid rows by (mode id << 32 | exchange id)
};

class TBandFigureTally {
public:
    // Database: the open contest table (not owned; it outlives the tally).
    explicit TBandFigureTally(TDatabase &Database);
    ~TBandFigureTally();
    TBandFigureTally(const TBandFigureTally &) = delete;
    TBandFigureTally &operator=(const TBandFigureTally &) = delete;

    // Brings the figures up to date with the table. False when the tally cannot answer now
    // (inside a transaction, or a file without a change log). Throws EDatabaseError when the
    // table cannot be read; the figures then stay as they were.
    bool Follow();
    // The figures of a band as of the last Follow; zeros for a band without rows.
    const TBandCounts &Band(const QString &Band) const;
    // The band's valid contacts by mode and exchange, as the table gives them.
    std::vector<TModeExchangeCount> ModeExchangeCounts(const QString &Band) const;
    // Rows read so far (every row of a full read, one per changed row after it).
    qint64 RowsRead() const { return FRowsRead; }

private:
    // What a row adds to its band.
    struct TRow {
        int Band = 0;  // ids into FTexts
        int Mode = 0;
        int Exchange = 0;
        qint32 Points = 0;
        qint32 Distance = 0;
        bool Valid = false;
        bool NewWWL = false;
    };
    struct TState {
        TRowMap<TRow> Rows;
        QHash<int, TBandCounts> Bands;  // by band text id
        void Add(const TRow &Row, int Sign);
        void Put(qint64 RowId, const TRow &Row);
        void Remove(qint64 RowId);
    };

    int TextId(const QString &Text);
    TRow ReadRow(const TQuery &Query, int First);
    void ReadAll();
    void ReadChanges(const std::vector<qint64> &Ids);

    TDatabase &FDatabase;
    std::unique_ptr<TChangeLogReader> FChanges;
    std::unique_ptr<TQuery> FRowById;
    TState FState;
    // Band, mode and exchange texts, each once.
    std::vector<QString> FTexts;
    QHash<QString, int> FTextIds;
    qint64 FRowsRead = 0;
};
