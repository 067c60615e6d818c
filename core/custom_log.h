// The open contest as an object: reads the contact being entered from the entry line, numbers,
// checks and scores it, stores, edits, claims, unclaims and deletes contacts, rescores the
// contest, and answers each band's totals. Every figure comes from the contest table when it is
// asked for: the band totals from a tally that follows the table's change log
// (core/band_figure_tally.h), or from SQL inside a transaction and for a file without a change
// log. The four contest types descend from it (core/contest_types.h).
#pragma once
#include "core/band_station.h"
#include "core/band_figure_tally.h"
#include "core/bands.h"
#include "core/contact_writer.h"
#include "core/entry_view.h"
#include "core/frequency.h"
#include "core/qso_key.h"
#include "core/qso_record.h"
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TDatabase;
class TQuery;
class TCustomLog;

enum TContestKind : quint8 { ckReg1Test = 0, ckZRSMaraton = 1, ckKVP = 2, ckEveryDay = 3 };

// The fields the ADIF export may write, in this order.
enum TADIFField {
    afQSO_DATE, afTIME_ON, afBAND, afFREQ, afSTX, afCALL, afMODE, afRST_SENT, afRST_RCVD, afSRX,
    afGRIDSQUARE, afQRB, afCOMMENT, afMY_GRIDSQUARE, afMY_STREET, afOPERATOR, afTX_PWR, afMY_RIG,
    afFieldCount
};


// Which valid-contact figures of a band to add up: each costs time per contact.
enum class TBandFigures { Distance, Score, ScoreAndNewWWL };

// Valid-contact figures of one band, from one pass over an index.
struct TBandTotals {
    int ValidCount = 0;       // contacts with QSO_points > 0
    qint64 SumQRB = 0;
    qint64 SumPoints = 0;     // with Score and ScoreAndNewWWL
    int NewWWLCount = 0;      // with ScoreAndNewWWL: the valid ones marked "N" in New_WWL
};

// What the earlier valid contacts of a contact's band (lower sent numbers, QSO_points > 0) hold of
// its keys. The entry line asks the table by the type's indexed queries (IsDupe and the marks of
// the entry line); the rescoring walks the band in number order with the keys in memory.
struct TEarlierContacts {
    bool Duplicate = false;    // one has its duplicate key
    bool NewWWL = false;       // its subsquare counts for the type and none has it
    bool NewExchange = false;  // its exchange counts for the type and none has it
};

// The best distance of a band; empty texts and 0 without a valid contact.
struct TODX {
    QString Call;
    QString WWL;
    int QRB = 0;
};

// A band of the contest: its station data, copied from the contest data, and its totals.
class TBandData : public TBandStation {
public:
    TBandData(TCustomLog *Log, TBandIndex Index);

    TCustomLog *const Log;
    const QString BandName;
    // Hz: last rig frequency on the band, its CQ frequency, the transverter offset.
    qint64 LastFrequency = 0;
    qint64 CQFrequency = 0;
    qint64 TransverterOffset = 0;

    // Totals by SQL; 0 (or empty) while the contest table is not open.
    int QSOCount() const;       // every row of the band
    int ValidQSOCount() const;
    qint64 SumPoints() const;
    qint64 SumQRB() const;
    int AverageQRB() const;     // SumQRB / ValidQSOCount rounded half to even; 0 without contacts
    void GetODX(QString &Call, QString &WWL, int &QRB) const;
    qint64 Score() const;       // the contest type's band score
    // The band's worked multipliers, sorted (see TCustomLog::BandMultipliers).
    QStringList Multipliers() const;
};

class TCustomLog {
public:
    // Database is the open contest table (owned by the caller, who keeps it open while this
    // object lives); null for a log without a table.
    TCustomLog(const QString &ProgramName, const QString &VersionText, TDatabase *Database);
    virtual ~TCustomLog();
    TCustomLog(const TCustomLog &) = delete;
    TCustomLog &operator=(const TCustomLog &) = delete;

    TContestKind ContestKind = ckReg1Test;
    // 0 while a new contact is entered, 1 while a stored contact is edited.
    quint8 EntryState = 0;
    QString DatabaseName;  // the contest folder
    QString TableName;     // the contest file name ("<contest>.dat")
    QStringList ColumnList;  // "Date=1", ...: grid columns and entry fields shown, in order
    QStringList ModeList;
    QString OwnCall;
    QString OwnWWL;
    QString OwnExchange;
    QString ContestName;
    QDateTime DateStart;
    QDateTime DateEnd;
    QString Address1;
    QString Address2;
    // Key of the stored contact being edited; the edit's UPDATE matches its row alone.
    QString EditedBand;
    int EditedNumber = 0;
    QString EditedCall;
    TQSOKey EditedKey;
    // Set by each save: "Number N on <band> is also used by <call>" when another row holds the
    // stored contact's band and number (two stations numbered at the same moment), else empty.
    QString SaveNotice;
    // The contacts this object stored (new ones, not edits), oldest first, with their keys as
    // they stand after the last save; "Delete last QSO" deletes this station's own latest one.
    std::vector<TQSOKey> StoredKeys;
    TGridFilter SavedFilter;
    // What clearing the entry line puts into the locator and call fields.
    QString DefaultWWL;
    QString DefaultCall;
    QString ProgramName;
    QString VersionText;
    QStringList Operators;
    std::array<bool, afFieldCount> ADIFExportFields{};
    // Fired after a contact is saved, claimed or unclaimed and after a rescoring.
    std::function<void(TCustomLog *Sender)> OnChange;
    // Fired when an edit ends (the contact stored, the edit cancelled or the contact deleted),
    // after the entry line was cleared.
    std::function<void(TCustomLog *Sender)> OnEditEnd;
    // The highest number given to a contact of the band that waits to be stored (the entry
    // window keeps contacts while another station holds the table); 0: none. The band's next
    // number follows it.
    std::function<int(const QString &Band)> HeldNumber;
    bool CanExportEDI = false;
    bool CanExportADIF = true;
    bool CanExportCabrillo = false;
    bool CanExportReport = false;
    bool CanImportEDI = false;
    bool CanImportADIF = false;
    bool CanImportCabrillo = false;
    QString LibraryTableName;

    TDatabase *Database() const { return FDatabase; }
    // The band data of index 1..16; null for 0 and any other index.
    TBandData *BandData(TBandIndex Index) const;

    // The entry line and log grid this log reads and fills (not owned; null detaches).
    void AttachControls(IEntryView *View) { FView = View; }
    IEntryView *View() const { return FView; }

    // Figures of the contact in the entry line.
    virtual int EntryQRB();
    virtual int EntryAzimuth();
    virtual int EntryPoints();
    virtual QString EntryDupeFlag();
    virtual int NextQSONumber();
    virtual QString EntryNewDXCCFlag();
    virtual QString EntryNewExchangeFlag();
    virtual QString EntryNewWWLFlag();
    virtual bool IsEntryComplete();
    // The fields whose text keeps the entry line from being complete (a locator that is no
    // locator aside), in the order of the entry controls; none in the base.
    virtual QList<TEntryControl> MissingFields() { return {}; }
    // True when the entry line would be complete but for its locator, which is no locator
    // (Enter then stores nothing and says "Invalid locator").
    virtual bool IsEntryLocatorInvalid() { return false; }

    // Stores the entry line: a new row, or while editing (EntryState 1) the edited row, whose
    // Freq and Operator are kept. Then the grid is reopened at its end, the entry line cleared
    // and OnChange fired. When the contact cannot be stored (a text that does not convert:
    // EConvertError; an engine failure: EDatabaseError) the table, the entry line and
    // EntryState stay as they were.
    virtual bool SaveEntry();
    // The values of the entry line a store refuses before it touches the table (the call, a
    // date from FirstContactYear to next year, the time and numbers): throws EConvertError
    // naming the value.
    void CheckEntry() const;
    // Deletes the contact of that key alone, reopens the grid at its end and clears the entry
    // line; false when the row is no longer there. OnChange is not fired. Once the row is
    // deleted, a failure to refresh the windows is not reported.
    virtual bool DeleteQSO(const TQSOKey &Key);
    // The same for the band's first contact (by date and time) with that number.
    bool DeleteQSO(const QString &Band, int Number);

    // The one scoring rule of the entry line, an edit, a claim, the imports and the rescoring:
    // a contact's points, distance, bearing and marks from itself and its earlier contacts. A
    // claimed contact is a duplicate ("D", the type's points of a duplicate) when an earlier valid
    // contact has its duplicate key; one not claimed gets 0 points and no "D". "N" marks a
    // subsquare or exchange that no earlier valid contact has, whether the contact itself
    // scores or not.
    TContactFigures ScoreContact(const TQSORecord &Record, bool Claimed, const TEarlierContacts &Earlier);

    // Figures of a contact.
    virtual int QSODistance(const TQSORecord &Record);
    // Points as the contest type gives them, with the duplicate test of the type.
    int QSOPoints(const TQSORecord &Record);
    // Degrees from the own locator; -1 without a bearing.
    virtual int QSOAzimuth(const TQSORecord &Record);
    virtual bool IsNewExchange(const TQSORecord &Record);
    virtual bool IsNewWWL(const TQSORecord &Record);
    virtual bool IsNewDXCC(const TQSORecord &Record);
    virtual bool IsDupe(const TQSORecord &Record);

    // Totals line of the band in the Band field.
    virtual QString ScoreLine();
    virtual qint64 BandScore(const QString &Band);
    // The comment of a DX cluster spot for the contact in the entry line.
    virtual QString SpotComment();
    // The band's worked multipliers, sorted; none in the base.
    virtual QStringList BandMultipliers(const QString &Band);

    // The entry line as a record. Throws EConvertError when Sent_QSO_number is not a number.
    TQSORecord ReadEntry() const;
    // Prepares the entry line for the next contact: default call and locator, reports by mode,
    // the next serial number, focus to Call.
    void ClearEntry();
    // Loads a stored contact into the entry line for editing; false (and nothing changes) when
    // there is none.
    bool LoadQSOForEdit(const TQSOKey &Key);
    // The band's first contact (by date and time) with that number.
    bool LoadQSOForEdit(const QString &Band, int Number);
    void CancelEdit();
    // Claim gives a stored contact its points, distance, bearing and duplicate mark again from
    // the row itself; unclaim sets its points to 0 and clears its duplicate mark. Both then
    // rescore the band, all in one transaction, and fire OnChange. The entry line is untouched.
    // Only the key's row changes (besides the rescoring); a key no longer there changes nothing.
    void ClaimQSO(const TQSOKey &Key);
    void UnclaimQSO(const TQSOKey &Key);
    // The same for the band's first contact (by date and time) with that number.
    void ClaimQSO(const QString &Band, int Number);
    void UnclaimQSO(const QString &Band, int Number);
    // Valid contacts, their points and the best distance of a band. False, leaving the outputs
    // as they are, without a Band control or contest table.
    bool BandSummary(const QString &Band, int &ValidCount, qint64 &SumPoints, QString &ODXCall, int &ODXQRB,
                     QString &ODXWWL);
    // A statement on the contest table; throws EDatabaseError without one.
    std::unique_ptr<TQuery> NewQuery(const QString &SQL) const;
    // Whether the contact with Record's date, time, band, call and sent number is stored (an
    // entry line record: dates and times as typed). Throws EDatabaseError/EConvertError.
    bool IsStored(const TQSORecord &Record) const;
    // Rescores the whole contest in one transaction, band by band in number order, and fires
    // OnChange. A contact at 0 points without "D" stays unclaimed; any other is a duplicate
    // ("D", 0 points) when an earlier valid contact of the band has its duplicate key, else it
    // gets its points. Distance, bearing and the multiplier marks of the type are recomputed.
    void RecalculateScore();
    // Rescores one band as RecalculateScore does, inside the caller's transaction; OnChange is
    // not fired. Each row of Added (rowids of contacts just written) left unclaimed is marked "D"
    // when an earlier valid contact has its duplicate key, as the entry line marks it. Returns
    // the number of rows written.
    int RescoreBand(const QString &Band, const QSet<qint64> &Added = {});
    // Rescores the bands named (every band: none named) as RecalculateScore does, inside the
    // caller's transaction; OnChange is not fired. Returns the rows written; with Write false
    // nothing is written and the rows a rescoring would write are counted.
    int RescoreBands(const QStringList &Bands, bool Write = true);
    // Rescores on the band what the records' keys reach, inside the caller's transaction: the
    // contacts that share a duplicate key with a record, and the multiplier marks of the
    // records' subsquares and exchanges and of every contact whose validity that changes. After
    // an edit, given the contact before and after it, the band stands as RescoreBand leaves it
    // (when it stood so before), at the cost of those keys' rows alone. Returns the rows written.
    int RescoreContacts(const QString &Band, const std::vector<TQSORecord> &Records);

    // Figures of a band by SQL (zero without a contest table). Each is one pass over an index
    // range of the band, so each asks only for what it needs.
    int BandQSOCount(const QString &Band) const;  // every row
    int BandValidCount(const QString &Band) const;
    qint64 BandSumPoints(const QString &Band) const;
    qint64 BandSumQRB(const QString &Band) const;
    TBandTotals BandTotals(const QString &Band, TBandFigures Figures) const;
    TODX BandODX(const QString &Band) const;
    // The band's valid contacts counted by mode and exchange, sorted by mode, then exchange.
    std::vector<TModeExchangeCount> BandModeExchangeCounts(const QString &Band) const;

protected:
    // Points of a contact whose duplicate state is known; QSOPoints and the rescoring use it.
    virtual int PointsOf(const TQSORecord &Record, bool Duplicate);
    // Keys of the rescoring walk: contacts with equal non-empty keys on a band are duplicates
    // (DupeKey) or the same multiplier (NewWWLKey, NewExchangeKey). The walk writes a mark
    // column only for types that keep it.
    virtual QString DupeKey(const TQSORecord &Record) const;
    virtual bool KeepsNewWWL() const { return false; }
    virtual QString NewWWLKey(const TQSORecord &Record) const;
    virtual bool KeepsNewExchange() const { return false; }
    virtual QString NewExchangeKey(const TQSORecord &Record) const;

    // The next number of the band in the Band field: the band's highest number + 1, above the
    // numbers held for it (HeldNumber); while a stored contact is edited, the number being edited.
    // 0 without Band control or table. A table that is busy answers from what is known without
    // it: the held numbers and the highest numbers the table last gave (every band's, learnt at
    // the first read); it throws when it knows neither. Throws EConvertError when the highest
    // number is the largest int.
    int BandNextQSONumber();

    // A whole number in a text field; throws EConvertError when it is not one.
    static int TextToInt(const QString &Text);

    bool HasTable() const;
    bool Has(TEntryControl Control) const;
    // Those of the controls that are there and empty, in the order given.
    QList<TEntryControl> EmptyFields(std::initializer_list<TEntryControl> Controls) const;
    QString Text(TEntryControl Control) const;
    void SetText(TEntryControl Control, const QString &Text);
    void FireChange();
    void FireEditEnd();

private:
    struct TStoredRow;
    struct TRescoreScope;
    struct TWalk {
        int Written = 0;  // rows written, or without Write that would be
        QSet<qint64> Revalued;  // rows whose validity (points > 0) the walk changed
    };
    std::vector<TStoredRow> ReadRows(TQuery &Rows);
    TStoredRow ReadRow(const TQuery &Rows);
    // The rows that meet Condition, in which ":Band" stands for Band, "%2" for the list of
    // Values and each name of Binds for its value; none without Values.
    std::vector<TStoredRow> ReadKeyRows(const QString &Band, const char *Condition, const QSet<QString> &Values,
                                        const QList<std::pair<QString, QString>> &Binds = {});
    // Scores the rows in band and number order and, with Write, writes those that change. With
    // a Scope the rows are all its keys' rows of one band; other keys keep the rows' own state.
    TWalk WalkRows(const std::vector<TStoredRow> &Rows, const TRescoreScope *Scope, const QSet<qint64> &Added,
                   bool Write);
    void ReopenLogGrid();
    TDatabase &Table() const;  // the contest table, or throws EDatabaseError
    qint64 BandValue(const char *SQL, const QString &Band) const;
    // The band figures kept up to date with the table; null when SQL must answer (no table, a
    // transaction open, a file without a change log).
    TBandFigureTally *Tally() const;

    TDatabase *FDatabase = nullptr;
    IEntryView *FView = nullptr;
    // The highest number of each band as the table last gave it or a new contact took it; a
    // band missing has none once FBandNumbersKnown.
    QHash<QString, qint64> FLastNumbers;
    bool FBandNumbersKnown = false;
    std::array<std::unique_ptr<TBandData>, 17> FBandData;
    mutable std::unique_ptr<TBandFigureTally> FTally;
    mutable void *FTallyHandle = nullptr;  // the connection the tally was made for
};
