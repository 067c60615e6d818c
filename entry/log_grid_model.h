// The log grid's rows: the contacts of the contest table under the band filter, in the table's
// key order (Date, Time, Band, Sent_QSO_number, Call). Only the row ids are read when the rows
// are opened; a row's values are read when the view first asks for them, a page at a time, so
// a 20,000-contact log opens and scrolls without reading it whole. Only the rows read last are
// held (the screenful and the pages around it); rows scrolled away from long ago are dropped and
// read again when shown, so scrolling through the whole log holds no more. Refresh() places the
// rows the table's change log names as written since (a save, another station's contacts, a
// delete) and reads every row id again only when it cannot (a key changed out of place, too many
// changes, no change log); it tells the view just which rows came and went.
#pragma once
#include "core/contest_table.h"
#include "core/qso_key.h"
#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TDatabase;
class TQuery;

// A contact's identity in the contest table.
struct TContactKey {
    QString Band;
    int Number = 0;

    bool operator==(const TContactKey &) const = default;
};

// What the grid shows: "All" or one band's text, and optionally one contact only (while it is
// edited).
struct TLogGridFilter {
    QString Band = QStringLiteral("All");
    std::optional<TContactKey> Contact;

    bool operator==(const TLogGridFilter &) const = default;
};

// The contact a note goes to, with what it holds now.
struct TNoteTarget {
    TContactKey Key;
    QString Call;
    QString Remarks;
};
// The longest note the Remarks column takes.
constexpr int RemarksLength = 40;
// The earlier contact of a duplicate being typed (DupeNumber above 0), else the band's latest
// contact in key order; none when the band has no such contact.
std::optional<TNoteTarget> ReadNoteTarget(TDatabase &Database, const QString &Band, int DupeNumber);
// Writes the note (cut to RemarksLength) into the contact's Remarks; nothing else changes.
void WriteNote(TDatabase &Database, const TNoteTarget &Target, const QString &Note);

class TLogGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid's columns in the order they were created: their logical index is the column's ID
    // in the stored layout.
    enum TColumn {
        cDate, cTime, cCall, cBand, cFreq, cSent_RST, cSent_QSO_number, cBaseCall, cMode, cReceived_RST,
        cReceived_QSO_number, cReceived_Exchange, cReceived_WWL, cQSO_points, cQSO_distance, cQSO_azimuth,
        cNew_Exchange, cNew_WWL, cNew_DXCC, cDuplicate_QSO, cRemarks, cSent_QSL, cReceived_QSL, cOperator,
        cLast_updated, ColumnCount
    };
    static QString FieldName(int Column);
    // -1 for a name that is no column.
    static int ColumnOf(const QString &FieldName);
    static QString Title(int Column);
    // Columns hidden in the grid's design.
    static bool HiddenByDesign(int Column);

    explicit TLogGridModel(QObject *Parent = nullptr);
    ~TLogGridModel() override;

    // The open contest table (not owned); null empties the grid. Call with null before the
    // table is closed.
    void SetDatabase(TDatabase *Database);
    TDatabase *Database() const { return FDatabase; }

    TLogGridFilter Filter() const { return FFilter; }
    // Reads the rows of the filter: a full reload when the filter differs from the present one,
    // else Refresh(). Throws EDatabaseError and leaves the rows as they were when the table
    // cannot be read.
    void Open(const TLogGridFilter &Filter);
    // Brings the rows up to date with the table: nothing when it has not changed since the last
    // read; otherwise the rows that came and went are inserted and removed and every row is read
    // again when it is next shown. Throws EDatabaseError, the rows staying as they were.
    void Refresh();

    // The contact whose row is painted red, bold and larger (the earlier contact of the duplicate
    // being typed); asked at every paint. Number 0 means none.
    std::function<TContactKey()> DupeContact;
    // The view's font, the base of the highlight font.
    QFont BaseFont;

    // The row's key; empty band and 0 for a row that cannot be read.
    TContactKey KeyOf(int Row) const;
    // The row's whole identity, which the grid's commands act on; empty for a row that cannot
    // be read.
    TQSOKey QSOKeyOf(int Row) const;
    // The row of a contact under the present filter; -1 when it is not shown.
    int RowOf(const TContactKey &Key) const;
    // A cell as shown, by row and column.
    QString Text(int Row, int Column) const;
    int Points(int Row) const;

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

    // Statements run so far that read row values (for tests of the lazy reading).
    int RowReads() const { return FRowReads; }
    // Reads of every row id so far (for tests of the incremental refresh).
    int IdReads() const { return FIdReads; }
    // The most rows whose values are held at once; the rows used longest ago go first.
    static constexpr int MostHeldRows = 512;
    // Rows whose values are held now (for tests of the bound).
    int HeldRows() const { return int(FHeld.size()); }

private:
    struct TRow {
        std::array<QString, ColumnCount> Texts;
        int Points = 0;
        int Number = 0;
        TQSOKey Key;
        quint64 Generation = 0;  // FGeneration when read
    };
    struct THeldRow {
        qint64 Id = 0;
        TRow Row;
    };
    std::vector<qint64> ReadIds() const;
    // The rows in Ids (the present rows) with the written rows Changed placed: removed when gone
    // from the filter, inserted in key order when new. False when a change cannot be placed by a
    // few lookups and every row id must be read again.
    bool PlaceChanged(const std::vector<qint64> &Changed, std::vector<qint64> &Ids, const TLogGridFilter &Filter) const;
    // Painting: a read for the view, which waits for another station's lock only a moment.
    const TRow *RowAt(int Row, bool Painting = false) const;
    void ReadPage(int Row, bool Painting) const;
    // The held values of a row id, null when not held; Use makes them the most recently used.
    TRow *Held(qint64 Id, bool Use = true) const;
    // The held values of a row id, or new empty ones, as the most recently used.
    TRow &Hold(qint64 Id) const;
    // Drops the values used longest ago beyond MostHeldRows.
    void TrimHeld() const;
    void Drop(qint64 Id);
    void Clear();
    void MarkChanged(const std::vector<qint64> &Ids);

    TDatabase *FDatabase = nullptr;
    TLogGridFilter FFilter;
    bool FOpened = false;
    std::vector<qint64> FIds;
    // The rows of the filter shown before one contact was (while it is edited), kept up to date
    // with the change log so that they are shown again without reading every row id.
    struct TParked {
        TLogGridFilter Filter;
        std::vector<qint64> Ids;
    };
    std::optional<TParked> FParked;
    // The values read, by row id, the most recently used first; they follow their row when rows
    // come and go before it.
    mutable std::list<THeldRow> FHeld;
    mutable std::unordered_map<qint64, std::list<THeldRow>::iterator> FHeldById;
    quint64 FGeneration = 1;  // moves when the table changed: rows read before are stale
    mutable bool FReadFailed = false;  // a page could not be read: the next refresh reads it
    mutable std::unique_ptr<TQuery> FRowQuery;
    mutable int FRowReads = 0;
    mutable int FIdReads = 0;
    // The follower of the table's change log; made when first needed.
    TChangeLogReader &ChangeLog() const;
    mutable std::unique_ptr<TChangeLogReader> FChangeLog;
    mutable bool FTainted = false;  // rows read inside a transaction
};
