/*
 * Turns keyer operations into WinKey command bytes written to the keyer's serial port, and reads
 * the device's answers back. PortOpened raises DTR and starts a single-shot timer. Until HostOpen
 * runs, Write queues bytes in FPending and WriteSetting drops them, because HostOpen itself sends
 * the current speed, sidetone, delays and weighting before it flushes the queue. BeforeClose stops
 * that timer and writes its closing bytes directly. ReceiveData sorts incoming bytes into
 * speed-pot reports, status bytes and echoes; echoes advance FSendIndex through FBuffer under
 * FMutex.
 */
#include "rig/winkey.h"
#include <QIODevice>
#include <cmath>

namespace {

// Each value is cast to char, so only its low eight bits reach the result.
QByteArray Bytes(std::initializer_list<int> Values)
{
    QByteArray bytes;
    for (int value : Values)
        bytes.append(char(value));
    return bytes;
}

}

TK1ELWinKey::TK1ELWinKey(const TKeyerDevices &Devices, QObject *Parent) : TCustomKeyer(Devices, Parent)
{
    FOpenTimer.setSingleShot(true);
    FOpenTimer.setTimerType(Qt::PreciseTimer);  // never early
    FOpenTimer.setInterval(OpenDelayMs);
    connect(&FOpenTimer, &QTimer::timeout, this, [this] { HostOpen(); });
}

TK1ELWinKey::~TK1ELWinKey()
{
    BeforeClose();
}

// Steps down through the thresholds: 700 Hz fails 800, passes 666 and gives 6. Anything below 400
// Hz falls back to 5.
int TK1ELWinKey::SidetoneCode(int Hz)
{
    if (Hz >= 4000)
        return 1;
    if (Hz >= 2000)
        return 2;
    if (Hz >= 1333)
        return 3;
    if (Hz >= 1000)
        return 4;
    if (Hz >= 800)
        return 5;
    if (Hz >= 666)
        return 6;
    if (Hz >= 571)
        return 7;
    if (Hz >= 500)
        return 8;
    if (Hz >= 444)
        return 9;
    if (Hz >= 400)
        return 10;
    return 5;
}

int TK1ELWinKey::DelayUnits(int Ms)
{
    // Negative delays count as 0. The tenth is rounded to the nearest, halves to even under the
    // default rounding mode, then capped: 25 ms gives 2, 35 ms gives 4 and 3000 ms gives 250.
    return std::min(int(std::nearbyint(std::max(0, Ms) / 10.0)), 250);
}

void TK1ELWinKey::Write(const QByteArray &Bytes)
{
    QIODevice *port = Port();
    // Bytes for a missing or closed port are dropped, not queued.
    if (!port || !port->isOpen())
        return;
    if (FOpening)
        FPending << Bytes;
    else
        port->write(Bytes);
}

void TK1ELWinKey::WriteSetting(const QByteArray &Bytes)
{
    // Host open sends every setting as it is then.
    if (!FOpening)
        Write(Bytes);
}

void TK1ELWinKey::PortOpened()
{
    // Clearing first means a reopen starts with no queue and no host open left over from an
    // earlier port.
    FPending.clear();
    FOpening = false;
    FOpenTimer.stop();
    if (!Port() || !Port()->isOpen())
        return;
    // A port without modem lines still talks to the device.
    if (auto lines = SerialLines())
        lines->SetDTR(true);
    // From here until the timer fires, Write queues bytes behind the settings that HostOpen will
    // send.
    FOpening = true;
    FOpenTimer.start();
}

void TK1ELWinKey::HostOpen()
{
    // Cleared before writing, so these bytes go straight to the port instead of into FPending.
    FOpening = false;
    Write(Bytes({0x13, 0x13, 0x13}));
    Write(Bytes({0x00, 0x02}));
    Write(Bytes({0x0E, 0x05}));
    Write(Bytes({0x0A}));
    Write(Bytes({0x16, 0x00}));
    // The settings as they are now, also those made while no port was open.
    if (Speed() > 0) {
        Write(Bytes({0x05, 0x0F, 0x1F, 0x00}));
        Write(Bytes({0x02, Speed()}));
    }
    SetSidetone(Sidetone());
    WriteDelays();
    if (Weighting() > 0)
        Write(Bytes({0x03, Weighting()}));
    // The queue is taken out before it is replayed, so the replayed Writes go to the port and
    // cannot queue again.
    const QList<QByteArray> pending = std::exchange(FPending, {});
    for (const QByteArray &bytes : pending)
        Write(bytes);
}

void TK1ELWinKey::BeforeClose()
{
    // Stopping the timer keeps HostOpen from firing after close. Clearing FOpening lets the
    // closing bytes go out directly instead of being queued.
    FOpenTimer.stop();
    FOpening = false;
    FPending.clear();
    Write(Bytes({0x00, 0x03}));
}

void TK1ELWinKey::SetToneFrequency(int Hz)
{
    TCustomKeyer::SetToneFrequency(Hz);
    SetSidetone(Sidetone());
}

void TK1ELWinKey::SetSidetone(bool On)
{
    StoreSidetone(On);
    const int code = SidetoneCode(GetToneFrequency());
    // Sidetone on adds 8 to the code: 700 Hz with sidetone on sends 01 0E.
    WriteSetting(Bytes({0x01, On ? code + 8 : code}));
}

void TK1ELWinKey::WriteDelays()
{
    WriteSetting(Bytes({0x04, DelayUnits(PTTLead()), DelayUnits(PTTTail())}));
}

void TK1ELWinKey::SetPTTLead(int Ms)
{
    TCustomKeyer::SetPTTLead(Ms);
    WriteDelays();
}

void TK1ELWinKey::SetPTTTail(int Ms)
{
    TCustomKeyer::SetPTTTail(Ms);
    WriteDelays();
}

void TK1ELWinKey::SetWeighting(int Value)
{
    TCustomKeyer::SetWeighting(Value);
    WriteSetting(Bytes({0x03, Value}));
}

void TK1ELWinKey::SetPTT(bool On)
{
    // The device's status byte reports the PTT state.
    if (On) {
        Write(Bytes({0x09, 0xAC}));
        Write(Bytes({0x18, 0x01}));
    } else {
        Write(Bytes({0x18, 0x00}));
        Write(Bytes({0x09, 0xAF}));
    }
}

void TK1ELWinKey::SetSpeed(int WPM)
{
    WriteSetting(Bytes({0x05, 0x0F, 0x1F, 0x00}));
    WriteSetting(Bytes({0x02, WPM}));
    TCustomKeyer::SetSpeed(WPM);
}

void TK1ELWinKey::AddText(const QString &S)
{
    const QByteArray text = KeyerBytes(S);
    TCustomKeyer::AddText(S);
    // A run of fillers keeps that many places free for a later correction: the device is told
    // to leave n places empty, and the character after the run is sent as it is.
    QByteArray out;
    int run = 0;
    for (const char ch : text) {
        if (ch == KeyerFiller) {
            ++run;
            continue;
        }
        if (run > 0) {
            out.append(Bytes({0x16, 0x03, run}));
            run = 0;
        }
        out.append(ch);
    }
    if (run > 0)
        out.append(Bytes({0x16, 0x03, run}));
    Write(out);
}

void TK1ELWinKey::DeleteLastChar()
{
    Write(Bytes({0x08}));
    TCustomKeyer::DeleteLastChar();
}

void TK1ELWinKey::ReplaceChar(int Pos, QChar Ch)
{
    const int length = BufferLength();
    if (Pos < 1 || Pos > length)
        return;
    // Pos counts from 1 while the device offset counts from 0: Pos 3 in a buffer of 5 writes 16 01
    // 02 and the character, then 16 02 05.
    Write(Bytes({0x16, 0x01, Pos - 1}) + KeyerBytes(QString(Ch)));
    Write(Bytes({0x16, 0x02, length}));
    TCustomKeyer::ReplaceChar(Pos, Ch);
}

void TK1ELWinKey::Abort()
{
    Write(Bytes({0x16, 0x00}));
    Write(Bytes({0x16, 0x02, 0x00}));
    TCustomKeyer::Abort();
}

void TK1ELWinKey::ReceiveData(const QByteArray &S)
{
    TCustomKeyer::ReceiveData(S);
    for (int i = 0; i < S.size(); ++i) {
        const quint8 byte = quint8(S.at(i));
        // A byte of the form 100xxxxx is taken as a pot report: 85 gives 15 + 5 = 20 WPM. One of
        // the form 110xx0xx is a status byte whose bit 2 means busy, and a status that is not busy
        // empties the buffer.
        if ((byte & 0xE0) == 0x80) {
            // Speed pot: the position above the minimum set by SetSpeed.
            SpeedChanged(PotMinimum + (byte & 0x1F));
        } else if ((byte & 0xC8) == 0xC0) {
            const bool busy = byte & 0x04;
            PTTChanged(busy);
            if (!busy)
                ClearBuffer();
            emit OnSent();
        } else {
            // A byte 15 at the very end of the received block triggers the same two writes as
            // Abort.
            if (byte == 0x15 && i == S.size() - 1) {
                Write(Bytes({0x16, 0x00}));
                Write(Bytes({0x16, 0x02, 0x00}));
            }
            bool advanced = false;
            {
                // Any other byte is matched as an echo under FMutex. Fillers before the send
                // position are skipped, and the position moves on only when the character before
                // it equals the byte, so an unexpected byte leaves it unchanged. OnSent is emitted
                // only after the lock is released.
                std::lock_guard<std::mutex> lock(FMutex);
                const int length = int(FBuffer.size());
                if (FSendIndex >= 1 && FSendIndex < length - 1) {
                    while (FSendIndex < length - 1 && FBuffer.at(FSendIndex - 1) == KeyerFiller)
                        ++FSendIndex;
                    if (quint8(FBuffer.at(FSendIndex - 1)) == byte) {
                        ++FSendIndex;
                        advanced = true;
                    }
                }
            }
            if (advanced)
                emit OnSent();
        }
    }
}
