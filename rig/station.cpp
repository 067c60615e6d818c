/*
 * Implements the rig base: two VFO objects, the poll timer, and the echo and framing logic shared
 * by all rig families. TVFO setters store a value, send the family's telegram while the station is
 * active and fire the change hook; the Update methods take values parsed from answers and fire the
 * hook without sending. PollTick, driven by the timer, sends the family's init telegrams first and
 * then alternates its two poll telegrams, and SendTelegram counts these polls so that a stale
 * answer cannot overwrite a frequency set between polls. Families override the telegram and text
 * virtuals, which return empty here; an empty telegram is never sent.
 */
#include "rig/station.h"
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <vector>

QString RigModeName(TRigMode Mode)
{
    // Indexed by TRigMode, so the order must follow the enumeration; mode 0 has the empty name.
    static const char *const names[RigModeCount] = {"",    "LSB",  "USB", "AM",  "AM-N", "CW",  "CW-N", "CWR-N",
                                                    "RTTY", "FM",  "WFM", "CWR", "RTTYR", "SAM", "SSB",  "S/C",
                                                    "C/S",  "PKT", "DIG", "FSK", "FSKR", "TUNE", "FAX"};
    return Mode < RigModeCount ? QString::fromLatin1(names[Mode]) : QString();
}

// ---------------------------------------------------------------- TVFO

TVFO::TVFO(TStation *Station, quint8 Index) : Index(Index), Station(Station), Active(Index == 0)
{
}

// An empty hook is skipped.
void TVFO::Fire(const TEvent &Event, TVFO *Sender)
{
    if (Event)
        Event(Sender);
}

// Refuses non-positive frequencies and frequencies the rig cannot carry, returning false and
// changing nothing. While the station is inactive, only the stored value changes. SetSinceLastPoll
// is raised only after a poll has gone out, so the next answer, which predates this set, is
// ignored by UpdateFrequency.
bool TVFO::SetFrequency(qint64 Hz)
{
    if (Hz <= 0)
        return false;
    if (Station->Active()) {
        if (!Station->CarriesFrequency(Hz))
            return false;
        // Sent even for the stored value: the dial may have moved since the last poll.
        Station->SendTelegram(Station->FrequencyTelegram(Index, Hz));
        if (Station->PollsSent > 0)
            SetSinceLastPoll = true;
    }
    if (Hz == Frequency)
        return true;
    Frequency = Hz;
    Fire(OnChangeFrequency, this);
    return true;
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

// Filters are kept per mode, and an out-of-range mode stores nothing. The value is stored before
// the telegram is built, because FilterTelegram receives only the VFO index.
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

// FrequencySeen is set even when the answer is ignored; together with ModeSeen, it moves polling
// to the steady interval at the end of the tick.
void TVFO::UpdateFrequency(qint64 Hz)
{
    Station->FrequencySeen = true;
    // The rig answers a poll sent before the set: its frequency is older than the set one.
    if (SetSinceLastPoll || Hz == Frequency)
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

// Goes through SetFilter, so an answer that differs from the stored filter also sends a filter
// telegram back while the station is active.
void TVFO::UpdateFilter(qint32 Value)
{
    if (Value != GetFilter())
        SetFilter(Value);
}

// Unlike SetActive, this sends nothing to the rig.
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
    // The timer runs from construction, and PollTick does nothing until the station is active.
    // FastInterval starts at a random value from 350 to 499 ms. SetQueryInterval(0) sets the
    // timer's interval from the current state before it starts.
    FVFO[0] = std::make_unique<TVFO>(this, 0);
    FVFO[1] = std::make_unique<TVFO>(this, 1);
    FPollTimer = std::make_unique<QTimer>();
    QObject::connect(FPollTimer.get(), &QTimer::timeout, [this] { PollTick(); });
    FastInterval = 350 + int(QRandomGenerator::global()->bounded(150));
    SetQueryInterval(0);
    FPollTimer->start();
}

TStation::~TStation() = default;

// The serial settings are copied only here, so a later change to DefaultBaudRate does not reach
// the port until it is assigned again.
void TStation::AssignPort(TComPort *Value)
{
    FPort = Value;
    if (!Value)
        return;
    Value->BaudRate = DefaultBaudRate;
    Value->Parity = Parity;
    Value->StopBits = StopBits;
    Value->DataBits = DataBits;
    Value->FlowControl = FlowControl;
}

// The close telegram goes out only while the station is active and the port is connected;
// SetActive(false) then disconnects the port.
void TStation::Close()
{
    if (FActive && FPort && FPort->Connected())
        SendTelegram(CloseTelegram());
    SetActive(false);
}

// Bit 7 of the index is ignored, and 0 picks the first VFO while any other value picks the second;
// for example, 0x80 gives VFO 0 and 2 gives VFO 1.
TVFO *TStation::GetVFO(int Index) const
{
    return FVFO[(Index & 0x7F) == 0 ? 0 : 1].get();
}

// Returns the first VFO whose Active flag is set, or VFO 0 when neither is set.
TVFO *TStation::ActiveVFO() const
{
    for (const auto &vfo : FVFO)
        if (vfo->Active)
            return vfo.get();
    return FVFO[0].get();
}

void TStation::SetActive(bool Value)
{
    // Stored first: it stays set when the port cannot be opened.
    FActive = Value;
    if (!FPort)
        return;
    // On failure, OnError gets the port's message and the modem lines are left untouched.
    if (!FPort->SetConnected(Value)) {
        if (OnError)
            OnError(this, FPort->LastError());
        return;
    }
    if (Value) {
        // A port without modem lines (a pseudo-terminal) is usable all the same.
        FPort->SetDTR(DTR);
        FPort->SetRTS(RTS);
    }
}

// Empty telegrams, such as those from the base virtuals, are dropped before they are remembered or
// counted. Each sent telegram is remembered for echo removal and then handed to OnSendTelegram.
void TStation::SendTelegram(const QByteArray &Telegram)
{
    if (Telegram.isEmpty())
        return;
    RememberSent(Telegram);
    if (FInTick) {
        // A poll went out: the next answer is awaited, and it is newer than any set before it.
        AwaitingAnswer = true;
        ++PollsSent;
        for (const auto &vfo : FVFO)
            vfo->SetSinceLastPoll = false;
    }
    if (OnSendTelegram)
        OnSendTelegram(Telegram);
}

void TStation::RememberSent(const QByteArray &Telegram)
{
    // Bounded: a line that never echoes keeps only the last few.
    constexpr size_t MaxSent = 32;
    // With TelegramEnd set, a telegram holding several commands is split after each end byte so
    // that each echo can be matched alone; for example, with ';' as the end byte, "FA;MD;" is
    // remembered as "FA;" and "MD;". A tail without an end byte is kept as one piece.
    if (TelegramEnd == 0) {
        FSent.push_back(Telegram);
    } else {
        int start = 0;
        while (start < Telegram.size()) {
            int end = Telegram.indexOf(TelegramEnd, start);
            if (end < 0)
                end = int(Telegram.size()) - 1;
            FSent.push_back(Telegram.mid(start, end - start + 1));
            start = end + 1;
        }
    }
    while (FSent.size() > MaxSent)
        FSent.pop_front();
}

// Only a whole, exact match counts.
bool TStation::TakeEcho(const QByteArray &Piece)
{
    for (auto it = FSent.begin(); it != FSent.end(); ++it)
        if (*it == Piece) {
            // Echoes come back in the order sent: the ones before it will not come any more.
            FSent.erase(FSent.begin(), it + 1);
            return true;
        }
    return false;
}

// Repeatedly strips any remembered telegram from the front of the buffer, dropping it and every
// older one. Returns false when what is left is a proper prefix of something sent, meaning the
// rest of an echo may still arrive; for example, after sending "FA;", the buffer "FA" gives false.
// An emptied buffer gives true.
bool TStation::StripEcho()
{
    bool stripped = true;
    while (stripped && !ReceiveBuffer.isEmpty()) {
        stripped = false;
        for (auto it = FSent.begin(); it != FSent.end(); ++it)
            if (ReceiveBuffer.startsWith(*it)) {
                ReceiveBuffer.remove(0, it->size());
                FSent.erase(FSent.begin(), it + 1);
                stripped = true;
                break;
            }
    }
    if (ReceiveBuffer.isEmpty())
        return true;
    for (const QByteArray &sent : FSent)
        if (sent.size() > ReceiveBuffer.size() && sent.startsWith(ReceiveBuffer))
            return false;
    return true;
}

// Scans back for the last byte outside 0x20..0x7E and returns the index just after it, or 0 if
// every byte is printable; for example, "\x05FA;" gives 1.
qsizetype TextTelegramStart(const QByteArray &Bytes)
{
    for (qsizetype i = Bytes.size(); i > 0; --i) {
        const uchar c = uchar(Bytes[i - 1]);
        if (c < 0x20 || c >= 0x7F)
            return i;
    }
    return 0;
}

// Searches backwards within the printable tail for the latest position where one of Commands
// begins. If no command is found, the tail's start is returned.
qsizetype CommandTelegramStart(const QByteArray &Bytes, std::initializer_list<const char *> Commands)
{
    const qsizetype from = TextTelegramStart(Bytes);
    for (qsizetype i = Bytes.size() - 1; i >= from; --i)
        for (const char *command : Commands)
            if (QByteArrayView(Bytes).sliced(i).startsWith(command))
                return i;
    return from;
}

// Each piece is cut at End and trimmed of leading bytes by Start. The search begins at the old
// size, because the bytes kept from earlier calls hold no End.
void TStation::TakePieces(const QByteArray &Data, char End, const std::function<qsizetype(const QByteArray &)> &Start,
                          const std::function<void(const QByteArray &)> &Piece)
{
    const qsizetype from = ReceiveBuffer.size();
    ReceiveBuffer += Data;
    // The pieces leave the buffer before any is read: reading one may send a telegram.
    std::vector<QByteArray> pieces;
    qsizetype begin = 0;
    for (qsizetype end = ReceiveBuffer.indexOf(End, from); end >= 0; end = ReceiveBuffer.indexOf(End, begin)) {
        QByteArray piece = ReceiveBuffer.mid(begin, end + 1 - begin);
        piece.remove(0, Start(piece));
        pieces.push_back(std::move(piece));
        begin = end + 1;
    }
    ReceiveBuffer.remove(0, begin);
    // A leftover without End is capped at MaxTelegramBytes, or trimmed further if Start points
    // later; for example, with a cap of 64 and 100 bytes where Start gives 10, 36 bytes are
    // removed.
    if (ReceiveBuffer.size() > MaxTelegramBytes)
        ReceiveBuffer.remove(0, std::max(Start(ReceiveBuffer), ReceiveBuffer.size() - MaxTelegramBytes));
    for (const QByteArray &piece : pieces)
        Piece(piece);
}

// Stores the steady interval. The timer gets InitInterval while initialising, FastInterval until
// both frequency and mode have been seen, and QueryInterval after that.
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

// OnAnswer fires only on a change to a non-zero status; a repeated status or a return to 0 is
// silent.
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
    // Only a tick that sends something awaits an answer: a rig polled on every other tick
    // stays responding on the quiet ticks, and a silent one stays silent.
    if (OnRig)
        OnRig(!AwaitingAnswer);
    // Each tick starts afresh: unread bytes and unmatched echoes from the previous poll are
    // discarded.
    ReceiveBuffer.clear();
    FSent.clear();
    {
        // The guard clears FInTick on every exit from the block, so only telegrams sent within the
        // tick count as polls.
        struct TInTick {
            bool &Flag;
            ~TInTick() { Flag = false; }
        } inTick{FInTick};
        FInTick = true;
        // Init telegrams go out one per tick until InitTelegram returns empty; that tick ends
        // initialisation and sends nothing.
        if (Initialising) {
            const QByteArray telegram = InitTelegram();
            if (telegram.isEmpty())
                Initialising = false;
            else
                SendTelegram(telegram);
        } else {
            Poll();
        }
    }
    // Re-evaluates the timer's interval, since initialisation or the seen flags may have changed
    // during the tick.
    SetQueryInterval(QueryInterval);
}

// The base rig parses nothing and discards whatever arrived.
void TStation::ProcessTelegram(const QByteArray &)
{
    ReceiveBuffer.clear();
}

// Alternates the first and second poll telegrams; a family without a first poll never reaches the
// second. An empty second telegram is dropped by SendTelegram, but the toggle is still reset.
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

// The base telegrams are empty, so a plain TStation never sends anything.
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
QByteArray TStation::FrequencyToText(qint64) { return {}; }
QByteArray TStation::ModeToText(TRigMode) { return {}; }
QByteArray TStation::FilterToText(qint32) { return {}; }
qint64 TStation::TextToFrequency(const QByteArray &) { return 0; }
TRigMode TStation::TextToMode(const QByteArray &) { return 0; }
qint32 TStation::TextToFilter(const QByteArray &) { return 0; }

void TStation::SetAddress(int A)
{
    Address = A;
}

qint32 TStation::DefaultFilter(TRigMode)
{
    return 0;
}

// The base rig accepts every frequency.
bool TStation::CarriesFrequency(qint64)
{
    return true;
}

// ---------------------------------------------------------------- helpers

QByteArray IntToBCD(int N, qint64 Value)
{
    // Packs decimal digits two per byte, high nibble first, zero-padded to N bytes; for example,
    // N=2 with 1234 gives 0x12 0x34, and N=2 with 5 gives 0x00 0x05. A value longer than 2N digits
    // yields more bytes, padded to an even digit count.
    QByteArray digits = QByteArray::number(Value);
    if (digits.size() < 2 * N)
        digits = QByteArray(2 * N - digits.size(), '0') + digits;
    if (digits.size() % 2)
        digits.prepend('0');
    QByteArray result;
    for (int i = 0; i + 1 < digits.size(); i += 2)
        result += char(((digits[i] - '0') << 4) | (digits[i + 1] - '0'));
    return result;
}

qint64 BCDToInt(const QByteArray &S)
{
    // Reads each byte as two decimal digits, high nibble first; for example, 0x12 0x34 gives 1234.
    // Nibbles above 9 are not rejected here, which IsBCD checks.
    qint64 result = 0;
    for (char c : S) {
        const quint8 b = quint8(c);
        result = result * 100 + (b >> 4) * 10 + (b & 0x0F);
    }
    return result;
}

// An empty array counts as BCD.
bool IsBCD(const QByteArray &S)
{
    for (char c : S) {
        const quint8 b = quint8(c);
        if ((b >> 4) > 9 || (b & 0x0F) > 9)
            return false;
    }
    return true;
}

// Big-endian: with more than 4 bytes, the earliest ones are shifted out.
quint32 BytesToInt(const QByteArray &S)
{
    quint32 result = 0;
    for (char c : S)
        result = (result << 8) | quint8(c);
    return result;
}

// Writes each byte as "$" followed by two upper-case hex digits; for example, 0x0A 0xFF gives
// "$0A$FF".
QString BytesToHexText(const QByteArray &S)
{
    QString text;
    for (char c : S)
        text += QStringLiteral("$%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

// True when Value has at most Digits decimal digits; for example, 999 fits 3 digits and 1000 does
// not. The limit grows to 10^Digits but stops at 10^18 to stay within qint64, and 19 or more
// digits accept any non-negative value.
bool FitsDigits(qint64 Value, int Digits)
{
    if (Value < 0)
        return false;
    qint64 limit = 1;
    for (int i = 0; i < Digits && limit <= Q_INT64_C(1000000000000000000) / 10; ++i)
        limit *= 10;
    return Digits >= 19 || Value < limit;
}

// Accepts 1 to 18 ASCII digits, so the result cannot overflow qint64. Value is untouched on
// failure; for example, "0145" gives 145 and "14a" returns false.
bool DigitsToInt(const QByteArray &S, qint64 &Value)
{
    if (S.isEmpty() || S.size() > 18)
        return false;
    qint64 result = 0;
    for (char c : S) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    Value = result;
    return true;
}
