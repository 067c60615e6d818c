// Test doubles of the keyer's surroundings: a virtual clock whose sleeps and waits only move its
// counter, serial lines and a parallel port that record every change with the time it happened,
// and a sidetone that records its gate.
#pragma once
#include "platform/parallel_port.h"
#include "platform/serial_lines.h"
#include "platform/sidetone.h"
#include "rig/keyer_clock.h"
#include <QList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// Microsecond ticks.
class TVirtualKeyerClock : public IKeyerClock {
public:
    qint64 Frequency() const override { return 1000000; }
    qint64 Now() override { return FNow.load(); }
    void Sleep(int Ms) override
    {
        FNow.fetch_add(qint64(Ms) * 1000);
        std::this_thread::yield();
    }
    void WaitUntil(qint64 Ticks, qint64) override
    {
        qint64 now = FNow.load();
        while (now < Ticks && !FNow.compare_exchange_weak(now, Ticks)) {
        }
    }
    bool RealTime() const override { return false; }
    void Advance(qint64 Ticks) { FNow.fetch_add(Ticks); }

private:
    std::atomic<qint64> FNow{1000000000};
};

struct TLineEdge {
    char Line;  // 'D' DTR, 'R' RTS, 'C' parallel control register
    int Value;  // 0/1 for a line, the register value for 'C'
    qint64 At;

    bool operator==(const TLineEdge &) const = default;
};

class TEdgeLog {
public:
    explicit TEdgeLog(IKeyerClock &Clock) : FClock(Clock) {}
    void Add(char Line, int Value)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEdges.append({Line, Value, FClock.Now()});
    }
    QList<TLineEdge> Edges() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FEdges;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEdges.clear();
    }

private:
    IKeyerClock &FClock;
    mutable std::mutex FMutex;
    QList<TLineEdge> FEdges;
};

class TRecordingSerialLines : public ISerialLines {
public:
    explicit TRecordingSerialLines(IKeyerClock &Clock) : Log(Clock) {}
    bool SetDTR(bool On) override
    {
        Log.Add('D', On);
        if (On && OnKeyDown)
            OnKeyDown(++FKeyDowns);
        return true;
    }
    bool SetRTS(bool On) override { Log.Add('R', On); return true; }
    // Called on the keyer thread at each key-down with its count (1 for the first).
    std::function<void(int Count)> OnKeyDown;
    bool DSR(bool &On) override { On = FDSR.load(); ++Reads; return true; }
    bool CD(bool &On) override { On = FCD.load(); ++Reads; return true; }
    QString LastError() const override { return {}; }

    TEdgeLog Log;
    std::atomic<bool> FDSR{false}, FCD{false};
    std::atomic<int> Reads{0};

private:
    int FKeyDowns = 0;
};

class TFakeParallelPort : public IParallelPort {
public:
    TFakeParallelPort(IKeyerClock &Clock, bool CanOpen) : Log(Clock), FCanOpen(CanOpen) {}
    bool Open() override { return FOpen = FCanOpen; }
    bool IsOpen() const override { return FOpen; }
    void WriteControl(quint8 Value) override { Log.Add('C', Value); }
    bool ReadStatus(quint8 &Value) override
    {
        Value = Status.load();
        return FOpen;
    }
    QString DeviceName() const override { return QStringLiteral("/dev/parport7"); }
    QString LastError() const override { return {}; }

    TEdgeLog Log;
    std::atomic<quint8> Status{0x78};  // all inputs released (active low)

private:
    bool FCanOpen;
    bool FOpen = false;
};

class TSidetoneRecorder : public ISidetone {
public:
    void Gate(bool On, int Hz) override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        Gates.append({On, Hz});
    }
    QList<QPair<bool, int>> Copy() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return Gates;
    }

private:
    mutable std::mutex FMutex;
    QList<QPair<bool, int>> Gates;
};
