#include "reports/contact_import.h"
#include "core/common.h"
#include "core/contest_table.h"
#include "platform/database.h"
#include <QFileInfo>
#include <QHash>
#include <QSet>

void ThrowImportError(const QString &FileName, int Line, const QString &What, const QString &Value)
{
    throw EImportError(QStringLiteral("Error: file %1, line %2: %3 '%4'")
                           .arg(QFileInfo(FileName).fileName(), QString::number(Line), What, Value));
}

int ImportNumber(const QString &FileName, int Line, const QString &What, const QString &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok, 10);
    if (!ok)
        ThrowImportError(FileName, Line, What, Text);
    return value;
}

void AssignSentNumbers(TDatabase &Database, const QString &FileName, std::vector<TImportedContact> &Contacts)
{
    struct TBandNumbers {
        QSet<int> Stored;
        QSet<int> InFile;
        int Highest = 0;
    };
    QHash<QString, TBandNumbers> bands;
    TQuery stored(Database, QStringLiteral("SELECT Sent_QSO_number FROM %1 WHERE Band=:Band AND Sent_QSO_number IS NOT NULL")
                                .arg(ContestTableName));
    auto numbersOf = [&](const QString &band) -> TBandNumbers & {
        auto it = bands.find(band);
        if (it == bands.end()) {
            it = bands.insert(band, TBandNumbers{});
            stored.BindText(QStringLiteral("Band"), band);
            while (stored.Next()) {
                const int number = stored.Int(0);
                it->Stored.insert(number);
                it->Highest = qMax(it->Highest, number);
            }
        }
        return *it;
    };
    for (const TImportedContact &contact : Contacts) {
        if (!contact.SentNumber)
            continue;
        TBandNumbers &numbers = numbersOf(contact.Band);
        const int number = *contact.SentNumber;
        if (numbers.Stored.contains(number) || numbers.InFile.contains(number))
            ThrowImportError(FileName, contact.Line,
                             QStringLiteral("the number %1 on %2 is already taken, contact").arg(number).arg(contact.Band),
                             contact.Call);
        numbers.InFile.insert(number);
        numbers.Highest = qMax(numbers.Highest, number);
    }
    for (TImportedContact &contact : Contacts)
        if (!contact.SentNumber)
            contact.SentNumber = ++numbersOf(contact.Band).Highest;
}

TContactInserter::TContactInserter(TDatabase &Database)
    : FInsert(std::make_unique<TQuery>(
          Database,
          QStringLiteral("INSERT INTO %1 (Date, Time, Call, BaseCall, Band, Mode, Sent_RST, Sent_QSO_number,"
                         " Received_RST, Received_QSO_number, Received_Exchange, Received_WWL, QSO_points,"
                         " QSO_distance, QSO_azimuth, Duplicate_QSO)"
                         " VALUES (:Date, :Time, :Call, :BaseCall, :Band, :Mode, :Sent_RST, :Sent_QSO_number,"
                         " :Received_RST, :Received_QSO_number, :Received_Exchange, :Received_WWL, :QSO_points,"
                         " :QSO_distance, :QSO_azimuth, :Duplicate_QSO)")
              .arg(ContestTableName)))
{
}

TContactInserter::~TContactInserter() = default;

void TContactInserter::Insert(const QString &FileName, const TImportedContact &Contact)
{
    TQuery &insert = *FInsert;
    auto bindOptional = [&insert](const QString &name, const std::optional<int> &value) {
        if (value)
            insert.BindInt(name, *value);
        else
            insert.BindNull(name);
    };
    insert.BindDate(QStringLiteral("Date"), Contact.Date);
    insert.BindTime(QStringLiteral("Time"), Contact.Time);
    insert.BindText(QStringLiteral("Call"), Contact.Call);
    insert.BindText(QStringLiteral("BaseCall"), BaseCall(Contact.Call));
    insert.BindText(QStringLiteral("Band"), Contact.Band);
    insert.BindText(QStringLiteral("Mode"), Contact.Mode);
    insert.BindText(QStringLiteral("Sent_RST"), Contact.SentRST);
    bindOptional(QStringLiteral("Sent_QSO_number"), Contact.SentNumber);
    insert.BindText(QStringLiteral("Received_RST"), Contact.ReceivedRST);
    bindOptional(QStringLiteral("Received_QSO_number"), Contact.ReceivedNumber);
    insert.BindText(QStringLiteral("Received_Exchange"), Contact.ReceivedExchange);
    insert.BindText(QStringLiteral("Received_WWL"), Contact.ReceivedWWL);
    bindOptional(QStringLiteral("QSO_points"), Contact.Points);
    bindOptional(QStringLiteral("QSO_distance"), Contact.Distance);
    bindOptional(QStringLiteral("QSO_azimuth"), Contact.Azimuth);
    insert.BindText(QStringLiteral("Duplicate_QSO"), Contact.Duplicate);
    try {
        insert.Exec();
    } catch (const EDatabaseError &error) {
        ThrowImportError(FileName, Contact.Line, error.Message() + QStringLiteral(", contact"), Contact.Call);
    }
}

std::optional<TImportResult> CheckImportTarget(const QString &FileName, const TDatabase *Database,
                                               const TMessageFunction &Message)
{
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return TImportResult::NoFile;
    if (!Database) {
        Message(QStringLiteral("No contest is open."), mtError, mbOK);
        return TImportResult::Failed;
    }
    return std::nullopt;
}

TImportResult RunImport(const std::function<void()> &Import, const TMessageFunction &Message)
{
    try {
        Import();
    } catch (const EImportError &error) {
        Message(error.Message(), mtError, mbOK);
        return TImportResult::Failed;
    } catch (const EDatabaseError &error) {
        Message(error.Message(), mtError, mbOK);
        return TImportResult::Failed;
    }
    return TImportResult::Imported;
}
