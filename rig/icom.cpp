/*
 * Builds and parses Icom telegrams. TIC wraps CI-V commands in a header of FE FE, the rig's
 * address and E1, polls mode (04) and frequency (03), and turns each incoming frame into VFO
 * updates and an answer status. TIC_Computer uses the same framing and BCD coding but plays the
 * rig: it answers another program's queries and set commands with data, an FB acknowledgement or
 * an FA refusal. TIC_R2500 speaks a separate ASCII protocol: fixed-width K commands that carry
 * frequency, mode and filter together, and hex J commands for volume and squelch. Header and
 * Trailer stay empty until SetAddress fills them.
 */
#include "rig/icom.h"
#include <algorithm>

namespace {

// One row of the CI-V mode table; ModeToText and TextToMode both scan IcomModes and take the first
// matching row.
struct TModeByte {
    TRigMode Mode;
    quint8 Byte;
};
const TModeByte IcomModes[] = {{rmLSB, 0x00}, {rmUSB, 0x01}, {rmAM, 0x02},    {rmCW, 0x03},     {rmRTTY, 0x04},
                               {rmFM, 0x05},  {rmWFM, 0x06}, {rmCWR, 0x07},   {rmRTTYR, 0x08},  {rmSAM, 0x11}};

// Takes its argument by value and returns the reversed copy, turning most-significant-first BCD
// into the wire's least-significant-first order and back.
QByteArray Reversed(QByteArray S)
{
    std::reverse(S.begin(), S.end());
    return S;
}

}

// ---------------------------------------------------------------- TIC

TIC::TIC()
{
    DataBits = dbEight;
    StopBits = sbOneStopBit;
    Parity = prNone;
    FlowControl = fcNone;
    FastInterval = 400;
}

void TIC::SetAddress(int A)
{
    // After the base class stores the address, its low byte becomes the rig's address: for A =
    // 0x94 every telegram starts FE FE 94 E1 and ends FD.
    TStation::SetAddress(A);
    CIVAddress = quint8(A);
    ControllerAddress = 0xE1;
    Header = QByteArray("\xFE\xFE", 2) + char(CIVAddress) + char(ControllerAddress);
    Trailer = QByteArray(1, char(0xFD));
    // Five packed BCD bytes hold ten decimal digits, the limit CarriesFrequency and FrequencyBCD
    // check.
    FrequencyBytes = 5;
}

QByteArray TIC::FirstPollTelegram()
{
    // ProcessTelegram reads the 04 answer as a mode byte and an optional filter byte.
    return Header + '\x04' + Trailer;
}

QByteArray TIC::SecondPollTelegram()
{
    return Header + '\x03' + Trailer;
}

bool TIC::CarriesFrequency(qint64 Hz)
{
    return FitsDigits(Hz, 2 * FrequencyBytes);
}

QByteArray TIC::FrequencyBCD(qint64 Hz) const
{
    // A negative or too wide frequency would put stray bytes into the frame.
    if (!FitsDigits(Hz, 2 * FrequencyBytes))
        return {};
    // Example: 7,145,000 Hz packs to 00 07 14 50 00 and goes out as 00 50 14 07 00.
    return Reversed(IntToBCD(FrequencyBytes, Hz));
}

QByteArray TIC::FrequencyTelegram(quint8, qint64 Hz)
{
    const QByteArray bcd = FrequencyBCD(Hz);
    if (bcd.isEmpty())
        return {};
    return Header + '\x05' + bcd + Trailer;
}

QByteArray TIC::ModeTelegram(quint8 VFO, TRigMode Mode)
{
    // Command 06 carries the mode byte, then the byte for that VFO's stored filter of the mode.
    return Header + '\x06' + ModeToText(Mode) + FilterToText(GetVFO(VFO)->GetModeFilter(Mode)) + Trailer;
}

QByteArray TIC::ModeToText(TRigMode Mode)
{
    for (const TModeByte &m : IcomModes)
        if (m.Mode == Mode)
            return QByteArray(1, char(m.Byte));
    // An unmapped mode yields FD, the frame terminator; TextToMode maps FD back to rmNone, which
    // TIC_Computer uses to spot it.
    return QByteArray(1, char(0xFD));
}

QByteArray TIC::FilterToText(qint32 Filter)
{
    // A filter of 0 is sent as 1; any other value sends its low byte, so 258 gives 02.
    return QByteArray(1, char(Filter == 0 ? 1 : quint8(Filter & 0xFF)));
}

TRigMode TIC::TextToMode(const QByteArray &S)
{
    if (S.isEmpty())
        return rmNone;
    for (const TModeByte &m : IcomModes)
        if (m.Byte == quint8(S[0]))
            return m.Mode;
    return rmNone;
}

qint32 TIC::TextToFilter(const QByteArray &S)
{
    return S.isEmpty() ? 0 : quint8(S[0]);
}

template <class F> void TIC::ForEachFrame(const QByteArray &Data, F Frame)
{
    const QByteArray preamble("\xFE\xFE", 2);
    // No frame holds FE, so a frame starts at the last FE FE before its FD.
    const auto start = [&preamble](const QByteArray &bytes) { return std::max<qsizetype>(bytes.lastIndexOf(preamble), 0); };
    // Each piece ends in its FD; mid(2, size - 3) drops FE FE and FD, so FE FE 94 E1 03 FD yields
    // 94 E1 03, the shortest frame passed on.
    TakePieces(Data, char(0xFD), start, [&](const QByteArray &piece) {
        // Destination, source and command at least; anything shorter is no frame.
        if (piece.startsWith(preamble) && piece.size() >= 2 + 3 + 1)
            Frame(piece.mid(2, piece.size() - 3));
    });
}

void TIC::ProcessTelegram(const QByteArray &Data)
{
    ForEachFrame(Data, [this](const QByteArray &frame) {
        const quint8 destination = quint8(frame[0]);
        const quint8 source = quint8(frame[1]);
        const quint8 command = quint8(frame[2]);
        // Our own frames come back on a shared CI-V line; only the rig's frames answer.
        if (source == ControllerAddress)
            return;
        // Any frame from the rig ends the wait for an answer, whatever its command.
        if (source == CIVAddress)
            AwaitingAnswer = false;
        const QByteArray data = frame.mid(3);
        // Example: a frequency answer has five data bytes, so length 6 equals FrequencyBytes + 1.
        const int length = int(data.size()) + 1;  // command and data
        if (command == 0xFB && destination == ControllerAddress) {
            // FB addressed to us acknowledges the last command (status 2); FA refuses it (status
            // 3).
            SetAnswerStatus(2);
        } else if (command == 0xFA && destination == ControllerAddress) {
            SetAnswerStatus(3);
        } else if ((command == 0x01 || command == 0x04) && (length == 2 || length == 3)) {
            // With only a mode byte the filter is set to 0.
            GetVFO(0)->UpdateMode(TextToMode(data.left(1)));
            GetVFO(0)->UpdateFilter(length == 3 ? TextToFilter(data.mid(1, 1)) : 0);
        } else if ((command == 0x00 || command == 0x03) && length == FrequencyBytes + 1) {
            // A nibble above 9 is no frequency: the answer is dropped.
            if (IsBCD(data))
                GetVFO(0)->UpdateFrequency(BCDToInt(Reversed(data)));
        }
    });
}

// ---------------------------------------------------------------- TIC_Computer

TIC_Computer::TIC_Computer()
{
    GetVFO(0)->Frequency = 15000;
    GetVFO(0)->Mode = rmAM;
}

QByteArray TIC_Computer::FrequencyTelegram(quint8, qint64 Hz)
{
    const QByteArray bcd = FrequencyBCD(Hz);
    if (bcd.isEmpty())
        return {};
    // Sent from E1 to 00 as command 00, a form TIC::ProcessTelegram reads as a frequency; unlike
    // ModeTelegram, the VFO is not changed here.
    return QByteArray("\xFE\xFE\x00", 3) + char(0xE1) + '\x00' + bcd + Trailer;
}

QByteArray TIC_Computer::ModeTelegram(quint8, TRigMode Mode)
{
    GetVFO(0)->SetMode(Mode);
    // The emulated VFO takes the mode first; the report is command 01 with no filter byte.
    return QByteArray("\xFE\xFE\x00", 3) + char(0xE1) + '\x01' + ModeToText(Mode) + Trailer;
}

void TIC_Computer::ProcessTelegram(const QByteArray &Data)
{
    ForEachFrame(Data, [this](const QByteArray &frame) {
        const char destination = frame[0];
        const char source = frame[1];
        const quint8 command = quint8(frame[2]);
        const QByteArray data = frame.mid(3);
        // What the emulation sent comes back on an echoing line: its reports come from its own
        // address, its answers from whatever address the other program used.
        if (quint8(source) == CIVAddress || TakeEcho(QByteArray("\xFE\xFE", 2) + frame + Trailer))
            return;
        // An acknowledgement is no command.
        if (command == 0xFB || command == 0xFA)
            return;
        // The other program addresses the rig it thinks it talks to (its model's usual address):
        // every command is answered from that address, so it never waits out a timeout.
        const QByteArray head = QByteArray("\xFE\xFE", 2) + source + destination;
        // Example: the query FE FE 94 E0 03 FD is answered FE FE E0 94 03, five BCD bytes, FD; an
        // acknowledgement is FE FE E0 94 FB FD.
        const QByteArray ok = head + char(0xFB) + Trailer;
        const QByteArray rejected = head + char(0xFA) + Trailer;
        TVFO *vfo = GetVFO(0);
        if (command == 0x04 && data.isEmpty()) {
            // A mode without a CI-V code would end the frame early.
            const QByteArray mode = ModeToText(vfo->Mode);
            // The FD that ModeToText gives for an unmapped mode reads back as rmNone, so such a
            // mode is refused.
            SendTelegram(TextToMode(mode) == rmNone ? rejected : head + '\x04' + mode + Trailer);
        } else if (command == 0x03 && data.isEmpty()) {
            const QByteArray bcd = FrequencyBCD(vfo->Frequency);
            // The emulation holds any frequency, so a negative one or one wider than ten digits
            // gets FA here.
            SendTelegram(bcd.isEmpty() ? rejected : head + '\x03' + bcd + Trailer);
        } else if (command == 0x05) {
            // Exactly a frequency's BCD bytes, or the command is refused and nothing changes.
            if (data.size() != FrequencyBytes || !IsBCD(data)) {
                SendTelegram(rejected);
                return;
            }
            // Example: data 00 50 14 07 00 sets 7,145,000 Hz.
            vfo->UpdateFrequency(BCDToInt(Reversed(data)));
            SendTelegram(ok);
        } else if (command == 0x06 && !data.isEmpty()) {
            // A mode byte without a mode is refused and changes nothing.
            const TRigMode mode = TextToMode(data.left(1));
            if (mode == rmNone) {
                SendTelegram(rejected);
                return;
            }
            // Only the mode byte is read; a filter byte after it is ignored.
            vfo->UpdateMode(mode);
            SendTelegram(ok);
        } else if (command == 0x07) {
            // A VFO selection (main, sub, A, B): the emulated rig has one VFO and takes it.
            SendTelegram(ok);
        } else {
            // Any other command, and 03 or 04 with data attached, gets FA.
            SendTelegram(rejected);
        }
    });
}

// ---------------------------------------------------------------- TIC_R2500

TIC_R2500::TIC_R2500()
{
    // VFO 0 starts at 15,000 Hz AM and VFO 1 at 145,775 Hz FM; each stores a 15,000 filter under
    // its mode.
    for (int i = 0; i < 2; ++i) {
        TVFO *vfo = GetVFO(i);
        vfo->Frequency = i == 0 ? 15000 : 145775;
        vfo->Mode = i == 0 ? rmAM : rmFM;
        vfo->Filters[vfo->Mode] = 15000;
        vfo->Squelch = 255;
        vfo->Volume = 100;
    }
}

QByteArray TIC_R2500::FrequencyToText(qint64 Hz)
{
    // Only the low 32 bits are printed, padded to ten digits: 145,775 gives 0000145775.
    QByteArray text = QByteArray::number(quint32(quint64(Hz) & 0xFFFFFFFFu));
    if (text.size() < 10)
        text.prepend(QByteArray(10 - text.size(), '0'));
    return text.right(10);
}

QByteArray TIC_R2500::ModeToText(TRigMode Mode)
{
    switch (Mode) {
    case rmLSB: return "000";
    case rmUSB: return "010";
    case rmAM: return "020";
    case rmCW: return "030";
    case rmRTTY: return "040";
    case rmFM: return "050";
    case rmWFM: return "060";
    // Modes the receiver lacks give empty text, which shortens the K command.
    default: return {};
    }
}

TRigMode TIC_R2500::TextToMode(const QByteArray &S)
{
    qint64 value = -1;
    DigitsToInt(S, value);
    static const TRigMode modes[] = {rmLSB, rmUSB, rmAM, rmCW, rmRTTY, rmFM, rmWFM};
    // Values 0 to 6 index the modes in ModeToText's order; anything else is rmNone.
    return value >= 0 && value <= 6 ? modes[value] : TRigMode(rmNone);
}

QByteArray TIC_R2500::FilterToText(qint32 Filter)
{
    // Widths fall into bands by upper bound: DefaultFilter's 2800, 6000, 15000 and 230000 give
    // 000, 100, 200 and 400; wider falls back to 000.
    if (Filter <= 2800)
        return "000";
    if (Filter <= 6000)
        return "100";
    if (Filter <= 15000)
        return "200";
    if (Filter <= 50000)
        return "300";
    if (Filter <= 230000)
        return "400";
    return "000";
}

qint64 TIC_R2500::TextToFrequency(const QByteArray &S)
{
    qint64 value = 0;
    // Text DigitsToInt cannot read gives 0 Hz.
    return DigitsToInt(S, value) ? value : 0;
}

qint32 TIC_R2500::DefaultFilter(TRigMode Mode)
{
    switch (Mode) {
    case rmAM: return 6000;
    case rmFM: return 15000;
    case rmWFM: return 230000;
    default: return 2800;
    }
}

bool TIC_R2500::CarriesFrequency(qint64 Hz)
{
    // The receiver takes 32 bits unsigned.
    return Hz >= 0 && Hz <= Q_INT64_C(0xFFFFFFFF);
}

QByteArray TIC_R2500::FrequencyTelegram(quint8 VFO, qint64 Hz)
{
    if (VFO > 1 || !CarriesFrequency(Hz))
        return {};
    TVFO *vfo = GetVFO(VFO);
    // Example: VFO 1 at 145,775 Hz in FM with a 15,000 filter gives K10000145775050200.
    return (VFO == 0 ? "K0" : "K1") + FrequencyToText(Hz) + ModeToText(vfo->Mode) + FilterToText(vfo->GetFilter());
}

QByteArray TIC_R2500::ModeTelegram(quint8 VFO, TRigMode Mode)
{
    if (VFO > 1)
        return {};
    TVFO *vfo = GetVFO(VFO);
    // The mode's default filter is stored on the VFO, then the whole K command is rebuilt from its
    // frequency, mode and filter.
    vfo->SetFilter(DefaultFilter(Mode));
    return FrequencyTelegram(VFO, vfo->Frequency);
}

QByteArray TIC_R2500::FilterTelegram(quint8 VFO)
{
    return VFO > 1 ? QByteArray() : FrequencyTelegram(VFO, GetVFO(VFO)->Frequency);
}

QByteArray TIC_R2500::VolumeTelegram(quint8 VFO, quint8 Value)
{
    if (VFO > 1)
        return {};
    // Two uppercase hex digits: volume 100 on VFO 0 gives J4064.
    return (VFO == 0 ? "J40" : "J60") + QByteArray::number(Value, 16).rightJustified(2, '0').toUpper();
}

QByteArray TIC_R2500::SquelchTelegram(quint8 VFO, quint8 Value)
{
    if (VFO > 1)
        return {};
    const QByteArray hex = QByteArray::number(Value, 16).rightJustified(2, '0').toUpper();
    // Example: squelch 255 on VFO 0 gives J41FFJ5000.
    return VFO == 0 ? "J41" + hex + "J5000" : "J61" + hex + "J7000";
}

QByteArray TIC_R2500::OptionTelegram(bool Flag)
{
    return Flag ? "JA201" : "JA200";
}

QByteArray TIC_R2500::InitTelegram()
{
    static const char *const fixed[] = {"H101\n", "H1?\n",  "G105\n", "J4000\n", "J41FF\n", "J6000\n", "J61FF\n",
                                        "G2?\n",  "G4?\n",  "GE?\n",  "GD?\n",   "GA0?\n",  "GA1?\n",  "GA2?\n",
                                        "GF?\n",  "G301\n", "J530000J730000J4600J6600"};
    // InitStep advances on each call: steps 0 to 16 return the fixed texts, 17 both frequencies,
    // 18 one fixed block, 19 to 21 squelch, volume and option flag, later steps empty.
    const int step = InitStep++;
    TVFO *a = GetVFO(0);
    TVFO *b = GetVFO(1);
    if (step < 17)
        return fixed[step];
    switch (step) {
    case 17:
        return FrequencyTelegram(0, a->Frequency) + "J41FFJ5000" + FrequencyTelegram(1, b->Frequency) + "J61FFJ7000";
    case 18:
        return "J4200J4700J6700JC400J5100J7100J520000J720000JC000JA200J8001J8100J8200J8300JC500J41FFJ5000J61FFJ7000"
               "J4000J6000J0000JB000J41FFJ5000J61FFJ7000";
    case 19: return SquelchTelegram(0, a->Squelch) + SquelchTelegram(1, b->Squelch);
    case 20: return VolumeTelegram(0, a->Volume) + VolumeTelegram(1, b->Volume);
    case 21: return OptionTelegram(OptionFlag);
    default: InitStep = step + 1; return {};
    }
}

void TIC_R2500::ProcessTelegram(const QByteArray &)
{
    // Answers are not parsed: any data ends the wait for an answer.
    AwaitingAnswer = false;
}
