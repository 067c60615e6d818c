// Contacts that wait while another station holds the contest table. Enter does not fail for a
// lock another station holds a few seconds: the contact is kept as the line held it, the line
// is cleared for the next contact at once (the keys typed meanwhile belong to that one), and the
// kept contacts are stored in order as soon as the table is free, each with the figures the
// table gives it then. Their numbers are held, so the next contact of the band follows them.
// The queue is kept on disk (entry/waiting_file.h) before the line clears and until each contact
// is in the table: a run that ends meanwhile stores them when the contest is next opened.
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "entry/log_grid.h"
#include "entry/waiting_file.h"
#include "frame/handler_guard.h"
#include "platform/atomic_file.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/tone.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace {

// Instances of one station that may have a contest open at once, each with its own file.
constexpr int WaitingSlots = 9;
// A waiting file is a few hundred bytes a contact; anything far larger is no such file.
constexpr qint64 WaitingFileLimit = 16 * 1024 * 1024;

}

int T_LogForm::HeldNumber(const QString &BandText) const
{
    int held = 0;
    for (const TWaitingContact &contact : FWaiting)
        if (contact.Record.Band == BandText)
            held = std::max(held, contact.Record.Sent_QSO_number);
    return held;
}

const T_LogForm::TWaitingContact *T_LogForm::WaitingContact(const QString &BandText, int Number) const
{
    for (const TWaitingContact &contact : FWaiting)
        if (contact.Record.Band == BandText && contact.Record.Sent_QSO_number == Number)
            return &contact;
    return nullptr;
}

QString T_LogForm::NamedContact(const TQSORecord &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(r.Date, r.Time, r.Band, QString::number(r.Sent_QSO_number), r.Call, r.Received_QSO_number,
             r.Received_WWL, r.Operator)
        .simplified();
}

void T_LogForm::StartWaitingTimer()
{
    if (!FWaitingTimer) {
        FWaitingTimer = new QTimer(this);
        FWaitingTimer->setInterval(WaitingRetryMs);
        connect(FWaitingTimer, &QTimer::timeout, this,
                [this] {
                    Unasked([this] {
                        if (FollowContestFile())
                            StoreWaitingContacts(QDeadlineTimer(WaitingTryMs));
                    });
                });
    }
    if (!FWaitingTimer->isActive()) {
        FWaitingSince.start();
        FWaitingTold = false;
        FWaitingProblem.clear();
        FWaitingTimer->start();
    }
}

bool T_LogForm::KeepWaitingOnDisk()
{
    FWaitingOnDisk = false;
    if (FWaitingFile.isEmpty())
        return false;
    QString error;
    if (FWaiting.empty()) {
        QFile file(FWaitingFile);
        if (!file.exists() || file.remove())
            return true;
        error = QStringLiteral("Cannot remove %1: %2").arg(FWaitingFile, file.errorString());
    } else {
        std::vector<TWaitingEntry> entries;
        for (const TWaitingContact &contact : FWaiting)
            entries.push_back({contact.Line.Texts(), contact.Line.LabelFrequencyHz(), contact.Entered});
        if (WriteFileAtomically(FWaitingFile, WaitingFileBytes(entries), &error)) {
            FWaitingOnDisk = true;
            return true;
        }
    }
    ToneOut().Play(WarningBeep());
    HoldNotice(QStringLiteral("The contacts that wait for the contest table are not kept on disk: %1").arg(error));
    return false;
}

void T_LogForm::HoldContact(TWaitingContact Contact)
{
    FWaiting.push_back(std::move(Contact));
    // On the disk before the line clears: from here on the operator counts it logged.
    KeepWaitingOnDisk();
    StartWaitingTimer();
    // The line is free for the next contact, cleared as a store clears it; its number follows
    // the waiting ones even while the table cannot be read.
    {
        TBusyTimeout wait(Log->Database(), TDatabase::TypingBusyTimeoutMs);
        Quietly([this] { Log->ClearEntry(); });
    }
    if (EntryMode == 3)
        FocusEntryControl(Time);
    else
        FocusEntryControl(Call);
}

T_LogForm::TStoreResult T_LogForm::StoreWaiting(TWaitingContact &Contact, const QDeadlineTimer &LockWait)
{
    if (Contact.FromFile) {
        // A contact read back from the file may have been stored by the run that wrote it.
        TStoreResult result;
        try {
            TBusyDeadline wait(Log->Database(), LockWait);
            if (Log->IsStored(Contact.Record)) {
                result.Clash = true;
                return result;
            }
        } catch (const EDatabaseError &error) {
            if (error.IsBusy()) {
                result.Busy = true;
                return result;
            }
        } catch (...) {
        }
    }
    // The contact is stored from the line it was typed in; a stored contact being edited in the
    // line meanwhile stays in its edit.
    const int state = Log->EntryState;
    Log->EntryState = 0;
    Log->AttachControls(&Contact.Line);
    const TStoreResult result = StoreEntry(LockWait);
    Log->AttachControls(this);
    Log->EntryState = state;
    // The grid shows the new row unless the operator is in it (an edit, browsing).
    if (result.Stored && state != 1 && EntryMode != 1)
        Quietly([this] { ReopenLogGridAtEnd(); });
    return result;
}

bool T_LogForm::StoreWaitingContacts(const QDeadlineTimer &LockWait)
{
    if (!Log) {
        // Nothing to store into: the file keeps them for the next opening.
        FWaiting.clear();
        if (FWaitingTimer)
            FWaitingTimer->stop();
        return true;
    }
    while (!FWaiting.empty()) {
        TStoreResult result = StoreWaiting(FWaiting.front(), LockWait);
        if (!result.Stored && !result.Clash) {
            // Another station still writes: tried again shortly. Anything else is told once and
            // the contact kept.
            if (!result.Busy && result.Problem != FWaitingProblem) {
                FWaitingProblem = result.Problem;
                const TQSORecord &record = FWaiting.front().Record;
                ToneOut().Play(WarningBeep());
                HoldNotice(QStringLiteral("%1 (number %2) waits: %3").arg(record.Call).arg(record.Sent_QSO_number).arg(result.Problem));
            }
            break;
        }
        const TWaitingContact done = std::move(FWaiting.front());
        FWaiting.pop_front();
        KeepWaitingOnDisk();
        if (result.Clash) {
            // The same contact is in the table: nothing is lost.
            if (!result.Problem.isEmpty())
                HoldNotice(result.Problem);
            continue;
        }
        AnnounceStored(done);
        RefreshScoreInfo();
        HoldNotice(Log->SaveNotice);
    }
    if (FWaiting.empty()) {
        if (FWaitingTimer)
            FWaitingTimer->stop();
        if (FWaitingTold || !FWaitingProblem.isEmpty())
            HoldNotice(QStringLiteral("The contacts that waited for the contest table are stored"));
        FWaitingTold = false;
        FWaitingProblem.clear();
        return true;
    }
    if (!FWaitingTold && FWaitingProblem.isEmpty() && FWaitingSince.isValid() && FWaitingSince.elapsed() >= WaitingTellMs) {
        FWaitingTold = true;
        QStringList calls;
        for (const TWaitingContact &contact : FWaiting)
            calls << contact.Record.Call;
        ToneOut().Play(WarningBeep());
        HoldNotice(QStringLiteral("Not stored yet, the contest table is busy (another station is writing): %1;"
                                  " stored as soon as it is free")
                       .arg(calls.join(QStringLiteral(", "))));
    }
    return false;
}

void T_LogForm::LetGoOfWaitingContacts()
{
    if (FWaiting.empty())
        return;
    if (Log && StoreWaitingContacts(QDeadlineTimer(CloseWaitMs)))
        return;
    // The contest closes: what could not be stored is named; the file keeps it for the next
    // opening when it could be written, else the operator logs it again.
    QStringList contacts;
    for (const TWaitingContact &contact : FWaiting)
        contacts << NamedContact(contact.Record);
    FWaiting.clear();
    if (FWaitingTimer)
        FWaitingTimer->stop();
    if (FWaitingOnDisk)
        MessageDlg(QStringLiteral("These contacts could not be stored (the contest table stayed busy or cannot be"
                                  " written); %1 keeps them, and they are stored when the contest is opened again:\n%2")
                       .arg(QDir::toNativeSeparators(FWaitingFile), contacts.join(QLatin1Char('\n'))),
                   mtError, mbOK);
    else
        MessageDlg(QStringLiteral("These contacts could not be stored (the contest table stayed busy or cannot be written):\n%1")
                       .arg(contacts.join(QLatin1Char('\n'))),
                   mtError, mbOK);
}

void T_LogForm::TakeWaitingFile()
{
    FWaitingLock.Unlock();
    FWaitingFile.clear();
    FWaitingOnDisk = false;
    if (!Log || !Log->Database())
        return;
    const QString table = Log->Database()->Path();
    const QString station = WaitingStationName();
    for (int slot = 1; slot <= WaitingSlots && FWaitingFile.isEmpty(); ++slot) {
        const QString name = WaitingFileName(table, station, slot);
        if (FWaitingLock.Lock(name, 0, nullptr))
            FWaitingFile = name;
    }
    QFile file(FWaitingFile);
    if (FWaitingFile.isEmpty() || !file.exists())
        return;
    std::vector<TWaitingEntry> entries;
    QString error;
    if (file.size() > WaitingFileLimit)
        error = QStringLiteral("%1 bytes").arg(file.size());
    else if (!file.open(QIODevice::ReadOnly))
        error = file.errorString();
    else
        ParseWaitingFile(file.readAll(), entries, error);
    file.close();
    if (!error.isEmpty()) {
        // Kept aside under a name of its own, so the next waiting contact does not write over it.
        QString aside;
        for (int n = 1; n < 100 && aside.isEmpty(); ++n) {
            const QString name = FWaitingFile + QStringLiteral(".damaged") + (n > 1 ? QString::number(n) : QString());
            if (!QFileInfo::exists(name) && QFile::rename(FWaitingFile, name))
                aside = name;
        }
        if (aside.isEmpty())
            FWaitingFile.clear();  // left where it is: this run keeps its waiting contacts in memory only
        MessageDlg(QStringLiteral("The contacts that waited for the contest table cannot be read from %1 (%2). The file"
                                  " is kept%3: log the contacts it names again.")
                       .arg(QDir::toNativeSeparators(file.fileName()), error,
                            aside.isEmpty() ? QString() : QStringLiteral(" as ") + QDir::toNativeSeparators(aside)),
                   mtError, mbOK);
        return;
    }
    // Each contact back into the queue as the line held it; one the store would refuse is named.
    QStringList refused;
    for (TWaitingEntry &entry : entries) {
        const QHash<int, QString> &texts = entry.Texts;
        TWaitingContact contact{TEntrySnapshot(texts, entry.FrequencyHz), TQSORecord(), false,
                                texts.value(int(TEntryControl::Call)), texts.value(int(TEntryControl::Time)),
                                texts.value(int(TEntryControl::Received_Exchange)), Log->OwnCall, entry.FrequencyHz,
                                false, entry.Entered, true};
        QString problem;
        bool read = false;
        Log->AttachControls(&contact.Line);
        try {
            contact.Record = Log->ReadEntry();
            read = true;
            Log->CheckEntry();
        } catch (const EConvertError &e) {
            problem = e.Message();
        } catch (...) {
            problem = QStringLiteral("not a contact");
        }
        Log->AttachControls(this);
        if (problem.isEmpty()) {
            FWaiting.push_back(std::move(contact));
            continue;
        }
        QStringList words;
        for (int control = int(TEntryControl::Date); control <= int(TEntryControl::Operator); ++control)
            if (texts.contains(control) && control != int(TEntryControl::LabelFrequency))
                words << texts.value(control);
        refused << QStringLiteral("%1 (%2)").arg(read ? NamedContact(contact.Record) : words.join(QLatin1Char(' ')).simplified(),
                                                 problem);
    }
    if (!refused.isEmpty()) {
        KeepWaitingOnDisk();
        MessageDlg(QStringLiteral("These contacts waited for the contest table when the contest was last open and cannot"
                                  " be stored: log them again:\n%1")
                       .arg(refused.join(QLatin1Char('\n'))),
                   mtError, mbOK);
    }
    if (!FWaiting.empty()) {
        FWaitingOnDisk = true;
        StartWaitingTimer();
    }
}

void T_LogForm::DeleteLastQSOClick()
{
    if (!Log)
        return;
    const QString band = Grid->FilterBand();
    const auto shown = [&](const TWaitingContact &contact) {
        return band == QLatin1String("All") || contact.Record.Band == band;
    };
    const auto last = std::find_if(FWaiting.rbegin(), FWaiting.rend(), shown);
    if (last == FWaiting.rend()) {
        Grid->DeleteLastQSO();
        return;
    }
    // The latest contact has not reached the table: it leaves the queue and is never stored.
    // The queue stands still while the question is open, so the contact named is the one taken.
    const TQSORecord record = last->Record;
    const QString named = QStringLiteral("%1 %2 %3").arg(record.Sent_QSO_number).arg(record.Call, record.Time);
    const bool running = FWaitingTimer && FWaitingTimer->isActive();
    if (running)
        FWaitingTimer->stop();
    const bool confirmed = MessageDlg(QStringLiteral("You are about to delete last QSO from log: %1 (it waits for the"
                                                     " contest table)")
                                          .arg(named),
                                      mtConfirmation, mbOK | mbCancel)
                           == mrOk;
    if (confirmed) {
        FWaiting.erase(std::next(last).base());
        KeepWaitingOnDisk();
    }
    if (running && !FWaiting.empty())
        FWaitingTimer->start();
    if (!confirmed)
        return;
    // As a deleted stored contact: the line is cleared and numbered again.
    TBusyTimeout wait(Log->Database(), TDatabase::TypingBusyTimeoutMs);
    Quietly([this] { Log->ClearEntry(); });
}
