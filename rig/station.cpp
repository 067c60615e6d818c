#include "rig/station.h"
#include <QRandomGenerator>
#include <QTimer>

QString RigModeName(TRigMode Mode)
{
    static const char *const names[RigModeCount] = {"",    "LSB",  "USB", "AM",  "AM-N", "CW",  "CW-N", "CWR-N",
                                                    "RTTY", "FM",  "WFM", "CWR", "RTTYR", "SAM", "SSB",  "S/C",
                                                    "C/S",  "PKT", "DIG", "FSK", "FSKR", "TUNE", "FAX"};
    return Mode < RigModeCount ? QString::fromLatin1(names[Mode]) : QString();
}

// ---------------------------------------------------------------- TVFO

TVFO::TVFO(TStation *Station, quint8 Index) : Index(Index), Station(Station), Active(Index == 0)
{
}

void TVFO::Fire(const TEvent &Event, TVFO *Sender)
{
    if (Event)
        Event(Sender);
}

void TVFO::SetFrequency(qint64 Hz)
{
    if (Hz == Frequency)
        return;
    Frequency = Hz;
    if (Station->Active())
        Station->SendTelegram(Station->FrequencyTelegram(Index, Hz));
    Fire(OnChangeFrequency, this);
}

void TVFO::SetMode(TRigMode Value)
{
    if (Value == Mode)
        return;
    // Stored first, so the telegram carries the filter remembered for the new mode.
    Mode = Value;
    if (Station->Active())
        Station->SendTelegram(Station->ModeTelegram(Index, Value));
    Fire(OnChangeMode, this);
}

void TVFO::SetFilter(qint32 Value)
{
    if (Mode >= RigModeCount || Filters[Mode] == Value)
        return;
    Filters[Mode] = Value;
    if (Station->Active())
        Station->SendTelegram(Station->FilterTelegram(Index));
    Fire(OnChangeFilter, this);
}

void TVFO::SetSquelch(quint8 Value)
{
    if (Value == Squelch)
        return;
    Squelch = Value;
    if (Station->Active())
        Station->SendTelegram(Station->SquelchTelegram(Index, Value));
    Fire(OnChangeSquelch, this);
}

void TVFO::SetVolume(quint8 Value)
{
    if (Value == Volume)
        return;
    Volume = Value;
    if (Station->Active())
        Station->SendTelegram(Station->VolumeTelegram(Index, Value));
    Fire(OnChangeVolume, this);
}

void TVFO::SetActive(bool On)
{
    if (On == Active)
        return;
    Active = On;
    if (Station->Active())
        Station->SendTelegram(Station->SelectVFOTelegram(Index, On));
    Fire(OnChangeActive, this);
}

void TVFO::UpdateFrequency(qint64 Hz)
{
    Station->FrequencySeen = true;
    if (Hz == Frequency)
        return;
    Frequency = Hz;
    Fire(OnChangeFrequency, this);
}

void TVFO::UpdateMode(TRigMode Value)
{
    Station->ModeSeen = true;
    if (Value == Mode)
        return;
    Mode = Value;
    Fire(OnChangeMode, this);
}

void TVFO::UpdateFilter(qint32 Value)
{
    if (Value != GetFilter())
        SetFilter(Value);
}

void TVFO::UpdateActive(bool On)
{
    if (On == Active)
        return;
    Active = On;
    Fire(OnChangeActive, this);
}

qint32 TVFO::GetModeFilter(TRigMode Value) const
{
    return Value < RigModeCount ? Filters[Value] : 0;
}

// ---------------------------------------------------------------- TStation

TStation::TStation()
{
    FVFO[0] = std::make_unique<TVFO>(this, 0);
    FVFO[1] = std::make_unique<TVFO>(this, 1);
    FPollTimer = std::make_unique<QTimer>();
    QObject::connect(FPollTimer.get(), &QTimer::timeout, [this] { PollTick(); });
    FastInterval = 350 + int(QRandomGenerator::global()->bounded(150));
    SetQueryInterval(0);
    FPollTimer->start();
}

TStation::~TStation()
{
    SendCloseTelegram();
}

void TStation::SendCloseTelegram()
{
    SendTelegram(CloseTelegram());
}

TVFO *TStation::GetVFO(int Index) const
{
    return FVFO[(Index & 0x7F) == 0 ? 0 : 1].get();
}

TVFO *TStation::ActiveVFO() const
{
    for (const auto &vfo : FVFO)
        if (vfo->Active)
            return vfo.get();
    return FVFO[0].get();
}

void TStation::SetActive(bool Value)
{
    FActive = Value;
}

void TStation::SendTelegram(const QByteArray &Telegram)
{
    if (!Telegram.isEmpty() && OnSendTelegram)
        OnSendTelegram(Telegram);
}

void TStation::SetQueryInterval(int Ms)
{
    QueryInterval = Ms;
    if (!FPollTimer)
        return;
    if (Initialising)
        FPollTimer->setInterval(InitInterval);
    else if (FrequencySeen && ModeSeen)
        FPollTimer->setInterval(QueryInterval);
    else
        FPollTimer->setInterval(FastInterval);
}

void TStation::SetAnswerStatus(quint8 Status)
{
    if (Status == AnswerStatus)
        return;
    AnswerStatus = Status;
    if (Status != 0 && OnAnswer)
        OnAnswer(Status);
}

void TStation::PollTick()
{
    if (!FActive)
        return;
    if (OnRig)
        OnRig(!AwaitingAnswer);
    AwaitingAnswer = true;
    ReceiveBuffer.clear();
    if (Initialising) {
        const QByteArray telegram = InitTelegram();
        if (telegram.isEmpty())
            Initialising = false;
        else
            SendTelegram(telegram);
    } else {
        Poll();
    }
    SetQueryInterval(QueryInterval);
}

void TStation::ProcessTelegram(const QByteArray &)
{
    ReceiveBuffer.clear();
}

void TStation::Poll()
{
    if (PollToggle) {
        SendTelegram(SecondPollTelegram());
        PollToggle = false;
        return;
    }
    const QByteArray first = FirstPollTelegram();
    if (!first.isEmpty()) {
        SendTelegram(first);
        PollToggle = true;
    }
}

QByteArray TStation::FrequencyTelegram(quint8, qint64) { return {}; }
QByteArray TStation::ModeTelegram(quint8, TRigMode) { return {}; }
QByteArray TStation::FilterTelegram(quint8) { return {}; }
QByteArray TStation::VolumeTelegram(quint8, quint8) { return {}; }
QByteArray TStation::SquelchTelegram(quint8, quint8) { return {}; }
QByteArray TStation::OptionTelegram(bool) { return {}; }
QByteArray TStation::SelectVFOTelegram(quint8, bool) { return {}; }
QByteArray TStation::FirstPollTelegram() { return {}; }
QByteArray TStation::SecondPollTelegram() { return {}; }
QByteArray TStation::InitTelegram() { return {}; }
QByteArray TStation::CloseTelegram() { return {}; }

void TStation::SetAddress(int A)
{
    Address = A;
}

qint32 TStation::DefaultFilter(TRigMode)
{
    return 0;
}
