// The time base of the keyer thread: a counter read in ticks, a plain sleep, and a wait that
// sleeps until Margin ticks before the due time and then spins on the counter. Tests give the
// keyer a virtual clock whose sleeps and waits only move the counter.
#pragma once
#include <QtGlobal>
#include <functional>

class IKeyerClock {
public:
    virtual ~IKeyerClock() = default;
    // Ticks per second.
    virtual qint64 Frequency() const = 0;
    virtual qint64 Now() = 0;
    virtual void Sleep(int Ms) = 0;
    // Returns once the counter has reached Ticks (at once for a time in the past).
    virtual void WaitUntil(qint64 Ticks, qint64 Margin) = 0;
    // True for a clock of the real world (the thread then asks for real-time priority).
    virtual bool RealTime() const = 0;
};

// The steady clock in nanoseconds.
class TSteadyKeyerClock : public IKeyerClock {
public:
    qint64 Frequency() const override { return 1000000000; }
    qint64 Now() override;
    void Sleep(int Ms) override;
    void WaitUntil(qint64 Ticks, qint64 Margin) override;
    bool RealTime() const override { return true; }
};

// The program's steady clock.
IKeyerClock &SteadyKeyerClock();

// Margin for WaitUntil: 1.5 times the longest of Samples one-millisecond sleeps, in ticks. Stop,
// when given and true, ends the measuring early.
qint64 CalibrateSleep(IKeyerClock &Clock, int Samples = 500, const std::function<bool()> &Stop = {});
