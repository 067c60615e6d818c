// The save road of the entry line and the commands that clear, force or abandon an entry.
#include "core/custom_log.h"
#include "entry/field_editors.h"
#include "entry/handler_guard.h"
#include "entry/log_form.h"
#include "entry/options_form.h"
#include <QLabel>
#include <QCheckBox>
#include <exception>

namespace {

// Runs one announcement of a stored contact; a failure is told in the status line and never
// touches the contact.
template <class TWork>
void Announce(T_LogForm &Form, const QString &What, TWork &&Work)
{
    QString problem;
    try {
        problem = Work();
    } catch (const std::exception &error) {
        problem = QString::fromLocal8Bit(error.what());
    } catch (...) {
        problem = QStringLiteral("unknown error");
    }
    if (!problem.isEmpty())
        Form.ShowStatusWarning(QStringLiteral("QSO saved, but %1 failed: %2").arg(What, problem));
}

}

void T_LogForm::SaveRoad()
{
    const qint64 current = CurrentFrequency();
    if (current == LastSaveFrequency)
        StoreCQFrequency();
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
    if (!Guarded([this] { Log->SaveEntry(); }))
        return;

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
    RefreshScoreInfo();
    if (EntryMode == 3)
        FocusEntryControl(Time);
    else
        FocusEntryControl(Call);
}

void T_LogForm::ForceQSO1Click()
{
    if (!Log)
        return;
    const QString call = Call->text();
    const QString received = Received_QSO_number->text();
    const QString wwl = Received_WWL->text();
    if (call.isEmpty())
        Call->SetText(QStringLiteral("ERROR"));
    if (received.isEmpty())
        Received_QSO_number->SetText(QStringLiteral("0"));
    Received_WWL->SetText(wwl.left(6).leftJustified(6, QLatin1Char('?')));
    try {
        Log->SaveEntry();
    } catch (...) {
        // Not stored: the line is given back as it was typed.
        Call->SetText(call);
        Received_QSO_number->SetText(received);
        Received_WWL->SetText(wwl);
        throw;
    }
}

void T_LogForm::MenuItemClearQSO1Click()
{
    ShowStatusWarning(QString());
    if (Log)
        Log->ClearEntry();
    CallPeer(Peers.ModeChange);
}

void T_LogForm::EscapeClick()
{
    CallPeer(Peers.AbortVoiceKeyer);
    if (!RecordingFile.isEmpty()) {
        PanelStatus->clear();
        RecordingFile.clear();
        CallPeer(Peers.SetPTT, false);
    } else {
        CallPeer(Peers.AbortCWKeyer);
    }
    CallPeer(Peers.StopAutoRepeat);
    if (EntryMode == 1)
        SetBrowseMode(false);
    if (Log && Log->EntryState == 1)
        Log->CancelEdit();
    FocusEntryControl(Call);
}
