// The keyer object: the CW text buffer, speed, sidetone and PTT settings, the keying port and
// the events the entry window listens to. The PC keyer (TCWKeyer) keys the lines from a thread
// of its own; the WinKey driver turns the same operations into command bytes. The buffer and
// its positions are shared with the keying thread under one mutex; events raised on that thread
// reach the receivers as queued signals, so their handlers run on the GUI thread.
#pragma once
#include "platform/parallel_port.h"
#include "platform/serial_lines.h"
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class IKeyerClock;
class ISidetone;
class TStation;

// The filler that pads a call in the buffer; the keyers send nothing for it.
constexpr char KeyerFiller = char(0xFF);

// What a keyer talks to; empty members take the program's own.
struct TKeyerDevices {
    IKeyerClock *Clock = nullptr;
    // Opens the parallel port at an I/O address (ppdev by default).
    std::function<std::shared_ptr<IParallelPort>(quint16 Address)> MakeParallelPort;
    ISidetone *Sidetone = nullptr;
};

class TCustomKeyer : public QObject {
    Q_OBJECT
public:
    explicit TCustomKeyer(const TKeyerDevices &Devices = {}, QObject *Parent = nullptr);
    ~TCustomKeyer() override;

    virtual void SetToneFrequency(int Hz);
    virtual void SetSidetone(bool On);
    virtual void SetPTTDelays(int Ms);
    virtual void SetPTTLead(int Ms);
    virtual void SetPTTTail(int Ms);
    virtual void SetWeighting(int Value);
    virtual void SetPTT(bool On);
    virtual void PTTChanged(bool State);
    virtual void SpeedChanged(int WPM);
    virtual void ReceiveData(const QByteArray &S);
    virtual void AddText(const QString &S);
    virtual void DeleteLastChar();
    virtual void ReplaceChar(int Pos, QChar Ch);
    virtual void Abort();
    virtual void PortOpened();
    virtual void BeforeClose();
    virtual void SetSpeed(int WPM);

    // The keyer's serial port: its byte stream (WinKey) and its modem lines (PC keyer); the
    // keyer owns neither. Null clears them.
    void AssignPort(QIODevice *Port, std::shared_ptr<ISerialLines> Lines = {});
    QIODevice *Port() const { return FPort.data(); }

    int BufferLength() const;
    int SendPosition() const;
    QString Buffer() const;
    int BufferHighWater() const;
    int GetToneFrequency() const;
    int ToneDivisor() const { return FToneDivisor.load(); }
    void ClearBuffer();

    int Speed() const { return FSpeed.load(); }
    int Weighting() const { return FWeighting; }
    int PTTLead() const { return FPTTLead.load(); }
    int PTTTail() const { return FPTTTail.load(); }
    bool Sidetone() const { return FSidetone.load(); }
    bool PTTState() const { return FPTTState.load(); }
    QString ReceivedText() const { return FReceivedText; }

    bool KeyingEnabled() const;
    void SetKeyingEnabled(bool On);
    // 0 none, 1 serial port lines, 2 parallel port.
    int KeyerPortKind() const { return FKeyerPortKind.load(); }
    void SetKeyerPortKind(int Kind);
    int LPTAddress() const { return FLPTAddress.load(); }
    // With kind 2 the parallel port at this address is opened; a failure raises OnError.
    void SetLPTAddress(int Address);
    bool ParallelPortOpen() const;

    // The rig whose VFOs the footswitch switches, asked on the GUI thread when a switch runs.
    std::function<TStation *()> Station;

signals:
    void OnSent();
    void OnBufferChange();
    void OnPTT();
    void OnSpeedChange();
    // The parallel port could not be opened: the message to show.
    void OnError(const QString &Message);
    // The keyer has stopped (raised by its destruction, after its thread has ended).
    void OnTerminate();

protected:
    IKeyerClock &Clock() const { return *FClock; }
    std::shared_ptr<ISerialLines> SerialLines() const { return Lines(); }
    void StoreSidetone(bool On) { FSidetone.store(On); }
    // The program's sidetone unless one was given.
    void UseSidetoneOutput();
    // Ticks of a number of milliseconds.
    qint64 MsTicks(int Ms) const;
    void WaitUntil(qint64 Ticks);
    // The PTT switch with its lead and tail waits, on the calling thread.
    void DoSetPTT(bool On);
    // Output lines of the current kind; nothing for kind 0 or a closed port.
    void SetKeyOutput(bool KeyDown);
    void SetPTTOutput(bool On);
    // Inputs read as released when the port is closed or cannot be read.
    bool FootswitchPressed();
    bool DahPaddlePressed();
    bool DitPaddlePressed();
    bool HasInputPort();
    void SidetoneGate(bool On);
    // Posts the footswitch's VFO switch to the GUI thread (VFO B when true).
    void PostFootswitchVFO(bool VFOB);
    // Raises the event on the receivers' thread.
    void RaiseSent() { emit OnSent(); }
    void RaiseBufferChange() { emit OnBufferChange(); }
    void Wake() { FWake.notify_all(); }

    mutable std::mutex FMutex;  // guards the buffer, positions and flags below; never held in a wait
    std::condition_variable FWake;
    QByteArray FBuffer;  // Latin-1, upper case
    int FSendIndex = -1;
    int FBufferHighWater = -1;
    bool FKeyingEnabled = false;
    std::atomic<bool> FAborted{false};
    std::atomic<qint64> FMargin{0};

private:
    std::shared_ptr<ISerialLines> Lines() const;
    std::shared_ptr<IParallelPort> ParallelPort() const;
    bool ReadStatusBit(quint8 Mask);
    void OpenParallelPort();

    IKeyerClock *FClock;
    TKeyerDevices FDevices;
    std::atomic<ISidetone *> FSidetoneOutput{nullptr};
    std::atomic<int> FSpeed{0};
    int FWeighting = 0;
    std::atomic<int> FPTTLead{0}, FPTTTail{0};
    std::atomic<bool> FSidetone{false};
    std::atomic<bool> FPTTState{false};
    std::atomic<int> FToneDivisor{1491};
    std::atomic<int> FKeyerPortKind{0};
    std::atomic<int> FLPTAddress{888};
    bool FLPTAddressSet = false;
    int FOpenedLPTAddress = -1;
    QString FReceivedText;
    QPointer<QIODevice> FPort;
    std::shared_ptr<ISerialLines> FLines;
    std::shared_ptr<IParallelPort> FParallel;
};

// Upper-cases a-z only and maps every character to one Latin-1 byte (characters beyond Latin-1
// become a byte the keyers do not know, so they cost only a character gap).
QByteArray KeyerBytes(const QString &Text);
