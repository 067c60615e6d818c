/*
 * Builds and parses the text telegrams of Kenwood transceivers (TTS) and the Rohde & Schwarz EK
 * 893 receiver. Both poll with query telegrams, check frequencies against their limits before
 * building set commands, and feed incoming bytes through TakePieces, which cuts them at the
 * protocol's terminator. TakeEcho drops what was sent and came back; the rest updates VFO
 * frequency, mode and which VFO is in use. TTS also answers a power-off report by switching the
 * rig on.
 */
#include "rig/kenwood.h"
#include <algorithm>

namespace {

// Marks exactly one VFO active: VFO 1 when B is true, otherwise VFO 0.
void MarkInUse(TStation &Rig, bool B)
{
    Rig.GetVFO(1)->UpdateActive(B);
    Rig.GetVFO(0)->UpdateActive(!B);
}

}

// ---------------------------------------------------------------- Kenwood

TTS::TTS()
{
    DataBits = dbEight;
    // Two stop bits, RTS raised, DTR low, and ';' ends each telegram.
    StopBits = sbTwoStopBits;
    Parity = prNone;
    FlowControl = fcNone;
    RTS = true;
    DTR = false;
    FastInterval = 300;
    TelegramEnd = ';';
}

QByteArray TTS::FirstPollTelegram()
{
    // Asks for the status line, the mode and both VFO frequencies in one write.
    return "IF;MD;FA;FB;";
}

bool TTS::CarriesFrequency(qint64 Hz)
{
    // Eleven digits, the width FA and FB carry.
    return FitsDigits(Hz, 11);
}

QByteArray TTS::FrequencyTelegram(quint8 VFO, qint64 Hz)
{
    if (VFO > 1 || !CarriesFrequency(Hz))
        return {};
    // Example: 14,074,000 Hz on VFO 0 gives FA00014074000;.
    return (VFO == 0 ? "FA" : "FB") + QByteArray::number(Hz).rightJustified(11, '0') + ';';
}

QByteArray TTS::ModeTelegram(quint8, TRigMode Mode)
{
    return "MD" + ModeToText(Mode) + ';';
}

QByteArray TTS::SelectVFOTelegram(quint8 VFO, bool)
{
    if (VFO > 1)
        return {};
    // Selects VFO 0 or 1, asks which is selected and repolls, so the display follows the rig's
    // answer, not the request.
    return (VFO == 0 ? "FR0;FR;" : "FR1;FR;") + FirstPollTelegram();
}

QByteArray TTS::ModeToText(TRigMode Mode)
{
    switch (Mode) {
    case rmLSB: return "1";
    case rmUSB: return "2";
    case rmAM: return "5";
    case rmCW: return "3";
    case rmFM: return "4";
    case rmCWR: return "7";
    case rmFSK: return "6";
    case rmFSKR: return "9";
    case rmTUNE: return "8";
    // An unmapped mode leaves MD;, which is a query, not a setting.
    default: return {};
    }
}

TRigMode TTS::TextToMode(const QByteArray &S)
{
    qint64 code = -1;
    // Non-digit text or an unlisted code gives rmNone.
    if (!DigitsToInt(S, code))
        return rmNone;
    switch (code) {
    case 1: return rmLSB;
    case 2: return rmUSB;
    case 5: return rmAM;
    case 3: return rmCW;
    case 4: return rmFM;
    case 7: return rmCWR;
    case 6: return rmFSK;
    case 9: return rmFSKR;
    case 8: return rmTUNE;
    default: return rmNone;
    }
}

void TTS::ProcessTelegram(const QByteArray &Data)
{
    // Printable bytes that came before a telegram (a line's noise without ";") are passed over.
    const auto start = [](const QByteArray &bytes) {
        return CommandTelegramStart(bytes, {"IF", "MD", "PS", "FA", "FB", "FR"});
    };
    TakePieces(Data, ';', start, [this](const QByteArray &piece) {
        // What we sent, back from an echoing line.
        if (TakeEcho(piece))
            return;
        // A full IF answer is 38 bytes with ';'; a '1' at character 30 marks VFO 1 in use. Only
        // this answer ends the wait.
        if (piece.startsWith("IF") && piece.size() == 38) {
            AwaitingAnswer = false;
            MarkInUse(*this, piece[30] == '1');
        }
        if (piece.startsWith("MD")) {
            // "MD;" is another program's query, no answer: only a digit gives a mode.
            const QByteArray code = piece.mid(2, 1);
            qint64 value = 0;
            if (DigitsToInt(code, value))
                ActiveVFO()->UpdateMode(TextToMode(code));
        }
        // The rig says it is off: switch it on. Any other PS piece asks or tells nothing to act on.
        if (piece == "PS0;")
            SendTelegram("PS1;");
        // A frequency answer is followed; a bare query ("FA;") is no answer and never makes us
        // set the rig: its dial is followed, not written back.
        const bool fa = piece.startsWith("FA");
        if (fa || piece.startsWith("FB")) {
            qint64 hz = 0;
            // FA or FB, eleven digits and ';' make 14 bytes; any other length is passed over.
            if (piece.size() == 14 && DigitsToInt(piece.mid(2, 11), hz))
                GetVFO(fa ? 0 : 1)->UpdateFrequency(hz);
        }
        if (piece.startsWith("FR"))
            MarkInUse(*this, piece.size() >= 3 && piece[2] == '1');
    });
}

// ---------------------------------------------------------------- EK 893

TRohde_Schwartz_EK893::TRohde_Schwartz_EK893()
{
    DataBits = dbSeven;
    StopBits = sbOneStopBit;
    // Seven data bits, odd parity; CR ends each telegram.
    Parity = prOdd;
    FlowControl = fcNone;
    FastInterval = 400;
    TelegramEnd = '\r';
}

void TRohde_Schwartz_EK893::SetAddress(int A)
{
    TStation::SetAddress(A);
    // Example: address 10 gives 0A, so the frequency poll reads LF A0AF? CR.
    AddressText = QByteArray::number(A & 0xFF, 16).rightJustified(2, '0').toUpper();
}

QByteArray TRohde_Schwartz_EK893::FirstPollTelegram()
{
    // F? asks for the frequency and I? for the mode, the letters FrequencyTelegram and
    // ModeTelegram set.
    return "\nA" + AddressText + "F?\r";
}

QByteArray TRohde_Schwartz_EK893::SecondPollTelegram()
{
    return "\nA" + AddressText + "I?\r";
}

bool TRohde_Schwartz_EK893::CarriesFrequency(qint64 Hz)
{
    // The receiver reads a 32-bit number.
    return Hz >= 0 && Hz <= 0x7FFFFFFF;
}

QByteArray TRohde_Schwartz_EK893::FrequencyTelegram(quint8, qint64 Hz)
{
    if (!CarriesFrequency(Hz))
        return {};
    // Example: 7,000,000 Hz at address 05 gives LF A05F7000000 CR, unpadded.
    return "\nA" + AddressText + 'F' + QByteArray::number(Hz) + '\r';
}

QByteArray TRohde_Schwartz_EK893::ModeTelegram(quint8, TRigMode Mode)
{
    return "\nA" + AddressText + 'I' + ModeToText(Mode) + '\r';
}

QByteArray TRohde_Schwartz_EK893::ModeToText(TRigMode Mode)
{
    switch (Mode) {
    case rmAM: return "1";
    case rmUSB: return "2";
    case rmLSB: return "3";
    case rmFAX: return "4";
    case rmCW: return "5";
    // A space for an unmapped mode reads back as rmNone in TextToMode.
    default: return " ";
    }
}

TRigMode TRohde_Schwartz_EK893::TextToMode(const QByteArray &S)
{
    if (S.isEmpty())
        return rmNone;
    switch (S[0]) {
    case '1': return rmAM;
    case '2': return rmUSB;
    case '3': return rmLSB;
    case '4': return rmFAX;
    case '5': return rmCW;
    default: return rmNone;
    }
}

void TRohde_Schwartz_EK893::ProcessTelegram(const QByteArray &Data)
{
    // A telegram starts with LF.
    const auto start = [](const QByteArray &bytes) { return std::max<qsizetype>(bytes.lastIndexOf('\n'), 0); };
    TakePieces(Data, '\r', start, [this](const QByteArray &piece) {
        // Our own telegram back from an echoing line is no answer.
        if (TakeEcho(piece))
            return;
        // Drops the CR; every non-echo piece ends the wait, even one for another address.
        QByteArray answer = piece.left(piece.size() - 1);
        AwaitingAnswer = false;
        const int lf = answer.indexOf('\n');
        if (lf >= 0)
            answer = answer.mid(lf + 1);
        QByteArray prefix;
        QByteArray body;
        // At address 00 an answer with no A prefix counts as addressed to 00.
        if (AddressText == "00" && answer.size() > 1 && !answer.startsWith('A')) {
            prefix = "A00";
            body = answer;
        } else if (answer.size() > 1 && answer.startsWith('A')) {
            prefix = answer.left(3);
            body = answer.mid(3);
        }
        // Other addresses are ignored, and a body such as F? is a query. Example: A05F7000000
        // gives body F7000000, so 7,000,000 Hz.
        if (prefix != "A" + AddressText || body.size() < 2 || body[1] == '?')
            return;
        qint64 hz = 0;
        if (body[0] == 'F') {
            // Digits only, within 32 bits; anything else is dropped.
            if (DigitsToInt(body.mid(1), hz) && hz <= 0x7FFFFFFF)
                GetVFO(0)->UpdateFrequency(hz);
        } else if (body[0] == 'I') {
            GetVFO(0)->UpdateMode(TextToMode(body.mid(1, 1)));
        }
    });
}
