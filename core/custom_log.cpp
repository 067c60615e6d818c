#include "core/custom_log.h"
#include "core/common.h"
#include "core/contact_checks.h"
#include "core/contact_writer.h"
#include "core/contest_table.h"
#include "core/frequency.h"
#include "core/locator.h"
#include "platform/database.h"
#include "platform/errors.h"
#include <QFileInfo>
#include <algorithm>
#include <QHash>
#include <QSet>
#include <exception>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A statement on the contest table: "%1" stands for the table name.
QString Sql(const char *text)
{
    return QString::fromLatin1(text).arg(ContestTableName);
}

const QString pBand = QStringLiteral("Band");
const QString pNumber = QStringLiteral("Sent_QSO_number");

void BindNullable(TQuery &query, const QString &name, const std::optional<int> &value)
{
    if (value)
        query.BindInt(name, *value);
    else
        query.BindNull(name);
}

const QString MarkNew = QStringLiteral("N");
const QString MarkDuplicate = QStringLiteral("D");

// Runs a step that only refreshes the windows after the table was written; its failure is
// dropped, so it neither undoes nor hides the write.
template <typename Step>
void Refresh(Step &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

std::optional<int> NonNegative(int value)
{
    if (value < 0)
        return std::nullopt;
    return value;
}

}

// ---------------------------------------------------------------- TBandData

TBandData::TBandData(TCustomLog *Log, TBandIndex Index) : Log(Log), BandName(::BandName(Index))
{
}

int TBandData::QSOCount() const
{
    return Log->BandQSOCount(BandName);
}

int TBandData::ValidQSOCount() const
{
    return Log->BandValidCount(BandName);
}

qint64 TBandData::SumPoints() const
{
    return Log->BandSumPoints(BandName);
}

qint64 TBandData::SumQRB() const
{
    return Log->BandSumQRB(BandName);
}

int TBandData::AverageQRB() const
{
    const TBandTotals totals = Log->BandTotals(BandName, TBandFigures::Distance);
    if (totals.ValidCount <= 0)
        return totals.ValidCount;
    return int(RoundHalfEven(double(totals.SumQRB) / totals.ValidCount));
}

void TBandData::GetODX(QString &Call, QString &WWL, int &QRB) const
{
    const TODX odx = Log->BandODX(BandName);
    Call = odx.Call;
    WWL = odx.WWL;
    QRB = odx.QRB;
}

qint64 TBandData::Score() const
{
    return Log->BandScore(BandName);
}

QStringList TBandData::Multipliers() const
{
    return Log->BandMultipliers(BandName);
}

// ---------------------------------------------------------------- TCustomLog

TCustomLog::TCustomLog(const QString &ProgramName, const QString &VersionText, TDatabase *Database)
    : ProgramName(ProgramName), VersionText(VersionText), FDatabase(Database)
{
    ADIFExportFields.fill(true);
    for (TADIFField field : {afSTX, afSRX, afGRIDSQUARE, afQRB, afMY_GRIDSQUARE})
        ADIFExportFields[field] = false;
    LibraryTableName = QStringLiteral("vhfmstr");
    ColumnList = QStringList{QStringLiteral("Date=1"),     QStringLiteral("Time=1"),
                             QStringLiteral("Call=1"),     QStringLiteral("Band=1"),
                             QStringLiteral("Sent_RST=1"), QStringLiteral("Received_RST=1"),
                             QStringLiteral("Mode=1"),     QStringLiteral("Remarks=1")};
    if (Database && !Database->Path().isEmpty()) {
        const QFileInfo file(Database->Path());
        DatabaseName = file.absolutePath();
        TableName = file.fileName();
    }
    for (TBandIndex index = 1; index <= 16; ++index)
        FBandData[index] = std::make_unique<TBandData>(this, index);
}

TCustomLog::~TCustomLog() = default;

TBandData *TCustomLog::BandData(TBandIndex Index) const
{
    if (Index < 1 || Index > 16)
        return nullptr;
    return FBandData[Index].get();
}

int TCustomLog::TextToInt(const QString &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return value;
}

bool TCustomLog::HasTable() const
{
    return FDatabase && FDatabase->Handle();
}

bool TCustomLog::Has(TEntryControl Control) const
{
    return FView && FView->HasControl(Control);
}

QString TCustomLog::Text(TEntryControl Control) const
{
    return Has(Control) ? FView->ControlText(Control) : QString();
}

void TCustomLog::SetText(TEntryControl Control, const QString &Text)
{
    if (Has(Control))
        FView->SetControlText(Control, Text);
}

void TCustomLog::FireChange()
{
    if (OnChange)
        OnChange(this);
}

void TCustomLog::FireEditEnd()
{
    if (OnEditEnd)
        OnEditEnd(this);
}

void TCustomLog::ReopenLogGrid()
{
    if (FView && FView->HasLogGrid())
        FView->ReopenLogGridAtEnd();
}

TDatabase &TCustomLog::Table() const
{
    if (!FDatabase)
        throw EDatabaseError(QStringLiteral("No contest table is open."), SQLITE_MISUSE);
    return *FDatabase;
}

std::unique_ptr<TQuery> TCustomLog::NewQuery(const QString &SQL) const
{
    return std::make_unique<TQuery>(Table(), SQL);
}

bool TCustomLog::IsStored(const TQSORecord &Record) const
{
    std::unique_ptr<TQuery> query = NewQuery(Sql("SELECT 1 FROM %1 WHERE Date=:Date AND Time=:Time AND Band=:Band"
                                                 " AND Call=:Call AND Sent_QSO_number=:Number LIMIT 1"));
    query->BindDate(QStringLiteral("Date"), ParseDMY(Record.Date));
    query->BindTime(QStringLiteral("Time"), ParseHM(Record.Time));
    query->BindText(QStringLiteral("Band"), Record.Band);
    query->BindText(QStringLiteral("Call"), Record.Call);
    query->BindInt(QStringLiteral("Number"), Record.Sent_QSO_number);
    return query->Next();
}

// ---------------------------------------------------------------- entry line

TQSORecord TCustomLog::ReadEntry() const
{
    using C = TEntryControl;
    return MakeQSORecord(Text(C::Date), Text(C::Time), Text(C::Band), Text(C::LabelFrequency), Text(C::Call),
                         Text(C::Sent_RST), TextToInt(Text(C::Sent_QSO_number)), Text(C::Mode),
                         Text(C::Received_RST), Text(C::Received_QSO_number), Text(C::Received_WWL),
                         Text(C::Received_Exchange), Text(C::Remarks), Text(C::Operator));
}

int TCustomLog::EntryQRB()
{
    return QSODistance(ReadEntry());
}

int TCustomLog::EntryAzimuth()
{
    return QSOAzimuth(ReadEntry());
}

int TCustomLog::EntryPoints()
{
    return QSOPoints(ReadEntry());
}

QString TCustomLog::EntryDupeFlag()
{
    return IsDupe(ReadEntry()) ? QStringLiteral("D") : QString();
}

int TCustomLog::NextQSONumber()
{
    return 0;
}

QString TCustomLog::EntryNewDXCCFlag()
{
    return IsNewDXCC(ReadEntry()) ? QStringLiteral("N") : QString();
}

QString TCustomLog::EntryNewExchangeFlag()
{
    return IsNewExchange(ReadEntry()) ? QStringLiteral("N") : QString();
}

QString TCustomLog::EntryNewWWLFlag()
{
    return IsNewWWL(ReadEntry()) ? QStringLiteral("N") : QString();
}

bool TCustomLog::IsEntryComplete()
{
    return true;
}

QList<TEntryControl> TCustomLog::EmptyFields(std::initializer_list<TEntryControl> Controls) const
{
    QList<TEntryControl> empty;
    for (TEntryControl control : Controls)
        if (Has(control) && Text(control).isEmpty())
            empty << control;
    return empty;
}

int TCustomLog::BandNextQSONumber()
{
    if (!Has(TEntryControl::Band) || !HasTable())
        return 0;
    if (EntryState == 1)
        return Text(TEntryControl::Sent_QSO_number).trimmed().toInt();  // 0 without the control
    // The highest number + 1, not the count + 1: after a gap or an import a count would hand
    // out a number that is already taken, and Band + number must name one contact.
    const QString band = Text(TEntryControl::Band);
    const qint64 held = HeldNumber ? HeldNumber(band) : 0;
    qint64 last = held;
    try {
        if (!FBandNumbersKnown) {
            // Every band's highest number once, so that a band changed to while another station
            // holds the table still knows its next number.
            TQuery bands(*FDatabase, Sql("SELECT Band, MAX(Sent_QSO_number) FROM %1 GROUP BY Band"));
            QHash<QString, qint64> numbers;
            while (bands.Next())
                numbers.insert(bands.Text(0), bands.Int64(1));
            FLastNumbers = numbers;
            FBandNumbersKnown = true;
        }
        TQuery query(*FDatabase, Sql("SELECT MAX(Sent_QSO_number) AS Last FROM %1 WHERE Band=:Band"));
        query.BindText(pBand, band);
        qint64 stored = 0;
        if (query.Next())
            stored = query.Int64(QStringLiteral("Last"));
        FLastNumbers.insert(band, stored);
        last = std::max(last, stored);
    } catch (const EDatabaseError &error) {
        // Contacts that wait for the table hold the band's last numbers, and the table gave its
        // own before: the next one is known.
        const auto known = FLastNumbers.constFind(band);
        if (!error.IsBusy() || (held <= 0 && known == FLastNumbers.cend() && !FBandNumbersKnown))
            throw;
        if (known != FLastNumbers.cend())
            last = std::max(last, *known);
    }
    // A number typed or imported at the top of the range has no successor.
    if (last >= std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("No QSO number follows %1").arg(last));
    return int(last + 1);
}

void TCustomLog::ClearEntry()
{
    using C = TEntryControl;
    const QString mode = Text(C::Mode);
    SetText(C::Call, DefaultCall);
    SetText(C::Sent_RST, mode == QLatin1String("CW") || mode == QLatin1String("S/C") ? QStringLiteral("599")
                                                                                     : QStringLiteral("59"));
    SetText(C::Received_RST, mode == QLatin1String("CW") || mode == QLatin1String("C/S") ? QStringLiteral("599")
                                                                                         : QStringLiteral("59"));
    SetText(C::Received_QSO_number, QString());
    SetText(C::Received_WWL, DefaultWWL);
    SetText(C::Received_Exchange, QString());
    SetText(C::Remarks, QString());
    // The number last: when the table cannot answer (another station holds the lock) the field
    // stays empty, so the contact just stored cannot be stored again by a second Enter; the
    // entry window's clock fills it in on its next tick. While a stored contact is edited the
    // field names that contact and is its own next number: it is kept.
    if (EntryState != 1)
        SetText(C::Sent_QSO_number, QString());
    SetText(C::Sent_QSO_number, QString::number(NextQSONumber()));
    if (FView) {
        try {
            FView->FocusCall();
        } catch (const std::exception &) {
            // The entry line is cleared; a focus that cannot be set does not matter.
        }
    }
}

void TCustomLog::CheckEntry() const
{
    const TQSORecord record = ReadEntry();
    // What the entry line stores, the program's own exports write and its imports read back.
    if (!IsEntryCallText(record.Call))
        throw EConvertError(QStringLiteral("The contact was not stored: '%1' is not a call (letters, digits and \"/\","
                                           " with a digit or a \"?\" for one not copied, at most %2 characters).")
                                .arg(record.Call.left(40))
                                .arg(MaxCallLength));
    const QDate date = ParseDMY(record.Date);
    if (!IsContactDate(date))
        throw EConvertError(QStringLiteral("The contact was not stored: '%1' is not a date from %2 to %3.")
                                .arg(record.Date)
                                .arg(FirstContactYear)
                                .arg(LastContactYear()));
    ParseHM(record.Time);
    if (!record.Received_QSO_number.isEmpty())
        TextToInt(record.Received_QSO_number);
}

bool TCustomLog::SaveEntry()
{
    using C = TEntryControl;
    // Everything is converted and computed before the table is touched, so a failure leaves the
    // table, the entry line and EntryState as they were.
    CheckEntry();
    const TQSORecord record = ReadEntry();
    const QDate date = ParseDMY(record.Date);
    const QTime time = ParseHM(record.Time);
    std::optional<int> received;
    if (!record.Received_QSO_number.isEmpty())
        received = TextToInt(record.Received_QSO_number);
    // The earlier contacts by the type's queries; the figures by the one rule the rescoring
    // follows too, so a new contact and an edit store what a rescoring would give them.
    TEarlierContacts earlier;
    earlier.Duplicate = !EntryDupeFlag().isEmpty();
    earlier.NewWWL = !EntryNewWWLFlag().isEmpty();
    earlier.NewExchange = !EntryNewExchangeFlag().isEmpty();
    TContactFigures figures = ScoreContact(record, true, earlier);
    figures.NewDXCC = EntryNewDXCCFlag();
    const bool editing = EntryState == 1;
    // An edit, the rescoring of what it changes and their writes are one transaction.
    std::optional<TTransaction> transaction;
    if (editing)
        transaction.emplace(Table());
    // Band and number name one contact: an edit must not move a contact onto a number its band
    // already holds (deleting, claiming or editing that number would then hit both).
    if (editing && (record.Band != EditedBand || record.Sent_QSO_number != EditedNumber)) {
        TQuery taken(*FDatabase, Sql("SELECT 1 FROM %1 WHERE Band=:Band AND Sent_QSO_number=:Sent_QSO_number LIMIT 1"));
        taken.BindText(pBand, record.Band);
        taken.BindInt(pNumber, record.Sent_QSO_number);
        if (taken.Next())
            throw EConvertError(QStringLiteral("Number %1 is already used on %2.")
                                    .arg(record.Sent_QSO_number)
                                    .arg(record.Band));
    }

    qint64 storedRowId = 0;
    if (editing) {
        // An edit keeps the row's Freq and Operator: neither is loaded into the entry line. A Freq
        // off the contact's band (an edit moved it to another one) is not kept.
        QString freq;
        std::optional<TQSORecord> before;
        {
            TQuery stored(Table(), Sql("SELECT * FROM %1 WHERE ") + QSOKeyCondition());
            BindQSOKey(stored, EditedKey);
            if (stored.Next()) {
                before = QSORecordFromRow(stored);
                freq = before->Freq;
            }
        }
        TQuery query(Table(), Sql("UPDATE %1 SET Date=:Date, Time=:Time, Call=:Call, BaseCall=:BaseCall, Band=:Band,"
                                  " Mode=:Mode, Sent_RST=:Sent_RST, Sent_QSO_number=:Sent_QSO_number,"
                                  " Received_RST=:Received_RST, Received_QSO_number=:Received_QSO_number,"
                                  " Received_WWL=:Received_WWL, Received_Exchange=:Received_Exchange,"
                                  " QSO_points=:QSO_Points, QSO_distance=:QSO_distance, QSO_azimuth=:QSO_azimuth,"
                                  " New_Exchange=:New_Exchange, New_WWL=:New_WWL, New_DXCC=:New_DXCC,"
                                  " Duplicate_QSO=:Duplicate_QSO, Remarks=:Remarks, Freq=:Freq WHERE ")
                                  + QSOKeyCondition());
        query.BindDate(QStringLiteral("Date"), date);
        query.BindTime(QStringLiteral("Time"), time);
        query.BindText(QStringLiteral("Call"), record.Call);
        query.BindText(QStringLiteral("BaseCall"), BaseCall(record.Call));
        query.BindText(pBand, record.Band);
        query.BindText(QStringLiteral("Mode"), record.Mode);
        query.BindText(QStringLiteral("Sent_RST"), record.Sent_RST);
        query.BindInt(pNumber, record.Sent_QSO_number);
        query.BindText(QStringLiteral("Received_RST"), record.Received_RST);
        if (received)
            query.BindInt(QStringLiteral("Received_QSO_number"), *received);
        else
            query.BindNull(QStringLiteral("Received_QSO_number"));
        query.BindText(QStringLiteral("Received_WWL"), record.Received_WWL);
        query.BindText(QStringLiteral("Received_Exchange"), record.Received_Exchange);
        BindNullable(query, QStringLiteral("QSO_Points"), figures.Points);
        BindNullable(query, QStringLiteral("QSO_distance"), figures.Distance);
        BindNullable(query, QStringLiteral("QSO_azimuth"), figures.Azimuth);
        query.BindText(QStringLiteral("New_Exchange"), figures.NewExchange);
        query.BindText(QStringLiteral("New_WWL"), figures.NewWWL);
        query.BindText(QStringLiteral("New_DXCC"), figures.NewDXCC);
        query.BindText(QStringLiteral("Duplicate_QSO"), figures.Duplicate);
        query.BindText(QStringLiteral("Remarks"), record.Remarks);
        query.BindText(QStringLiteral("Freq"), FreqOnBand(freq, record.Band));
        BindQSOKey(query, EditedKey);
        query.Exec();
        if (Table().Changes() == 0)
            throw EDatabaseError(QStringLiteral("The contact being edited (%1, number %2, %3) is no longer in the log.")
                                     .arg(EditedBand)
                                     .arg(EditedNumber)
                                     .arg(EditedCall),
                                 SQLITE_NOTFOUND);
        storedRowId = EditedKey.RowId;
        // The band's other contacts are scored against the edited one: what its old and new
        // values reach is scored again (on both bands when the band changed).
        std::vector<TQSORecord> reached{record};
        if (before)
            reached.push_back(*before);
        RescoreContacts(record.Band, reached);
        if (before && before->Band != record.Band)
            RescoreContacts(before->Band, reached);
        transaction->Commit();
    } else {
        TContactRow row;
        row.Date = date;
        row.Time = time;
        row.Band = record.Band;
        row.Freq = FrequencyToFreqText(FView ? FView->LabelFrequencyHz() : 0);
        row.SentNumber = record.Sent_QSO_number;
        row.Call = record.Call;
        row.Mode = record.Mode;
        row.SentRST = record.Sent_RST;
        row.ReceivedRST = record.Received_RST;
        row.ReceivedNumber = received;
        row.ReceivedExchange = record.Received_Exchange;
        row.ReceivedWWL = record.Received_WWL;
        row.Remarks = record.Remarks;
        row.Operator = Text(C::Operator);
        storedRowId = TContactWriter(*this).Write(row, figures);
        qint64 &last = FLastNumbers[record.Band];
        last = std::max(last, qint64(record.Sent_QSO_number));
    }

    // The contact is stored: what follows only refreshes the windows, and a failure there must
    // not look like a failed save.
    EntryState = 0;
    SaveNotice.clear();
    // The station's own contacts, for "Delete last QSO": a new one is added, an edited one
    // takes its new key. A failure to read the key back leaves the list as it was.
    Refresh([&] {
        const std::optional<TQSOKey> key = ReadQSOKey(Table(), storedRowId);
        if (!key)
            return;
        const auto own = std::find_if(StoredKeys.begin(), StoredKeys.end(),
                                      [&](const TQSOKey &k) { return k.RowId == storedRowId; });
        if (own != StoredKeys.end())
            *own = *key;
        else if (!editing)
            StoredKeys.push_back(*key);
    });
    // The number came from the band's highest one when the line was cleared; another station
    // may have stored a contact with it since. It was given on the air, so it stays, but the
    // operator is told and can renumber the contact by editing it.
    Refresh([&] {
        TQSOKey stored;
        stored.RowId = storedRowId;
        stored.Band = record.Band;
        stored.Number = record.Sent_QSO_number;
        if (const std::optional<QString> other = OtherCallWithNumber(Table(), stored))
            SaveNotice = QStringLiteral("Number %1 on %2 is also used by %3").arg(stored.Number).arg(stored.Band, *other);
    });
    if (editing && FView)
        Refresh([this] { FView->SetLogGridFilter(TGridFilter{}); });
    Refresh([this] { ReopenLogGrid(); });
    Refresh([this] { ClearEntry(); });
    FireChange();
    if (editing)
        Refresh([this] { FireEditEnd(); });
    return true;
}

bool TCustomLog::DeleteQSO(const QString &Band, int Number)
{
    const std::optional<TQSOKey> key = FindQSOKey(Table(), Band, Number);
    return key && DeleteQSO(*key);
}

bool TCustomLog::DeleteQSO(const TQSOKey &Key)
{
    TQuery query(Table(), Sql("DELETE FROM %1 WHERE ") + QSOKeyCondition());
    BindQSOKey(query, Key);
    query.Exec();
    const bool deleted = Table().Changes() > 0;
    std::erase_if(StoredKeys, [&](const TQSOKey &k) { return k.RowId == Key.RowId; });
    // The contact is gone: a failure to refresh the windows must not look like a failed delete.
    const bool editing = EntryState == 1;
    EntryState = 0;
    if (FView && FView->HasLogGrid())
        Refresh([this] { FView->SetLogGridFilter(TGridFilter{}); });
    Refresh([this] { ReopenLogGrid(); });
    Refresh([this] { ClearEntry(); });
    if (editing)
        Refresh([this] { FireEditEnd(); });
    return deleted;
}

// ---------------------------------------------------------------- edit and claim cycle

bool TCustomLog::LoadQSOForEdit(const QString &Band, int Number)
{
    if (!HasTable())
        return false;
    const std::optional<TQSOKey> key = FindQSOKey(*FDatabase, Band, Number);
    return key && LoadQSOForEdit(*key);
}

bool TCustomLog::LoadQSOForEdit(const TQSOKey &Key)
{
    using C = TEntryControl;
    if (!HasTable())
        return false;
    TQuery row(*FDatabase, Sql("SELECT * FROM %1 WHERE ") + QSOKeyCondition());
    BindQSOKey(row, Key);
    if (!row.Next())
        return false;
    EditedKey = Key;
    EntryState = 1;
    EditedBand = row.Text(pBand);
    EditedNumber = row.Int(pNumber);
    EditedCall = row.Text(QStringLiteral("Call"));
    auto numberText = [&row](const QString &column) {
        const int value = row.Int(column);
        return value > 0 ? QString::number(value) : QString();
    };
    SetText(C::Sent_QSO_number, numberText(pNumber));
    SetText(C::Received_QSO_number, numberText(QStringLiteral("Received_QSO_number")));
    SetText(C::Date, DateToDMY(row.Date(QStringLiteral("Date"))));
    SetText(C::Time, TimeToHM(row.Time(QStringLiteral("Time"))));
    const std::pair<C, const char *> texts[] = {
        {C::Band, "Band"},         {C::Mode, "Mode"},
        {C::Call, "Call"},         {C::Sent_RST, "Sent_RST"},
        {C::Received_RST, "Received_RST"}, {C::Received_WWL, "Received_WWL"},
        {C::Received_Exchange, "Received_Exchange"}, {C::Remarks, "Remarks"},
    };
    for (const auto &[control, column] : texts)
        SetText(control, row.Text(QString::fromLatin1(column)));
    if (FView) {
        SavedFilter = FView->LogGridFilter();
        FView->FilterLogGridToContact(EditedBand, EditedNumber);
    }
    return true;
}

void TCustomLog::CancelEdit()
{
    EntryState = 0;
    if (FView)
        FView->SetLogGridFilter(SavedFilter);
    ClearEntry();
    FireEditEnd();
}

void TCustomLog::ClaimQSO(const QString &Band, int Number)
{
    if (const std::optional<TQSOKey> key = FindQSOKey(Table(), Band, Number))
        ClaimQSO(*key);
}

void TCustomLog::UnclaimQSO(const QString &Band, int Number)
{
    if (const std::optional<TQSOKey> key = FindQSOKey(Table(), Band, Number))
        UnclaimQSO(*key);
}

void TCustomLog::ClaimQSO(const TQSOKey &Key)
{
    TTransaction transaction(Table());
    std::optional<TQSORecord> claimed;
    {
        TQuery row(*FDatabase, Sql("SELECT * FROM %1 WHERE ") + QSOKeyCondition());
        BindQSOKey(row, Key);
        if (row.Next())
            claimed = QSORecordFromRow(row);
    }
    if (!claimed)
        return;
    TQuery update(*FDatabase, Sql("UPDATE %1 SET QSO_points=:QSO_points, Duplicate_QSO=:Duplicate_QSO,"
                                  " QSO_distance=:QSO_distance, QSO_azimuth=:QSO_azimuth WHERE rowid=:RowId"));
    TEarlierContacts earlier;
    earlier.Duplicate = IsDupe(*claimed);
    const TContactFigures figures = ScoreContact(*claimed, true, earlier);
    BindNullable(update, QStringLiteral("QSO_points"), figures.Points);
    // A duplicate keeps its "D", so the rescoring below gives it its points as soon as the
    // earlier contact is no longer valid.
    update.BindText(QStringLiteral("Duplicate_QSO"), figures.Duplicate);
    BindNullable(update, QStringLiteral("QSO_distance"), figures.Distance);
    BindNullable(update, QStringLiteral("QSO_azimuth"), figures.Azimuth);
    update.BindInt64(QStringLiteral("RowId"), Key.RowId);
    update.Exec();
    RescoreBand(Key.Band);
    transaction.Commit();
    FireChange();
}

void TCustomLog::UnclaimQSO(const TQSOKey &Key)
{
    TTransaction transaction(Table());
    TQuery update(*FDatabase, Sql("UPDATE %1 SET QSO_points=0, Duplicate_QSO=NULL WHERE ") + QSOKeyCondition());
    BindQSOKey(update, Key);
    update.Exec();
    if (FDatabase->Changes() == 0)
        return;
    RescoreBand(Key.Band);
    transaction.Commit();
    FireChange();
}

// ---------------------------------------------------------------- contact figures

int TCustomLog::QSODistance(const TQSORecord &Record)
{
    return QRB(OwnWWL, Record.Received_WWL);
}

TContactFigures TCustomLog::ScoreContact(const TQSORecord &Record, bool Claimed, const TEarlierContacts &Earlier)
{
    TContactFigures figures;
    figures.Points = Claimed ? NonNegative(PointsOf(Record, Earlier.Duplicate)) : std::optional<int>(0);
    figures.Duplicate = Claimed && Earlier.Duplicate ? MarkDuplicate : QString();
    figures.Distance = NonNegative(QSODistance(Record));
    figures.Azimuth = NonNegative(QSOAzimuth(Record));
    figures.NewWWL = Earlier.NewWWL ? MarkNew : QString();
    figures.NewExchange = Earlier.NewExchange ? MarkNew : QString();
    return figures;
}

int TCustomLog::QSOPoints(const TQSORecord &Record)
{
    return PointsOf(Record, IsDupe(Record));
}

int TCustomLog::PointsOf(const TQSORecord &Record, bool)
{
    return QSODistance(Record);
}

int TCustomLog::QSOAzimuth(const TQSORecord &Record)
{
    const int azimuth = Azimuth(OwnWWL, Record.Received_WWL);
    return azimuth > 360 ? -1 : azimuth;
}

bool TCustomLog::IsNewExchange(const TQSORecord &)
{
    return false;
}

bool TCustomLog::IsNewWWL(const TQSORecord &)
{
    return false;
}

bool TCustomLog::IsNewDXCC(const TQSORecord &)
{
    return false;
}

bool TCustomLog::IsDupe(const TQSORecord &)
{
    return false;
}

QString TCustomLog::DupeKey(const TQSORecord &) const
{
    return QString();
}

QString TCustomLog::NewWWLKey(const TQSORecord &) const
{
    return QString();
}

QString TCustomLog::NewExchangeKey(const TQSORecord &) const
{
    return QString();
}

QString TCustomLog::ScoreLine()
{
    return QString();
}

qint64 TCustomLog::BandScore(const QString &)
{
    return 0;
}

QString TCustomLog::SpotComment()
{
    return QString();
}

QStringList TCustomLog::BandMultipliers(const QString &)
{
    return {};
}

// ---------------------------------------------------------------- band figures

// The band's valid contacts: QSO_points>0 selects the partial index ByBandDistance, which holds
// every column these read. Points are never stored negative, so the sum over valid contacts is
// the sum over all of the band's rows.
qint64 TCustomLog::BandValue(const char *SQL, const QString &Band) const
{
    if (!HasTable())
        return 0;
    TQuery query(*FDatabase, Sql(SQL));
    query.BindText(pBand, Band);
    return query.Next() ? query.Int64(0) : 0;
}

TBandFigureTally *TCustomLog::Tally() const
{
    if (!HasTable())
        return nullptr;
    if (!FTally || FTallyHandle != FDatabase->Handle()) {
        FTally = std::make_unique<TBandFigureTally>(*FDatabase);
        FTallyHandle = FDatabase->Handle();
    }
    return FTally->Follow() ? FTally.get() : nullptr;
}

int TCustomLog::BandQSOCount(const QString &Band) const
{
    if (const TBandFigureTally *tally = Tally())
        return tally->Band(Band).QSOCount;
    return int(BandValue("SELECT COUNT(*) AS QSOs FROM %1 WHERE Band=:Band", Band));
}

int TCustomLog::BandValidCount(const QString &Band) const
{
    if (const TBandFigureTally *tally = Tally())
        return tally->Band(Band).ValidCount;
    return int(BandValue("SELECT COUNT(*) AS ValidQSOs FROM %1 WHERE Band=:Band AND QSO_points>0", Band));
}

qint64 TCustomLog::BandSumPoints(const QString &Band) const
{
    if (const TBandFigureTally *tally = Tally())
        return tally->Band(Band).SumPoints;
    return BandValue("SELECT SUM(QSO_points) AS SumPoints FROM %1 WHERE Band=:Band AND QSO_points>0", Band);
}

qint64 TCustomLog::BandSumQRB(const QString &Band) const
{
    if (const TBandFigureTally *tally = Tally())
        return tally->Band(Band).SumQRB;
    return BandValue("SELECT SUM(QSO_distance) AS SumQRB FROM %1 WHERE Band=:Band AND QSO_points>0", Band);
}

TBandTotals TCustomLog::BandTotals(const QString &Band, TBandFigures Figures) const
{
    TBandTotals totals;
    if (const TBandFigureTally *tally = Tally()) {
        const TBandCounts &counts = tally->Band(Band);
        totals.ValidCount = counts.ValidCount;
        totals.SumQRB = counts.SumQRB;
        if (Figures != TBandFigures::Distance)
            totals.SumPoints = counts.SumPoints;
        if (Figures == TBandFigures::ScoreAndNewWWL)
            totals.NewWWLCount = counts.NewWWLCount;
        return totals;
    }
    if (!HasTable())
        return totals;
    const char *sql = "SELECT COUNT(*) AS Valid, SUM(QSO_distance) AS SumQRB, 0 AS SumPoints, 0 AS NewWWL"
                      " FROM %1 WHERE Band=:Band AND QSO_points>0";
    if (Figures == TBandFigures::Score)
        sql = "SELECT COUNT(*) AS Valid, SUM(QSO_distance) AS SumQRB, SUM(QSO_points) AS SumPoints, 0 AS NewWWL"
              " FROM %1 WHERE Band=:Band AND QSO_points>0";
    else if (Figures == TBandFigures::ScoreAndNewWWL)
        sql = "SELECT COUNT(*) AS Valid, SUM(QSO_distance) AS SumQRB, SUM(QSO_points) AS SumPoints,"
              " COUNT(New_WWL) AS NewWWL FROM %1 WHERE Band=:Band AND QSO_points>0";
    TQuery query(*FDatabase, Sql(sql));
    query.BindText(pBand, Band);
    if (query.Next()) {
        totals.ValidCount = query.Int(QStringLiteral("Valid"));
        totals.SumQRB = query.Int64(QStringLiteral("SumQRB"));
        totals.SumPoints = query.Int64(QStringLiteral("SumPoints"));
        totals.NewWWLCount = query.Int(QStringLiteral("NewWWL"));
    }
    return totals;
}

TODX TCustomLog::BandODX(const QString &Band) const
{
    TODX odx;
    if (!HasTable())
        return odx;
    TQuery query(*FDatabase, Sql("SELECT Call AS CODXC_Call, Received_WWL AS CODXC_WWL, QSO_distance AS CODXC_QRB"
                                 " FROM %1 WHERE Band=:Band AND QSO_points>0"
                                 " ORDER BY QSO_distance DESC LIMIT 1"));
    query.BindText(pBand, Band);
    if (query.Next()) {
        odx.Call = query.Text(QStringLiteral("CODXC_Call"));
        odx.WWL = query.Text(QStringLiteral("CODXC_WWL"));
        odx.QRB = query.Int(QStringLiteral("CODXC_QRB"));
    }
    return odx;
}

std::vector<TModeExchangeCount> TCustomLog::BandModeExchangeCounts(const QString &Band) const
{
    if (const TBandFigureTally *tally = Tally())
        return tally->ModeExchangeCounts(Band);
    std::vector<TModeExchangeCount> counts;
    if (!HasTable())
        return counts;
    TQuery query(*FDatabase, Sql("SELECT Mode, Received_Exchange, COUNT(*) AS QSOs FROM %1"
                                 " WHERE Band=:Band AND QSO_points>0 GROUP BY Mode, Received_Exchange"
                                 " ORDER BY Mode, Received_Exchange"));
    query.BindText(pBand, Band);
    while (query.Next())
        counts.push_back({query.Text(0), query.Text(1), query.Int(2)});
    return counts;
}

bool TCustomLog::BandSummary(const QString &Band, int &ValidCount, qint64 &SumPoints, QString &ODXCall, int &ODXQRB,
                             QString &ODXWWL)
{
    if (!Has(TEntryControl::Band) || !HasTable())
        return false;
    const TBandTotals totals = BandTotals(Band, TBandFigures::Score);
    const TODX odx = BandODX(Band);
    ValidCount = totals.ValidCount;
    SumPoints = totals.SumPoints;
    ODXCall = odx.Call;
    ODXQRB = odx.QRB;
    ODXWWL = odx.WWL;
    return true;
}

// ---------------------------------------------------------------- rescoring

struct TCustomLog::TStoredRow {
    qint64 RowId = 0;
    TQSORecord Record;
    std::optional<int> Points;
    std::optional<int> Distance;
    std::optional<int> Azimuth;
    QString Duplicate;
    QString NewWWL;
    QString NewExchange;
    QString Order;  // date and time: the order of contacts that share a number
};

// The rescoring reads these columns by position: a walk over every contact reads each row once,
// and scoring needs none of its date, time, frequency, reports, remarks and operator.
namespace {
enum TRescoreColumn {
    rcRowId, rcBand, rcNumber, rcCall, rcMode, rcReceivedNumber, rcWWL, rcExchange, rcPoints, rcDistance,
    rcAzimuth, rcDuplicate, rcNewWWL, rcNewExchange, rcDate, rcTime
};
const char RescoreColumns[] = "rowid, Band, Sent_QSO_number, Call, Mode, Received_QSO_number, Received_WWL,"
                              " Received_Exchange, QSO_points, QSO_distance, QSO_azimuth, Duplicate_QSO, New_WWL,"
                              " New_Exchange, Date, Time";

std::optional<int> NullableInt(const TQuery &row, int column)
{
    if (row.IsNull(column))
        return std::nullopt;
    return row.Int(column);
}

// The lowest number of a valid contact of the band per key, filled in number order: what the
// entry line's queries ask of the earlier valid contacts ("Sent_QSO_number<:number").
class TFirstValid {
public:
    bool HasBefore(const QString &Key, int Number) const
    {
        if (Key.isEmpty())
            return false;
        const auto first = FNumbers.constFind(Key);
        return first != FNumbers.constEnd() && *first < Number;
    }
    void Add(const QString &Key, int Number)
    {
        // The first one stays: the rows come in number order.
        if (!Key.isEmpty() && !FNumbers.contains(Key))
            FNumbers.insert(Key, Number);
    }
    void Clear() { FNumbers.clear(); }

private:
    QHash<QString, int> FNumbers;
};
}

void TCustomLog::RecalculateScore()
{
    if (!HasTable())
        return;
    TTransaction transaction(*FDatabase);
    RescoreBands({});
    transaction.Commit();
    FireChange();
}

int TCustomLog::RescoreBand(const QString &Band, const QSet<qint64> &Added)
{
    TQuery rows(*FDatabase, Sql("SELECT %2 FROM %1 WHERE Band=:Band ORDER BY Band, Sent_QSO_number, Date, Time")
                                .arg(QString::fromLatin1(RescoreColumns)));
    rows.BindText(pBand, Band);
    return WalkRows(ReadRows(rows), nullptr, Added, true).Written;
}

int TCustomLog::RescoreBands(const QStringList &Bands, bool Write)
{
    if (Bands.isEmpty()) {
        TQuery rows(Table(), Sql("SELECT %2 FROM %1 ORDER BY Band, Sent_QSO_number, Date, Time")
                                 .arg(QString::fromLatin1(RescoreColumns)));
        return WalkRows(ReadRows(rows), nullptr, {}, Write).Written;
    }
    TQuery rows(Table(), Sql("SELECT %2 FROM %1 WHERE Band=:Band ORDER BY Band, Sent_QSO_number, Date, Time")
                             .arg(QString::fromLatin1(RescoreColumns)));
    int written = 0;
    for (const QString &band : Bands) {
        rows.BindText(pBand, band);
        written += WalkRows(ReadRows(rows), nullptr, {}, Write).Written;
    }
    return written;
}

// The keys a partial walk holds every row of: a key outside them keeps what the row holds.
struct TCustomLog::TRescoreScope {
    QSet<QString> Dupes;
    QSet<QString> WWLs;
    QSet<QString> Exchanges;
};

int TCustomLog::RescoreContacts(const QString &Band, const std::vector<TQSORecord> &Records)
{
    // A contact's points depend only on the earlier valid contacts of its duplicate key, its
    // marks on those of its subsquare or exchange. So the rows of the records' duplicate keys are
    // walked first; the marks then follow the records' own subsquares and exchanges and those of
    // every contact whose validity that walk changed. Each key's rows are read by an index.
    TRescoreScope scope;
    QSet<QString> baseCalls;
    for (const TQSORecord &record : Records) {
        if (const QString key = DupeKey(record); !key.isEmpty()) {
            scope.Dupes.insert(key);
            baseCalls.insert(BaseCall(record.Call));
        }
    }
    // "+Band" keeps the planner on ByBaseCall: a call has few rows, a band has thousands.
    std::vector<TStoredRow> rows = ReadKeyRows(Band, "+Band=:Band AND BaseCall IN %2", baseCalls);
    const TWalk dupes = WalkRows(rows, &scope, {}, false);

    std::vector<TQSORecord> marked = Records;
    for (const TStoredRow &row : rows)
        if (dupes.Revalued.contains(row.RowId))
            marked.push_back(row.Record);
    QSet<QString> wwls;
    for (const TQSORecord &record : marked) {
        if (const QString key = KeepsNewWWL() ? NewWWLKey(record) : QString(); !key.isEmpty()) {
            scope.WWLs.insert(key);
            wwls.insert(record.Received_WWL);
        }
        if (const QString key = KeepsNewExchange() ? NewExchangeKey(record) : QString(); !key.isEmpty())
            scope.Exchanges.insert(key);
    }
    // The marks of contacts before the first place the edit changed stay as they are.
    int from = std::numeric_limits<int>::max();
    for (const TQSORecord &record : marked)
        from = std::min(from, record.Sent_QSO_number);
    QSet<qint64> read;
    for (const TStoredRow &row : rows)
        read.insert(row.RowId);
    const auto readMore = [&](std::vector<TStoredRow> more) {
        for (TStoredRow &row : more)
            if (!read.contains(row.RowId)) {
                read.insert(row.RowId);
                rows.push_back(std::move(row));
            }
    };
    // A subsquare has few rows: ByWWL holds them.
    readMore(ReadKeyRows(Band, "+Band=:Band AND Received_WWL IN %2", wwls));
    // An exchange's marks follow only its first valid contact. Up to the first valid contact
    // whose validity the edit left alone, every valid one has changed or is read anyway, and
    // every mark that can change lies from the changed place up to it: past it each contact
    // keeps an earlier valid one. Its valid contacts come from ByBandMode in number order, the
    // others (which only carry a mark) from ByBand between the two numbers.
    QSet<int> changedNumbers;
    for (const TQSORecord &record : Records)
        changedNumbers.insert(record.Sent_QSO_number);
    QSet<std::pair<QString, QString>> modeExchanges;
    for (const TQSORecord &record : marked)
        if (KeepsNewExchange() && !NewExchangeKey(record).isEmpty())
            modeExchanges.insert({record.Mode, record.Received_Exchange});
    std::optional<TQuery> valid;
    if (!modeExchanges.isEmpty())
        valid.emplace(*FDatabase, Sql("SELECT %2 FROM %1 WHERE Band=:Band AND Mode=:Mode AND Received_Exchange=:Exchange"
                                      " AND QSO_points>0 ORDER BY Sent_QSO_number")
                                      .arg(QString::fromLatin1(RescoreColumns)));
    for (const auto &[mode, exchange] : std::as_const(modeExchanges)) {
        valid->BindText(pBand, Band);
        valid->BindText(QStringLiteral("Mode"), mode);
        valid->BindText(QStringLiteral("Exchange"), exchange);
        std::optional<int> unchanged;
        std::vector<TStoredRow> more;
        while (valid->Next()) {
            TStoredRow row = ReadRow(*valid);
            const int number = row.Record.Sent_QSO_number;
            if (unchanged && number > *unchanged)
                break;
            if (!unchanged && !dupes.Revalued.contains(row.RowId) && !changedNumbers.contains(number))
                unchanged = number;
            more.push_back(std::move(row));
        }
        valid->Reset();
        readMore(std::move(more));
        if (unchanged && *unchanged < from)
            continue;
        readMore(ReadKeyRows(Band,
                             "Band=:Band AND Sent_QSO_number>=:From AND Sent_QSO_number<=:Upto"
                             " AND IFNULL(QSO_points,0)<=0 AND Mode=:Mode AND Received_Exchange IN %2",
                             {exchange},
                             {{QStringLiteral("From"), QString::number(from)},
                              {QStringLiteral("Upto"), QString::number(unchanged.value_or(std::numeric_limits<int>::max()))},
                              {QStringLiteral("Mode"), mode}}));
    }
    std::sort(rows.begin(), rows.end(), [](const TStoredRow &a, const TStoredRow &b) {
        return std::tie(a.Record.Sent_QSO_number, a.Order) < std::tie(b.Record.Sent_QSO_number, b.Order);
    });
    return WalkRows(rows, &scope, {}, true).Written;
}

std::vector<TCustomLog::TStoredRow> TCustomLog::ReadKeyRows(const QString &Band, const char *Condition,
                                                            const QSet<QString> &Values,
                                                            const QList<std::pair<QString, QString>> &Binds)
{
    if (Values.isEmpty())
        return {};
    QStringList names;
    for (int i = 0; i < Values.size(); ++i)
        names << QStringLiteral(":K%1").arg(i);
    TQuery rows(*FDatabase, Sql("SELECT %3 FROM %1 WHERE %2 ORDER BY Sent_QSO_number, Date, Time")
                                .arg(QString::fromLatin1(Condition)
                                         .arg(QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')')),
                                     QString::fromLatin1(RescoreColumns)));
    rows.BindText(pBand, Band);
    for (const auto &[name, value] : Binds)
        rows.BindText(name, value);
    int i = 0;
    for (const QString &value : Values)
        rows.BindText(QStringLiteral("K%1").arg(i++), value);
    return ReadRows(rows);
}

std::vector<TCustomLog::TStoredRow> TCustomLog::ReadRows(TQuery &Rows)
{
    std::vector<TStoredRow> stored;
    while (Rows.Next())
        stored.push_back(ReadRow(Rows));
    Rows.Reset();
    return stored;
}

TCustomLog::TStoredRow TCustomLog::ReadRow(const TQuery &Rows)
{
    TStoredRow row;
    row.RowId = Rows.Int64(rcRowId);
    TQSORecord &record = row.Record;
    record.Band = Rows.Text(rcBand);
    record.Sent_QSO_number = Rows.Int(rcNumber);
    record.Call = Rows.Text(rcCall);
    record.Mode = Rows.Text(rcMode);
    record.Received_QSO_number = Rows.Text(rcReceivedNumber);
    record.Received_WWL = Rows.Text(rcWWL);
    record.Received_Exchange = Rows.Text(rcExchange);
    row.Order = Rows.Text(rcDate) + QLatin1Char(' ') + Rows.Text(rcTime);
    row.Points = NullableInt(Rows, rcPoints);
    row.Distance = NullableInt(Rows, rcDistance);
    row.Azimuth = NullableInt(Rows, rcAzimuth);
    row.Duplicate = Rows.Text(rcDuplicate);
    row.NewWWL = Rows.Text(rcNewWWL);
    row.NewExchange = Rows.Text(rcNewExchange);
    return row;
}

TCustomLog::TWalk TCustomLog::WalkRows(const std::vector<TStoredRow> &Rows, const TRescoreScope *Scope,
                                       const QSet<qint64> &Added, bool Write)
{
    // The rows come in band and number order (Scope: the rows of its keys, of one band).
    std::optional<TQuery> update;
    if (Write)
        update.emplace(*FDatabase, Sql("UPDATE %1 SET QSO_points=:QSO_points, Duplicate_QSO=:Duplicate_QSO,"
                                       " QSO_distance=:QSO_distance, QSO_azimuth=:QSO_azimuth, New_WWL=:New_WWL,"
                                       " New_Exchange=:New_Exchange WHERE rowid=:RowId"));
    const bool keepsNewWWL = KeepsNewWWL();
    const bool keepsNewExchange = KeepsNewExchange();
    const auto inScope = [](const QSet<QString> *keys, const QString &key) {
        return !keys || key.isEmpty() || keys->contains(key);
    };
    TWalk walk;
    TFirstValid dupes;
    TFirstValid subsquares;
    TFirstValid exchanges;
    const QString *band = nullptr;
    for (const TStoredRow &row : Rows) {
        const TQSORecord &record = row.Record;
        if (!band || record.Band != *band) {
            band = &record.Band;
            dupes.Clear();
            subsquares.Clear();
            exchanges.Clear();
        }
        const int number = record.Sent_QSO_number;
        const QString dupeKey = DupeKey(record);
        const QString wwlKey = keepsNewWWL ? NewWWLKey(record) : QString();
        const QString exchangeKey = keepsNewExchange ? NewExchangeKey(record) : QString();

        // A contact at 0 points without "D" is unclaimed, or was not scorable when it was saved:
        // it stays at 0.
        const bool claimed = row.Points.value_or(0) > 0 || !row.Duplicate.isEmpty();
        TEarlierContacts earlier;
        earlier.Duplicate = inScope(Scope ? &Scope->Dupes : nullptr, dupeKey) ? dupes.HasBefore(dupeKey, number)
                                                                               : !row.Duplicate.isEmpty();
        earlier.NewWWL = !wwlKey.isEmpty() && !subsquares.HasBefore(wwlKey, number);
        earlier.NewExchange = !exchangeKey.isEmpty() && !exchanges.HasBefore(exchangeKey, number);
        TContactFigures figures = ScoreContact(record, claimed, earlier);
        if (!claimed && earlier.Duplicate && Added.contains(row.RowId))
            figures.Duplicate = MarkDuplicate;
        const bool valid = figures.Points.value_or(0) > 0;
        if (valid) {
            dupes.Add(dupeKey, number);
            subsquares.Add(wwlKey, number);
            exchanges.Add(exchangeKey, number);
        }
        if (valid != (row.Points.value_or(0) > 0))
            walk.Revalued.insert(row.RowId);
        if (!keepsNewWWL || !inScope(Scope ? &Scope->WWLs : nullptr, wwlKey))
            figures.NewWWL = row.NewWWL;
        if (!keepsNewExchange || !inScope(Scope ? &Scope->Exchanges : nullptr, exchangeKey))
            figures.NewExchange = row.NewExchange;

        if (figures.Points == row.Points && figures.Duplicate == row.Duplicate && figures.Distance == row.Distance
            && figures.Azimuth == row.Azimuth && figures.NewWWL == row.NewWWL
            && figures.NewExchange == row.NewExchange)
            continue;
        ++walk.Written;
        if (!update)
            continue;
        BindNullable(*update, QStringLiteral("QSO_points"), figures.Points);
        update->BindText(QStringLiteral("Duplicate_QSO"), figures.Duplicate);
        BindNullable(*update, QStringLiteral("QSO_distance"), figures.Distance);
        BindNullable(*update, QStringLiteral("QSO_azimuth"), figures.Azimuth);
        update->BindText(QStringLiteral("New_WWL"), figures.NewWWL);
        update->BindText(QStringLiteral("New_Exchange"), figures.NewExchange);
        update->BindInt64(QStringLiteral("RowId"), row.RowId);
        update->Exec();
    }
    return walk;
}
