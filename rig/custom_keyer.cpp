/*
 * Holds the state every keyer shares: a Latin-1 text buffer guarded by FMutex, with a 1-based send
 * position and a high-water mark that both the keying thread and the GUI read, plus atomic speed,
 * PTT-delay and sidetone settings. Keying goes out through one of two port kinds, serial modem
 * lines or a parallel port opened once its kind and address are known. Each port is fetched under
 * the mutex as a shared pointer, so a reassignment cannot free it in the middle of a write. Times
 * are counted in ticks of the given clock, and DoSetPTT brackets the PTT line with the lead and
 * tail waits.
 */
#include "rig/custom_keyer.h"
#include "platform/sidetone.h"
#include "rig/keyer_clock.h"
#include "rig/station.h"
#include <QMetaObject>
#include <QPointer>
#include <cmath>

namespace {
constexpr double TimerClock = 1193180.0;  // the PC-speaker timer's input clock (Hz)
}

QByteArray KeyerBytes(const QString &Text)
{
    QByteArray bytes;
    // Each character becomes exactly one byte, so buffer positions match the text's character
    // positions, which ReplaceChar relies on.
    bytes.reserve(Text.size());
    for (const QChar ch : Text) {
        ushort code = ch.unicode();
        if (code >= 'a' && code <= 'z')
            code = ushort(code - 'a' + 'A');
        bytes.append(code <= 0xFF ? char(code) : char(0x7F));
    }
    return bytes;
}

TCustomKeyer::TCustomKeyer(const TKeyerDevices &Devices, QObject *Parent)
    : QObject(Parent), FClock(Devices.Clock ? Devices.Clock : &SteadyKeyerClock()), FDevices(Devices),
      FSidetoneOutput(Devices.Sidetone)
{
}

TCustomKeyer::~TCustomKeyer()
{
    // Emitted from the base destructor, so a derived keyer's destructor, which runs first, has
    // already stopped its thread.
    emit OnTerminate();
}

qint64 TCustomKeyer::MsTicks(int Ms) const
{
    return std::llround(double(Ms) / 1000.0 * double(FClock->Frequency()));
}

void TCustomKeyer::WaitUntil(qint64 Ticks)
{
    FClock->WaitUntil(Ticks, FMargin.load());
}

void TCustomKeyer::SetToneFrequency(int Hz)
{
    // A zero or negative frequency has no divisor; the divisor is a 16-bit timer count.
    if (Hz <= 0)
        return;
    // For example, 800 Hz gives 1193180 / 800 = 1491.475, rounded to 1491, the default. Below
    // about 18 Hz the count passes 65535 and is clamped, so 10 Hz is stored as 65535.
    const long long divisor = std::llround(TimerClock / Hz);
    FToneDivisor.store(int(std::clamp<long long>(divisor, 1, 65535)));
}

int TCustomKeyer::GetToneFrequency() const
{
    // Read back through the stored divisor, so it can differ from the value set: 1491 gives 800,
    // while a clamped 65535 gives 18.
    return int(std::lround(TimerClock / FToneDivisor.load()));
}

void TCustomKeyer::SetSidetone(bool On)
{
    FSidetone.store(On);
}

void TCustomKeyer::UseSidetoneOutput()
{
    if (!FSidetoneOutput.load())
        FSidetoneOutput.store(&SidetoneOutput());
}

void TCustomKeyer::SetPTTDelays(int Ms)
{
    SetPTTLead(Ms);
    SetPTTTail(Ms);
}

void TCustomKeyer::SetPTTLead(int Ms) { FPTTLead.store(std::max(0, Ms)); }
void TCustomKeyer::SetPTTTail(int Ms) { FPTTTail.store(std::max(0, Ms)); }
void TCustomKeyer::SetWeighting(int Value) { FWeighting = Value; }

void TCustomKeyer::SetPTT(bool On)
{
    DoSetPTT(On);
}

void TCustomKeyer::DoSetPTT(bool On)
{
    if (On == FPTTState.load())
        return;
    FPTTState.store(On);
    // Going off, the tail is waited while the line is still on; going on, the lead is waited after
    // the line is raised. Both waits block the calling thread, and the state is stored first so
    // that a repeated call returns at once.
    if (!On)
        WaitUntil(FClock->Now() + MsTicks(FPTTTail.load()));
    SetPTTOutput(On);
    if (On)
        WaitUntil(FClock->Now() + MsTicks(FPTTLead.load()));
    emit OnPTT();
}

void TCustomKeyer::PTTChanged(bool State)
{
    // Records a state reported from elsewhere without driving the PTT output, and still raises
    // OnPTT on a change.
    if (State == FPTTState.load())
        return;
    FPTTState.store(State);
    emit OnPTT();
}

void TCustomKeyer::SpeedChanged(int WPM)
{
    if (WPM == FSpeed.load())
        return;
    FSpeed.store(WPM);
    emit OnSpeedChange();
}

void TCustomKeyer::SetSpeed(int WPM)
{
    SpeedChanged(WPM);
}

void TCustomKeyer::ReceiveData(const QByteArray &)
{
    FReceivedText.clear();
}

void TCustomKeyer::AddText(const QString &S)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // When the buffer was empty, the send position restarts at the first character of the new
        // text; appending to a running buffer leaves the position alone.
        if (FBuffer.isEmpty())
            FSendIndex = 1;
        FBuffer.append(KeyerBytes(S));
        FBufferHighWater = std::max<int>(FBufferHighWater, int(FBuffer.size()));
    }
    // Wakes a keying thread that is waiting for text. The signal is emitted outside the lock, so a
    // receiver may call the locked accessors.
    FWake.notify_all();
    emit OnBufferChange();
}

void TCustomKeyer::DeleteLastChar()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // Removes the last byte even when it is already being sent; an empty buffer is left as it
        // is but still raises OnBufferChange.
        if (!FBuffer.isEmpty())
            FBuffer.chop(1);
    }
    emit OnBufferChange();
}

void TCustomKeyer::ReplaceChar(int Pos, QChar Ch)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // Pos is 1-based like the send position; a Pos out of range changes nothing and raises no
        // event.
        if (Pos < 1 || Pos > FBuffer.size())
            return;
        FBuffer[Pos - 1] = KeyerBytes(QString(Ch)).at(0);
    }
    emit OnBufferChange();
}

void TCustomKeyer::Abort()
{
    // FAborted makes the sending loops stop at their next check; SendBuffer clears it when the
    // next run starts.
    FAborted.store(true);
    ClearBuffer();
    emit OnSent();
}

void TCustomKeyer::PortOpened() {}
void TCustomKeyer::BeforeClose() {}

void TCustomKeyer::AssignPort(QIODevice *Port, std::shared_ptr<ISerialLines> Lines)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FPort = Port;
        FLines = std::move(Lines);
    }
    // Called after the lock is released, since an override that uses the lines takes the
    // non-recursive mutex again through Lines().
    PortOpened();
}

int TCustomKeyer::BufferLength() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return int(FBuffer.size());
}

int TCustomKeyer::SendPosition() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FSendIndex;
}

QString TCustomKeyer::Buffer() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return QString::fromLatin1(FBuffer);
}

int TCustomKeyer::BufferHighWater() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FBufferHighWater;
}

void TCustomKeyer::ClearBuffer()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FBuffer.clear();
        FSendIndex = -1;
        FBufferHighWater = -1;
    }
    emit OnBufferChange();
}

bool TCustomKeyer::KeyingEnabled() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FKeyingEnabled;
}

void TCustomKeyer::SetKeyingEnabled(bool On)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FKeyingEnabled = On;
    }
    FWake.notify_all();
}

void TCustomKeyer::SetKeyerPortKind(int Kind)
{
    FKeyerPortKind.store(Kind == 1 || Kind == 2 ? Kind : 0);
    OpenParallelPort();
}

void TCustomKeyer::SetLPTAddress(int Address)
{
    FLPTAddress.store(Address);
    FLPTAddressSet = true;
    OpenParallelPort();
}

void TCustomKeyer::OpenParallelPort()
{
    // Opened once both the kind and the address are known, again only for a new address.
    if (FKeyerPortKind.load() != 2 || !FLPTAddressSet || FOpenedLPTAddress == FLPTAddress.load())
        return;
    // Recorded before the attempt, so an open that fails at the same address is not tried again
    // until the address changes.
    FOpenedLPTAddress = FLPTAddress.load();
    const quint16 address = quint16(FOpenedLPTAddress);
    std::shared_ptr<IParallelPort> port = FDevices.MakeParallelPort ? FDevices.MakeParallelPort(address)
                                                                     : std::make_shared<TParallelPort>(address);
    const bool opened = port && port->Open();
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FParallel = opened ? port : nullptr;
    }
    if (!opened) {
        const QString device = port ? port->DeviceName() : QStringLiteral("LPT");
        emit OnError(QStringLiteral("Error opening port ") + device + QStringLiteral(". CW keyer will not function!"));
    }
}

bool TCustomKeyer::ParallelPortOpen() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FParallel != nullptr;
}

std::shared_ptr<ISerialLines> TCustomKeyer::Lines() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FLines;
}

std::shared_ptr<IParallelPort> TCustomKeyer::ParallelPort() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FParallel;
}

void TCustomKeyer::SetKeyOutput(bool KeyDown)
{
    switch (FKeyerPortKind.load()) {
    case 1:
        if (auto lines = Lines())
            lines->SetDTR(KeyDown);
        break;
    case 2:
        if (auto port = ParallelPort()) {
            const bool ptt = FPTTState.load();
            // The control value depends on the PTT state as well, so keying a parallel port keeps
            // the PTT output as DoSetPTT set it.
            port->WriteControl(KeyDown ? (ptt ? 5 : 1) : (ptt ? 12 : 8));
        }
        break;
    default:
        break;
    }
}

void TCustomKeyer::SetPTTOutput(bool On)
{
    switch (FKeyerPortKind.load()) {
    case 1:
        if (auto lines = Lines())
            lines->SetRTS(On);
        break;
    case 2:
        if (auto port = ParallelPort())
            port->WriteControl(On ? 12 : 8);
        break;
    default:
        break;
    }
}

bool TCustomKeyer::HasInputPort()
{
    switch (FKeyerPortKind.load()) {
    case 1:
        return Lines() != nullptr;
    case 2:
        return ParallelPort() != nullptr;
    default:
        return false;
    }
}

bool TCustomKeyer::ReadStatusBit(quint8 Mask)
{
    // Active low; a closed port or a failed read counts as released.
    quint8 status = 0;
    auto port = ParallelPort();
    if (!port || !port->ReadStatus(status))
        return false;
    // A cleared bit means pressed: a status of 0xBF with mask 0x40 gives 0, which reads as
    // pressed.
    return (status & Mask) == 0;
}

bool TCustomKeyer::FootswitchPressed()
{
    switch (FKeyerPortKind.load()) {
    case 1: {
        bool on = false;
        auto lines = Lines();
        return lines && lines->DSR(on) && on;
    }
    case 2:
        return ReadStatusBit(0x40);
    default:
        return false;
    }
}

bool TCustomKeyer::DahPaddlePressed()
{
    switch (FKeyerPortKind.load()) {
    case 1: {
        bool on = false;
        auto lines = Lines();
        return lines && lines->CD(on) && on;
    }
    case 2:
        return ReadStatusBit(0x10);
    default:
        return false;
    }
}

bool TCustomKeyer::DitPaddlePressed()
{
    // The serial port has no dit paddle input.
    return FKeyerPortKind.load() == 2 && ReadStatusBit(0x20);
}

void TCustomKeyer::SidetoneGate(bool On)
{
    if (ISidetone *output = FSidetoneOutput.load())
        output->Gate(On, GetToneFrequency());
}

void TCustomKeyer::PostFootswitchVFO(bool VFOB)
{
    // Runs on the GUI thread with the rig current at that moment; dropped with the keyer.
    QMetaObject::invokeMethod(
        this,
        [this, VFOB] {
            // Station is asked when the call runs, so the rig current at that moment is switched;
            // with no Station function or no rig, nothing happens.
            TStation *station = Station ? Station() : nullptr;
            if (!station)
                return;
            // The other VFO is deactivated before the chosen one is activated; true selects index
            // 1.
            station->GetVFO(VFOB ? 0 : 1)->SetActive(false);
            station->GetVFO(VFOB ? 1 : 0)->SetActive(true);
        },
        Qt::QueuedConnection);
}
