// The PC keyer: a thread of its own sends the buffered text in Morse code by switching the
// keying lines (serial DTR key and RTS PTT, or the parallel port's control register), gates the
// sidetone, reads the paddles and the footswitch, and times every element on the keyer clock.
// The thread never waits for the GUI: it keys PTT itself and posts the footswitch's VFO
// switches. PTT asked for by the GUI is handed to the thread, which serves it at once.
#pragma once
#include "rig/custom_keyer.h"
#include <optional>
#include <thread>

// The elements of a character: '.' a dit, '-' a dah; empty for a character the table lacks.
QByteArray MorseCode(char Ch);

class TCWKeyer : public TCustomKeyer {
    Q_OBJECT
public:
    // The thread runs from creation.
    explicit TCWKeyer(const TKeyerDevices &Devices = {}, QObject *Parent = nullptr);
    ~TCWKeyer() override;

    void SetPTT(bool On) override;
    void SetSidetone(bool On) override;
    // A tty opens with DTR and RTS raised: both drop, so the key is up and PTT off.
    void PortOpened() override;
    void SetSpeed(int WPM) override;
    void Abort() override;

    bool PaddleConnected() const { return FPaddleConnected.load(); }
    void SetPaddleConnected(bool On) { FPaddleConnected.store(On); }
    bool FootswitchDown() const { return FFootswitchDown.load(); }
    // Element lengths in clock ticks.
    qint64 DitTicks() const { return FDitTicks.load(); }
    qint64 DahTicks() const { return FDahTicks.load(); }
    qint64 Margin() const { return FMargin.load(); }
    // True while the thread sends a text or serves a PTT request (tests wait for false).
    bool Busy() const;

    static constexpr char SpecialPauseChar = '^';

private:
    void Execute();
    void Footswitch();
    void SendBuffer();
    void SendText();
    void SendElements(const QByteArray &Code);
    void Paddles();
    void KeyLine(bool On, qint64 &Cursor);
    void KeyFor(bool On, qint64 &Cursor, qint64 Duration);
    void IdleWait(int Ms);

    std::atomic<qint64> FDitTicks{0}, FDahTicks{0}, FElementGapTicks{0}, FCharGapTicks{0}, FWordGapTicks{0},
        FSpecialGapTicks{0};
    std::atomic<bool> FPaddleConnected{false};
    std::atomic<bool> FFootswitchDown{false};
    std::atomic<bool> FSending{false};
    qint64 FTimeCursor = 0;
    // Guarded by FMutex.
    bool FTerminated = false;
    std::optional<bool> FPTTRequest;
    std::thread FThread;
};
