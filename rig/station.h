// The rig object: a transceiver with two VFOs, polled by a timer, whose telegrams go out through
// an event and whose answers come back through ProcessTelegram. A plain TStation is the rig
// while none is selected: it builds no telegram and parses nothing, but its VFOs still take a
// frequency or mode that the program sets and report the change.
#pragma once
#include "platform/com_port.h"
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>

class QTimer;
class TStation;

// The longest telegram a driver reads; received bytes that end none within it are no telegram.
constexpr qsizetype MaxTelegramBytes = 1024;

// Rig mode codes, shared by the rig drivers and the entry window.
using TRigMode = quint8;
enum : TRigMode {
    rmNone = 0, rmLSB = 1, rmUSB = 2, rmAM = 3, rmAMN = 4, rmCW = 5, rmCWN = 6, rmCWRN = 7, rmRTTY = 8, rmFM = 9,
    rmWFM = 10, rmCWR = 11, rmRTTYR = 12, rmSAM = 13, rmSSB = 14, rmSC = 15, rmCS = 16, rmPKT = 17, rmDIG = 18,
    rmFSK = 19, rmFSKR = 20, rmTUNE = 21, rmFAX = 22
};
constexpr int RigModeCount = 23;
// Name of a mode code ("" for 0, "LSB", ... "FAX"); empty for a code out of range.
QString RigModeName(TRigMode Mode);

class TVFO {
public:
    using TEvent = std::function<void(TVFO *Sender)>;

    TVFO(TStation *Station, quint8 Index);

    const quint8 Index;     // 0 VFO A, 1 VFO B
    TStation *const Station;
    quint8 Squelch = 0;
    quint8 Volume = 0;
    std::array<qint32, RigModeCount> Filters{};  // per mode
    qint64 Frequency = 0;   // Hz
    TRigMode Mode = rmNone;
    bool Active = false;

    TEvent OnChangeFrequency;
    TEvent OnChangeMode;
    TEvent OnChangeFilter;
    TEvent OnChangeActive;
    TEvent OnChangeVolume;
    TEvent OnChangeSquelch;

    // The program wants the rig changed: nothing for an equal value; else the value is stored,
    // the telegram sent while the rig object is active, and the change reported.
    // A frequency goes to an active rig even when it equals the stored one (the dial may have
    // moved since the last poll). False, with nothing stored or sent, for a frequency of 0 Hz
    // or below, or one the rig's protocol cannot carry.
    bool SetFrequency(qint64 Hz);
    void SetMode(TRigMode Value);
    void SetFilter(qint32 Value);
    void SetSquelch(quint8 Value);
    void SetVolume(quint8 Value);
    void SetActive(bool On);

    // The rig reported a value: stored and reported when it changed; nothing is sent. A
    // frequency that comes after a set and before the next poll answers a poll older than the
    // set and is not taken.
    void UpdateFrequency(qint64 Hz);
    void UpdateMode(TRigMode Value);
    void UpdateFilter(qint32 Value);
    void UpdateActive(bool On);

    qint32 GetModeFilter(TRigMode Value) const;
    qint32 GetFilter() const { return GetModeFilter(Mode); }

    // A frequency was set after the last poll went out.
    bool SetSinceLastPoll = false;

private:
    static void Fire(const TEvent &Event, TVFO *Sender);
};

class TStation {
public:
    TStation();
    virtual ~TStation();
    TStation(const TStation &) = delete;
    TStation &operator=(const TStation &) = delete;

    bool PollToggle = false;
    std::function<void(const QByteArray &Telegram)> OnSendTelegram;
    std::function<void(bool Responding)> OnRig;
    std::function<void(quint8 Status)> OnAnswer;
    std::function<void(TStation *Sender, const QString &Message)> OnError;
    quint8 AnswerStatus = 0;
    QString ModelName;
    bool Initialising = true;
    int InitStep = 0;
    int InitInterval = 100;
    int Address = 0;
    QByteArray ReceiveBuffer;
    int QueryInterval = 0;
    int FastInterval = 400;
    bool FrequencySeen = false;
    bool ModeSeen = false;
    bool AwaitingAnswer = false;
    bool OptionFlag = false;
    // Serial settings of the model.
    TBaudRate DefaultBaudRate = brCustom;
    quint16 BaudRates = 0;  // bit n: TBaudRate n
    TStopBits StopBits = sbOneStopBit;
    TParityBits Parity = prNone;
    TDataBits DataBits = dbEight;
    TFlowControl FlowControl = fcNone;
    bool RTS = false;
    bool DTR = false;
    // The last byte of every telegram of a text protocol (";", CR); 0 for a byte protocol, whose
    // telegrams are whole units. Echoes are recognised by these units.
    char TelegramEnd = 0;
    // Poll and initialisation telegrams sent so far.
    quint64 PollsSent = 0;

    // The serial port bound by AssignPort; never owned, null once it is freed.
    TComPort *Port() const { return FPort; }
    // Binds the port and gives it the model's baud rate, parity, stop bits, data bits and flow
    // control. Null lets go of the port.
    void AssignPort(TComPort *Value);

    // The index is masked with $7F.
    TVFO *GetVFO(int Index) const;
    // The first VFO in use (A before B), else VFO A.
    TVFO *ActiveVFO() const;
    bool Active() const { return FActive; }
    // Switches the rig object on or off; a bound port is opened (then DTR and RTS set) or
    // closed. A port that fails goes to OnError; the rig object stays switched as asked.
    virtual void SetActive(bool Value);
    // Switches off for good: the close telegram goes out while the port is still open, then
    // the port closes.
    void Close();
    void SendTelegram(const QByteArray &Telegram);
    void SetQueryInterval(int Ms);
    void SetAnswerStatus(quint8 Status);
    // One poll timer tick.
    void PollTick();
    QTimer *PollTimer() const { return FPollTimer.get(); }

    // Telegram builders and parsers; the plain rig builds and parses nothing.
    virtual void ProcessTelegram(const QByteArray &Data);
    virtual void Poll();
    virtual QByteArray FrequencyTelegram(quint8 VFO, qint64 Hz);
    virtual QByteArray ModeTelegram(quint8 VFO, TRigMode Mode);
    virtual QByteArray FilterTelegram(quint8 VFO);
    virtual QByteArray VolumeTelegram(quint8 VFO, quint8 Value);
    virtual QByteArray SquelchTelegram(quint8 VFO, quint8 Value);
    virtual QByteArray OptionTelegram(bool Flag);
    virtual QByteArray SelectVFOTelegram(quint8 VFO, bool On);
    virtual QByteArray FirstPollTelegram();
    virtual QByteArray SecondPollTelegram();
    virtual QByteArray InitTelegram();
    virtual QByteArray CloseTelegram();
    virtual QByteArray FrequencyToText(qint64 Hz);
    virtual QByteArray ModeToText(TRigMode Mode);
    virtual QByteArray FilterToText(qint32 Filter);
    virtual qint64 TextToFrequency(const QByteArray &S);
    virtual TRigMode TextToMode(const QByteArray &S);
    virtual qint32 TextToFilter(const QByteArray &S);
    virtual void SetAddress(int A);
    virtual qint32 DefaultFilter(TRigMode Mode);
    // Whether the frequency telegram can carry Hz (the plain rig takes any).
    virtual bool CarriesFrequency(qint64 Hz);

protected:
    // An interface that echoes returns every telegram it is sent. The telegrams (or the pieces
    // of a text protocol) sent since the last poll tick are remembered, so their echo is told
    // from an answer. TakeEcho: Piece is one of them (it and those sent before it are
    // forgotten). StripEcho: drops whole echoes from the front of ReceiveBuffer; false while the
    // buffer holds only the start of one.
    bool TakeEcho(const QByteArray &Piece);
    bool StripEcho();
    // Adds Data to ReceiveBuffer and gives Piece every piece that ends in End (End included),
    // oldest first, from its last plausible telegram start on (Start: where a telegram may
    // begin in a text, 0 when anywhere). Only the new bytes are searched for End: what the
    // buffer kept holds none. A rest longer than MaxTelegramBytes (a device that never sends
    // End) keeps its bytes from a plausible start, at most MaxTelegramBytes of them.
    void TakePieces(const QByteArray &Data, char End, const std::function<qsizetype(const QByteArray &)> &Start,
                    const std::function<void(const QByteArray &)> &Piece);

private:
    void RememberSent(const QByteArray &Telegram);

    std::deque<QByteArray> FSent;
    bool FInTick = false;
    QPointer<TComPort> FPort;
    std::unique_ptr<TVFO> FVFO[2];
    std::unique_ptr<QTimer> FPollTimer;
    bool FActive = false;
};

// Packed BCD of Value, most significant first: the digits left-padded with "0" to 2N and packed
// two per byte. A value of more digits gives more bytes; frequency builders check the width
// first (FitsDigits).
QByteArray IntToBCD(int N, qint64 Value);
// Result := Result * 100 + high nibble * 10 + low nibble, per byte.
qint64 BCDToInt(const QByteArray &S);
// True when every nibble is a decimal digit.
bool IsBCD(const QByteArray &S);
// Big-endian unsigned integer of up to four bytes.
quint32 BytesToInt(const QByteArray &S);
// Where a telegram of a text protocol may start in Bytes: after the last byte no such telegram
// holds (a control character, or a byte from 7F up); 0 when there is none.
qsizetype TextTelegramStart(const QByteArray &Bytes);
// The same for a protocol whose answers the driver reads begin with one of Commands ("FA",
// "IF"): the last place from TextTelegramStart on where one of them begins, so that printable
// bytes in front of a telegram are passed over; TextTelegramStart when none begins there.
qsizetype CommandTelegramStart(const QByteArray &Bytes, std::initializer_list<const char *> Commands);
// "$FE$FE" for the bytes FE FE.
QString BytesToHexText(const QByteArray &S);
// 0 <= Value < 10^Digits: the value fits a field of that many decimal digits.
bool FitsDigits(qint64 Value, int Digits);
// The decimal number of a text of digits only (at most 18); false for anything else.
bool DigitsToInt(const QByteArray &S, qint64 &Value);
