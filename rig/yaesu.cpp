#include "rig/yaesu.h"
#include <algorithm>
#include <cmath>

namespace {

// Mode codes sent, by column: FT-817/897, FT-847, FT-920/990/1000MP.
quint8 ModeCode(TRigMode Mode, int Column)
{
    switch (Mode) {
    case rmLSB: return 0x00;
    case rmUSB: return 0x01;
    case rmAM: return 0x04;
    case rmCW: return 0x02;
    case rmFM: return Column == 2 ? 0x06 : 0x08;
    case rmCWR: return 0x03;
    case rmPKT: return Column == 0 ? 0x08 : 0x00;
    case rmDIG: return Column == 0 ? 0x0A : 0x00;
    default: return 0x00;
    }
}

QByteArray Cmd(quint8 P1, quint8 P2, quint8 P3, quint8 P4, quint8 Op)
{
    return QByteArray{} + char(P1) + char(P2) + char(P3) + char(P4) + char(Op);
}

// Hz div 10 in four BCD bytes, most significant first; empty when it does not fit.
QByteArray TenHzBCD(qint64 Hz)
{
    if (Hz < 0 || !FitsDigits(Hz / 10, 8))
        return {};
    return IntToBCD(4, Hz / 10);
}

QByteArray Reversed(QByteArray S)
{
    std::reverse(S.begin(), S.end());
    return S;
}

// A status-block mode byte through a table of eight (index byte and 07).
TRigMode FromTable(const QByteArray &S, const TRigMode (&Table)[8])
{
    return S.isEmpty() ? TRigMode(rmNone) : Table[quint8(S[0]) & 0x07];
}

void MarkInUse(TStation &Rig, bool B)
{
    Rig.GetVFO(1)->UpdateActive(B);
    Rig.GetVFO(0)->UpdateActive(!B);
}

}

TFT::TFT()
{
    DataBits = dbEight;
    StopBits = sbTwoStopBits;
    Parity = prNone;
    FlowControl = fcNone;
    FastInterval = 400;
}

bool TFT::CarriesFrequency(qint64 Hz)
{
    return !TenHzBCD(Hz).isEmpty();
}

// ---------------------------------------------------------------- FT-817, FT-897

QByteArray TFT_817::FirstPollTelegram()
{
    return Cmd(0, 0, 0, 0, 0x03);
}

QByteArray TFT_817::FrequencyTelegram(quint8, qint64 Hz)
{
    const QByteArray bcd = TenHzBCD(Hz);
    return bcd.isEmpty() ? QByteArray() : bcd + '\x01';
}

QByteArray TFT_817::ModeTelegram(quint8, TRigMode Mode)
{
    return Cmd(ModeCode(Mode, 0), 0, 0, 0, 0x07);
}

TRigMode TFT_817::TextToMode(const QByteArray &S)
{
    if (S.isEmpty())
        return rmNone;
    switch (quint8(S[0])) {
    case 0x00: return rmLSB;
    case 0x01: return rmUSB;
    case 0x02:
    case 0x03: return rmCW;
    case 0x04: return rmAM;
    case 0x06: return rmWFM;
    case 0x08: return rmFM;
    case 0x0A: return rmDIG;
    case 0x0C: return rmPKT;
    default: return rmNone;
    }
}

void TFT_817::ProcessTelegram(const QByteArray &Data)
{
    ReceiveBuffer += Data;
    // Whole answers only: exactly five bytes since the tick, once an echo of what we sent is
    // taken off. Anything else waits for the next tick, which clears it.
    if (!StripEcho() || ReceiveBuffer.size() != 5)
        return;
    AwaitingAnswer = false;
    const QByteArray answer = ReceiveBuffer;
    ReceiveBuffer.clear();
    if (!IsBCD(answer.left(4)))
        return;
    GetVFO(0)->UpdateMode(TextToMode(answer.mid(4, 1)));
    GetVFO(0)->UpdateFrequency(BCDToInt(answer.left(4)) * 10);
}

// ---------------------------------------------------------------- FT-847

namespace {
const QByteArray CatOn(5, '\0');
}

QByteArray TFT_847::FirstPollTelegram()
{
    return CatOn + Cmd(0, 0, 0, 0, 0x03);
}

namespace {

// Tens of Hz, rounded to the nearest, a half to the even neighbour; -1 below 0.
qint64 RoundedTens(qint64 Hz)
{
    return Hz < 0 ? -1 : qint64(std::nearbyint(double(Hz) / 10.0));
}

// The FT-847's coverage: HF, 6 m (with the 4 m it receives), 2 m and the airband, 70 cm.
bool FT847Covers(qint64 Hz)
{
    return (Hz >= 100000 && Hz <= 30000000) || (Hz >= 36000000 && Hz <= 76000000) ||
           (Hz >= 108000000 && Hz <= 174000000) || (Hz >= 420000000 && Hz <= 512000000);
}

}

bool TFT_847::CarriesFrequency(qint64 Hz)
{
    return FitsDigits(RoundedTens(Hz), 8);
}

QByteArray TFT_847::FrequencyTelegram(quint8, qint64 Hz)
{
    if (!CarriesFrequency(Hz))
        return {};
    return CatOn + IntToBCD(4, RoundedTens(Hz)) + '\x01';
}

QByteArray TFT_847::ModeTelegram(quint8, TRigMode Mode)
{
    return CatOn + Cmd(ModeCode(Mode, 1), 0, 0, 0, 0x07);
}

TRigMode TFT_847::TextToMode(const QByteArray &S)
{
    if (S.isEmpty())
        return rmNone;
    switch (quint8(S[0])) {
    case 0x00: return rmLSB;
    case 0x01: return rmUSB;
    case 0x02:
    case 0x03:
    case 0x82:
    case 0x83: return rmCW;
    case 0x04:
    case 0x84: return rmAM;
    case 0x08:
    case 0x88: return rmFM;
    default: return rmNone;
    }
}

void TFT_847::ProcessTelegram(const QByteArray &Data)
{
    ReceiveBuffer += Data;
    // As the FT-817: a whole answer of exactly five bytes since the tick, so a stray byte never
    // shifts an answer into a wrong frequency; the next tick starts afresh.
    if (!StripEcho() || ReceiveBuffer.size() != 5)
        return;
    const QByteArray answer = ReceiveBuffer;
    ReceiveBuffer.clear();
    if (!IsBCD(answer.left(4)))
        return;
    const qint64 hz = BCDToInt(answer.left(4)) * 10;
    if (!FT847Covers(hz))
        return;
    AwaitingAnswer = false;
    GetVFO(0)->UpdateMode(TextToMode(answer.mid(4, 1)));
    GetVFO(0)->UpdateFrequency(hz);
}

// ---------------------------------------------------------------- FT-920

QByteArray TFT_920::FirstPollTelegram()
{
    ReceiveBuffer.clear();
    return Cmd(0, 0, 0, 0, 0xFA) + Cmd(0, 0, 0, 0x03, 0x10);
}

QByteArray TFT_920::FrequencyTelegram(quint8 VFO, qint64 Hz)
{
    const QByteArray bcd = TenHzBCD(Hz);
    if (VFO > 1 || bcd.isEmpty())
        return {};
    return Reversed(bcd) + char(VFO == 0 ? 0x0A : 0x8A);
}

QByteArray TFT_920::ModeTelegram(quint8 VFO, TRigMode Mode)
{
    if (VFO > 1)
        return {};
    return Cmd(0, 0, 0, quint8(ModeCode(Mode, 2) + (VFO == 1 ? 0x80 : 0)), 0x0C);
}

TRigMode TFT_920::TextToMode(const QByteArray &S)
{
    static const TRigMode table[8] = {rmSSB, rmCW, rmAM, rmFM, rmLSB, rmUSB, rmFM, rmNone};
    return FromTable(S, table);
}

void TFT_920::ProcessTelegram(const QByteArray &Data)
{
    ReceiveBuffer += Data;
    if (!StripEcho() || ReceiveBuffer.size() != 33)
        return;
    AwaitingAnswer = false;
    const bool b = (quint8(ReceiveBuffer[0]) & 0x11) != 0;
    MarkInUse(*this, b);
    // The record of the VFO in use goes to that VFO: the entry window follows only that one.
    const QByteArray record = ReceiveBuffer.mid(b ? 5 + 14 : 5, 14);
    ReceiveBuffer.clear();
    TVFO *vfo = GetVFO(b ? 1 : 0);
    vfo->UpdateMode(TextToMode(record.mid(7, 1)));
    vfo->UpdateFrequency(BytesToInt(record.mid(1, 4)));
}

// ---------------------------------------------------------------- FT-990

QByteArray TFT_990::FirstPollTelegram()
{
    ReceiveBuffer.clear();
    return Cmd(0, 0, 0, 0, 0xFA) + Cmd(0, 0, 0, 0x03, 0x10);
}

QByteArray TFT_990::FrequencyTelegram(quint8 VFO, qint64 Hz)
{
    // The rig counts 10 Hz steps here, as in its status read.
    const QByteArray bcd = TenHzBCD(Hz);
    if (VFO > 1 || bcd.isEmpty())
        return {};
    return Reversed(bcd) + '\x0A';
}

QByteArray TFT_990::ModeTelegram(quint8 VFO, TRigMode Mode)
{
    if (VFO > 1)
        return {};
    return Cmd(0, 0, 0, ModeCode(Mode, 2), 0x0C);
}

TRigMode TFT_990::TextToMode(const QByteArray &S)
{
    static const TRigMode modes[] = {rmLSB, rmUSB, rmCW, rmAM, rmFM, rmRTTY, rmPKT};
    return !S.isEmpty() && quint8(S[0]) <= 6 ? modes[quint8(S[0])] : TRigMode(rmNone);
}

void TFT_990::ProcessTelegram(const QByteArray &Data)
{
    ReceiveBuffer += Data;
    if (!StripEcho() || ReceiveBuffer.size() != 37)
        return;
    AwaitingAnswer = false;
    const quint8 flags = quint8(ReceiveBuffer[0]);
    const bool b = ((flags & 0x01) != 0) != ((flags & 0x02) != 0);
    MarkInUse(*this, b);
    const QByteArray record = ReceiveBuffer.mid(b ? 5 + 16 : 5, 16);
    ReceiveBuffer.clear();
    TVFO *vfo = GetVFO(b ? 1 : 0);
    vfo->UpdateMode(TextToMode(record.mid(7, 1)));
    vfo->UpdateFrequency(qint64(BytesToInt(record.mid(1, 3))) * 10);
}

// ---------------------------------------------------------------- FT-1000MP

QByteArray TFT_1000MP::FirstPollTelegram()
{
    ReceiveBuffer.clear();
    if (ReadStep == 3)
        return Cmd(0, 0, 0, 0x03, 0x10);
    return Cmd(0, 0, 0, 0x01, 0xFA);
}

QByteArray TFT_1000MP::SelectVFOTelegram(quint8 VFO, bool On)
{
    if (!On)
        return {};
    return Cmd(0, 0, 0, VFO == 1 ? 0x01 : 0x00, 0x01);
}

TRigMode TFT_1000MP::TextToMode(const QByteArray &S)
{
    static const TRigMode table[8] = {rmLSB, rmUSB, rmCW, rmAM, rmFM, rmRTTY, rmPKT, rmNone};
    return FromTable(S, table);
}

void TFT_1000MP::ProcessTelegram(const QByteArray &Data)
{
    ReceiveBuffer += Data;
    if (!StripEcho())
        return;
    if (ReadStep == 0 && ReceiveBuffer.size() == 6) {
        AwaitingAnswer = false;
        if (VFOAOnly)
            GetVFO(0)->UpdateActive(true);
        else
            MarkInUse(*this, (quint8(ReceiveBuffer[0]) & 0x01) != 0);
        ReadStep = 3;
        ReceiveBuffer.clear();
    } else if (ReadStep == 3 && ReceiveBuffer.size() == 32) {
        AwaitingAnswer = false;
        const bool b = GetVFO(1)->Active;
        const QByteArray record = ReceiveBuffer.mid(b ? 16 : 0, 16);
        const quint32 raw = BytesToInt(QByteArray(1, char(quint8(record[1]) & 0x0F)) + record.mid(2, 3));
        TVFO *vfo = GetVFO(b ? 1 : 0);
        vfo->UpdateMode(TextToMode(record.mid(7, 1)));
        vfo->UpdateFrequency(qint64(raw / 16) * 10);
        ReceiveBuffer.clear();
        ReadStep = 0;
    }
}

// ---------------------------------------------------------------- FT-2000

QByteArray TFT_2000::FirstPollTelegram()
{
    ReceiveBuffer.clear();
    return "FA;FB;FT;MD0;MD1;";
}

bool TFT_2000::CarriesFrequency(qint64 Hz)
{
    return FitsDigits(Hz, 8);
}

QByteArray TFT_2000::FrequencyTelegram(quint8 VFO, qint64 Hz)
{
    if (VFO > 1 || !CarriesFrequency(Hz))
        return {};
    return (VFO == 0 ? "FA" : "FB") + QByteArray::number(Hz).rightJustified(8, '0') + ';';
}

QByteArray TFT_2000::ModeTelegram(quint8 VFO, TRigMode Mode)
{
    QByteArray code;
    switch (Mode) {
    case rmLSB: code = "1"; break;
    case rmUSB: code = "2"; break;
    case rmAM: code = "5"; break;
    case rmCW: code = "3"; break;
    case rmFM: code = "B"; break;
    case rmCWR: code = "7"; break;
    default: code = QByteArray(1, char(VFO == 1 ? 0x80 : 0x00)); break;
    }
    return (VFO == 0 ? "MD0" : "MD1") + code + ';';
}

QByteArray TFT_2000::SelectVFOTelegram(quint8 VFO, bool On)
{
    if (!On)
        return {};
    return VFO == 1 ? "FT1;" : "FT0;";
}

TRigMode TFT_2000::TextToMode(const QByteArray &S)
{
    if (S.isEmpty())
        return rmNone;
    switch (S[0]) {
    case '1': return rmLSB;
    case '2': return rmUSB;
    case '3': return rmCW;
    case '4': return rmFM;
    case '5': return rmAM;
    case '6': return rmRTTY;
    case '7': return rmCWR;
    case '8': return rmPKT;
    case '9': return rmRTTYR;
    case 'A': return rmPKT;
    case 'B': return rmFM;
    case 'C': return rmPKT;
    default: return rmNone;
    }
}

void TFT_2000::ProcessTelegram(const QByteArray &Data)
{
    // Printable bytes that came before a telegram (a line's noise without ";") are passed over.
    const auto start = [](const QByteArray &bytes) {
        return CommandTelegramStart(bytes, {"IF", "MD", "PS", "FA", "FB", "FT"});
    };
    TakePieces(Data, ';', start, [this](const QByteArray &piece) {
        // What we sent, back from an echoing line.
        if (TakeEcho(piece))
            return;
        if (piece.startsWith("IF") && piece.size() == 26) {
            AwaitingAnswer = false;
            MarkInUse(*this, false);
        }
        // A frequency answer is followed (the one of VFO A counts as the answer to the poll);
        // a bare query ("FA;") is no answer and never makes us set the rig.
        const bool fa = piece.startsWith("FA");
        if (fa || piece.startsWith("FB")) {
            qint64 hz = 0;
            if (piece.size() == 11 && DigitsToInt(piece.mid(2, 8), hz)) {
                if (fa)
                    AwaitingAnswer = false;
                GetVFO(fa ? 0 : 1)->UpdateFrequency(hz);
            }
        }
        if (piece.startsWith("MD") && piece.size() >= 5)
            GetVFO(piece[2] == '0' ? 0 : 1)->UpdateMode(TextToMode(piece.mid(3, 1)));
        // The rig says it is off: switch it on.
        if (piece == "PS0;")
            SendTelegram("PS1;");
        if (piece.startsWith("FT"))
            MarkInUse(*this, piece.size() >= 3 && piece[2] == '1');
    });
}
