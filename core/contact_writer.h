// The one way a contact row enters the contest table: the entry line's save and every import
// write through TContactWriter, with one column list, the base call taken from the call, and
// an imported contact numbered, scored and marked by the contest type's own rules.
#pragma once
#include "core/qso_record.h"
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCustomLog;
class TDatabase;
class TQuery;

// The stored fields of a contact, as the row holds them (BaseCall aside, which is the call's).
// An empty text and an absent number are stored as NULL.
struct TContactRow {
    QDate Date;
    QTime Time;
    QString Band;
    QString Freq;  // "144.300,00"
    std::optional<int> SentNumber;
    QString Call;
    QString Mode;
    QString SentRST;
    QString ReceivedRST;
    std::optional<int> ReceivedNumber;
    QString ReceivedExchange;
    QString ReceivedWWL;
    QString Remarks;
    QString Operator;
    // Reserved columns, kept as a contest file holds them.
    QString SentQSL;
    QString ReceivedQSL;
    QString LastUpdated;
};

// What the scoring gives a contact. A negative value is stored as NULL.
struct TContactFigures {
    std::optional<int> Points;
    std::optional<int> Distance;
    std::optional<int> Azimuth;
    QString NewExchange;
    QString NewWWL;
    QString NewDXCC;
    QString Duplicate;
};

// The row as the scoring sees it: dates and times in the entry line's form.
TQSORecord QSORecordOf(const TContactRow &Row);

// Gives each row without a sent number the next number of its band, in row order, above the
// band's stored numbers and the numbers the rows bring. Rows of one band may share a number
// (two stations gave it), but a number already stored on the band is refused: the position of
// the first such row is returned and no row is numbered. So is a row that would be numbered past
// MaxNumber (its SentNumber stays empty). None when every row has its number.
std::optional<size_t> NumberContacts(TDatabase &Database, size_t Count,
                                     const std::function<TContactRow &(size_t)> &Row);

// Writes contacts into the open contest table of a log (the statement is prepared once). The
// caller holds the transaction: an import's rows and their rescoring belong together.
class TContactWriter {
public:
    // Throws EDatabaseError when the log has no contest table.
    explicit TContactWriter(TCustomLog &Log);
    ~TContactWriter();
    TContactWriter(const TContactWriter &) = delete;
    TContactWriter &operator=(const TContactWriter &) = delete;

    // Stores the row with the figures given (the entry line computes its own) and returns its
    // rowid; a Freq off the row's band is stored empty (FreqOnBand). Throws EDatabaseError when the engine refuses it (a row equal in date, time, band,
    // number and call).
    qint64 Write(const TContactRow &Row, const TContactFigures &Figures);

    // Stores a contact of a file with its distance and bearing; a claimed contact its points,
    // an unclaimed one (a file's own mark of a duplicate, a contact its log left unscored) 0.
    // Finish gives the final points and marks by the entry line's rule (ScoreContact). The row
    // must have its sent number (NumberContacts).
    qint64 Add(const TContactRow &Row, bool Claimed = true);

    // Rescores every band Add wrote to in sent-number order, whatever order the rows came in,
    // and marks "D" each added contact left at 0 points that the rules make a duplicate, as the
    // entry line marks it. The bands then stand as RecalculateScore leaves them.
    void Finish();

private:
    TCustomLog &FLog;
    std::unique_ptr<TQuery> FInsert;
    QSet<qint64> FAdded;  // rowids
    QStringList FBands;
};
