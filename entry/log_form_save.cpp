// The save road of the entry line and the commands that clear, force or abandon an entry.
#include "core/contact_checks.h"
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "frame/handler_guard.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include <sqlite3.h>
#include <QLabel>
#include <QCheckBox>
#include <exception>
#include <optional>
#include <utility>

namespace {

// Runs one announcement; what went wrong, or an empty text.
template <class TWork>
QString Failure(TWork &&Work)
{
    try {
        return Work();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// A failed announcement of a stored contact is told in the status line and never touches the
// contact.
void TellFailure(T_LogForm &Form, const QString &What, const QString &Problem)
{
    if (!Problem.isEmpty())
        Form.ShowStatusWarning(QStringLiteral("QSO saved, but %1 failed: %2").arg(What, Problem));
}

template <class TWork>
void Announce(T_LogForm &Form, const QString &What, TWork &&Work)
{
    TellFailure(Form, What, Failure(std::forward<TWork>(Work)));
}

}

void T_LogForm::SaveRoad()
{
    // While another station holds the table, the band map's look-up of the CQ spot, the store
    // and the refreshes after it wait for the lock once in all, not each in turn.
    const QDeadlineTimer lockWait(TDatabase::BusyTimeoutMs);
    const qint64 current = CurrentFrequency();
    // The CQ frequency's band map spot goes out before the store; its failure never blocks it.
    QString cqSpotProblem;
    if (current == LastSaveFrequency) {
        TBusyDeadline wait(Log->Database(), lockWait);
        cqSpotProblem = Failure([this] {
            StoreCQFrequency();
            return QString();
        });
    }
    const TBandData *band = Log->BandData(BandIndex());
    const bool awayFromCQ = current != (band ? band->CQFrequency : 0);

    // What the announcements need, read before the store clears the line.
    TQSORecord record = Log->ReadEntry();
    record.Freq = FrequencyToFreqText(LabelFrequencyHz());
    const QString call = Call->text();
    const QString time = Time->text();
    const QString exchange = Received_Exchange->text();
    const QString ownCall = Log->OwnCall;

    // The contact is stored first: an announcement that fails must never lose it, and a contact
    // that could not be stored is announced nowhere. A failed store shows its message.
    const int scoreRefreshes = ScoreInfo.Refreshes();
    if (!StoreEntry(lockWait))
        return;
    TBusyDeadline wait(Log->Database(), lockWait);

    TellFailure(*this, QStringLiteral("the CQ frequency spot"), cqSpotProblem);

    Announce(*this, QStringLiteral("the contact datagram"), [&] {
        QString error;
        Datagrams.BroadcastContactInfo(ownCall, record, &error);
        return error;
    });
    if (Opt().CheckAddQSOsToBandMap->isChecked() && awayFromCQ)
        Announce(*this, QStringLiteral("the band map spot"), [&] {
            CallPeer(Peers.AddSpotToBandMap, call, time, QStringLiteral("Q"), QString(), QString(), current);
            return QString();
        });
    if (Opt().CheckAddQSOsToCluster->isChecked() && awayFromCQ)
        Announce(*this, QStringLiteral("the cluster spot"), [&] {
            CallPeer(Peers.SpotQSO, call, exchange, current);
            return QString();
        });

    LastSaveFrequency = CurrentFrequency();
    // The store's change event has refreshed the score line and the multiplier window, unless
    // the table could not answer then.
    if (ScoreInfo.Refreshes() == scoreRefreshes)
        RefreshScoreInfo();
    if (EntryMode == 3)
        FocusEntryControl(Time);
    else
        FocusEntryControl(Call);
    HoldNotice(Log->SaveNotice);
}

bool T_LogForm::StoreEntry()
{
    return StoreEntry(QDeadlineTimer(TDatabase::BusyTimeoutMs));
}

bool T_LogForm::StoreEntry(const QDeadlineTimer &LockWait)
{
    // What the operator is told names the contact, never the statement or the engine's words.
    // A failed store keeps the line as it was typed, so a clash is looked up from it afterwards.
    const auto storedAlready = [this]() -> std::optional<TQSORecord> {
        std::optional<TQSORecord> stored;
        Quietly([&] {
            const TQSORecord record = Log->ReadEntry();
            if (Log->IsStored(record))
                stored = record;
        });
        return stored;
    };
    QString problem;
    // The message box below waits for the operator, not for the lock.
    std::optional<TBusyDeadline> wait(std::in_place, Log->Database(), LockWait);
    try {
        Log->SaveEntry();
        NoticeContactStored();
        return true;
    } catch (const EDatabaseError &error) {
        if (error.IsBusy())
            problem = QStringLiteral("The contest table is busy (another station is writing): press Enter again");
        else if (const std::optional<TQSORecord> stored =
                     error.Code() == SQLITE_CONSTRAINT ? storedAlready() : std::nullopt)
            problem = QStringLiteral("%1 at %2 is already logged with number %3")
                          .arg(stored->Call, stored->Time)
                          .arg(stored->Sent_QSO_number);
        else if (error.Code() == SQLITE_NOTFOUND)
            problem = error.Message();  // the edited contact is gone: our own words
        else
            problem = QStringLiteral("The contact was not stored: the contest table cannot be written. Check the disk"
                                     " and the contest folder, then press Enter again.");
    } catch (const EConvertError &error) {
        problem = error.Message();
    } catch (...) {
        problem = QStringLiteral("The contact was not stored.");
    }
    wait.reset();
    MessageDlg(problem, mtError, mbOK);
    return false;
}

void T_LogForm::ForceQSO1Click()
{
    if (!Log)
        return;
    const QString call = Call->text();
    const QString received = Received_QSO_number->text();
    const QString wwl = Received_WWL->text();
    if (call.isEmpty())
        Call->SetText(MissingCall);
    if (received.isEmpty())
        Received_QSO_number->SetText(QStringLiteral("0"));
    Received_WWL->SetText(wwl.left(6).leftJustified(6, QLatin1Char('?')));
    if (!StoreEntry()) {
        // Not stored: the line is given back as it was typed.
        Call->SetText(call);
        Received_QSO_number->SetText(received);
        Received_WWL->SetText(wwl);
        return;
    }
    HoldNotice(Log->SaveNotice);
}

void T_LogForm::MenuItemClearQSO1Click()
{
    ShowStatusWarning(QString());
    if (Log)
        Log->ClearEntry();  // an edit keeps its contact's number (Escape leaves the edit)
    ModeChange();
}

void T_LogForm::EscapeClick()
{
    AbortVoiceKeyer();
    if (!RecordingFile.isEmpty()) {
        PanelStatus->clear();
        RecordingFile.clear();
        KeyerSetPTT(false);
    } else {
        AbortCWKeyer();
    }
    StopAutoRepeat();
    if (EntryMode == 1)
        SetBrowseMode(false);
    if (Log && Log->EntryState == 1)
        Log->CancelEdit();
    FocusEntryControl(Call);
}
