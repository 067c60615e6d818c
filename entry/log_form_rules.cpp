// The entry window's rule checks and band tuning: the ZRS Maraton channel, three-contacts and
// 10-minute checks (warnings with a beep, never a refusal to store), and tuning the rig into a
// band after a band change.
#include "core/custom_log.h"
#include "core/frequency.h"
#include "core/zrs_checks.h"
#include "entry/field_editors.h"
#include "entry/log_form.h"
#include "platform/date_text.h"
#include "platform/errors.h"
#include "platform/tone.h"
#include "rig/station.h"
#include <QComboBox>
#include <QTimer>

namespace {

bool IsZRS(const TCustomLog *Log)
{
    return Log && Log->ContestKind == ckZRSMaraton && Log->Database();
}

}

QDateTime T_LogForm::EntryDateTime() const
{
    // An entry line without a date or time (a contest being opened) checks nothing.
    try {
        return QDateTime(ParseDMY(Date->text()), ParseHM(Time->text()), Qt::UTC);
    } catch (const EConvertError &) {
        return {};
    }
}

int T_LogForm::EntryNumber() const
{
    return Sent_QSO_number->text().toInt();
}

void T_LogForm::Warn(const QString &Text)
{
    ToneOut().Play(WarningBeep());
    ShowStatusWarning(Text);
}

bool T_LogForm::CheckTenMinuteRule(const QString &NewMode, bool Beep)
{
    ShowStatusWarning(QString());
    if (!IsZRS(Log.get()))
        return false;
    const bool violated =
        TenMinuteRuleViolated(*Log->Database(), Band->currentText(), EntryNumber(), EntryDateTime(), NewMode);
    if (violated && Beep)
        Warn(TenMinuteRuleText);
    return violated;
}

bool T_LogForm::CheckChannelRepeats(const QString &Channel, bool Beep)
{
    if (!IsZRS(Log.get()) || Mode->currentText() != QLatin1String("FM"))
        return false;
    if (ChannelRepeats(*Log->Database(), Band->currentText(), EntryNumber(), EntryDateTime(), Channel)) {
        if (Beep)
            Warn(ChannelRepeatsText);
        return true;
    }
    ShowStatusWarning(QString());
    return false;
}

void T_LogForm::RejectChannel(const QString &Text)
{
    ToneOut().Play(WarningBeep());
    ShowStatusWarning(WrongChannelText(Text));
    // The focus comes back once the focus change that left the field is over.
    QTimer::singleShot(0, this, [this] { FocusEntryControl(Received_Exchange); });
}

bool T_LogForm::CheckFMChannel()
{
    if (!IsZRS(Log.get()) || Mode->currentText() != QLatin1String("FM"))
        return true;
    // A converted kHz offset is checked again as its channel.
    for (int round = 0; round < 2; ++round) {
        const QString text = Received_Exchange->text();
        const int n = text.toInt();
        if (text.isEmpty() || n <= 0)
            return true;
        const TChannelCheck check = CheckFMChannelNumber(Band->currentText(), n);
        if (check.Verdict == TChannelCheck::Reject) {
            RejectChannel(check.Text);
            return false;
        }
        if (check.Verdict == TChannelCheck::Pass) {
            CheckChannelRepeats(text, true);
            return true;
        }
        Received_Exchange->SetText(QString::number(check.Channel));
    }
    return true;
}

void T_LogForm::Received_ExchangeExit()
{
    if (CheckFMChannel())
        EditExit(Received_Exchange);
}

void T_LogForm::BandQSY(const QString &BandText)
{
    if (!Station || FrequencyToBand(CurrentFrequency()) == BandText)
        return;
    const TBandData *band = Log ? Log->BandData(BandIndexOf(BandText)) : nullptr;
    if (band && band->LastFrequency != 0 && FrequencyToBand(band->LastFrequency) == BandText)
        SetRigFrequency(band->LastFrequency);
    else
        SetRigFrequency(BandDefaultFrequency(BandText));
}
