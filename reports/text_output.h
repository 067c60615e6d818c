// Writes a whole export in one piece: the text is encoded once rather than line by line, which
// costs more than the rest of a large export.
#pragma once
#include "core/custom_log.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "core/contact_checks.h"
#include "platform/text_file.h"
#include <QDate>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

// A contact that an export does not write, since the program's own import would refuse it; the
// text is the message shown.
class EExportError : public std::runtime_error {
public:
    explicit EExportError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// EExportError unless Call is one the imports take back (in either case). Whose names it:
// "the station" or a contact as "S51ABC on 144 MHz at 2024-05-04 14:05".
inline void CheckExportCall(const QString &Call, const QString &Whose)
{
    if (!IsCallText(Call.toUpper()))
        throw EExportError(QStringLiteral("Nothing was exported: the call '%1' of %2 is not one this program can read "
                                          "back (letters, digits and \"/\", at most %3 characters). Correct it, then "
                                          "export again.")
                               .arg(Call.left(40), Whose)
                               .arg(MaxCallLength));
}

// The contact of a row for CheckExportCall: "on <band> at <yyyy-MM-dd> <HH:mm>".
inline QString ExportContactText(const QString &Band, const QString &Date, const QString &Time)
{
    return QStringLiteral("the contact on %1 at %2 %3").arg(Band, Date, Time);
}

// An export's reading of the contest table: the file carries no figure a rescoring of the bands
// it writes (every band: none named) would change, which a deletion or another station's write
// may have left. When a rescoring would change a row, the bands are rescored in the export's own
// transaction, which it reads in; else it reads without taking the table's write lock. Commit
// once the lines are made; the windows are told when the rescoring changed a row. Without a
// contest table nothing is rescored (the export's own query then says so).
class TScoredReading {
public:
    TScoredReading(TCustomLog &Log, const QStringList &Bands) : FLog(Log)
    {
        if (!Log.Database() || !Log.Database()->Handle() || Log.RescoreBands(Bands, false) == 0)
            return;
        FTransaction.emplace(*Log.Database());
        FWritten = Log.RescoreBands(Bands);
    }
    void Commit()
    {
        if (!FTransaction)
            return;
        FTransaction->Commit();
        FTransaction.reset();
        if (FWritten > 0 && FLog.OnChange)
            FLog.OnChange(&FLog);
    }

private:
    TCustomLog &FLog;
    std::optional<TTransaction> FTransaction;
    int FWritten = 0;
};

// The lines with CR LF after each, as WriteTextFile writes them.
inline bool WriteExportFile(const QString &Path, const QStringList &Lines, QString *Error)
{
    if (Lines.size() <= 1)
        return WriteTextFile(Path, Lines, Error);  // no copy of a whole export's text
    return WriteTextFile(Path, {Lines.join(QStringLiteral("\r\n"))}, Error);
}

// The lines written as above; a failed write is shown through Message. True when written.
inline bool WriteExportLines(const QString &Path, const QStringList &Lines,
                             const TMessageFunction &Message)
{
    QString error;
    if (!WriteExportFile(Path, Lines, &error)) {
        Message(error, mtError, mbOK);
        return false;
    }
    return true;
}

// The lines that Make builds, written as above. A database or export error while they are built
// is shown through Message and leaves the file alone. True when written.
inline bool WriteExportOf(const QString &Path, const std::function<QStringList()> &Make,
                          const TMessageFunction &Message)
{
    QStringList lines;
    try {
        lines = Make();
    } catch (const EDatabaseError &error) {
        Message(error.Message(), mtError, mbOK);
        return false;
    } catch (const EExportError &error) {
        Message(error.Message(), mtError, mbOK);
        return false;
    }
    return WriteExportLines(Path, lines, Message);
}
