/*
 * Keyer timing on the steady clock in nanoseconds, one shared clock instance, and a measure of how
 * late a 1 ms sleep can wake.
 */
#include "rig/keyer_clock.h"
#include <chrono>
#include <cmath>
#include <thread>

qint64 TSteadyKeyerClock::Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TSteadyKeyerClock::Sleep(int Ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

void TSteadyKeyerClock::WaitUntil(qint64 Ticks, qint64 Margin)
{
    // Sleeps in 1 ms steps until Margin before Ticks, then spins so the edge lands on Ticks
    // despite coarse sleeps.
    while (Now() < Ticks - Margin)
        Sleep(1);
    while (Now() < Ticks) {
    }
}

IKeyerClock &SteadyKeyerClock()
{
    static TSteadyKeyerClock clock;
    return clock;
}

qint64 CalibrateSleep(IKeyerClock &Clock, int Samples, const std::function<bool()> &Stop)
{
    qint64 previous = Clock.Now();
    qint64 longest = 0;
    for (int i = 0; i < Samples; ++i) {
        if (Stop && i % 20 == 0 && Stop())
            break;
        Clock.Sleep(1);
        const qint64 now = Clock.Now();
        longest = std::max(longest, now - previous);
        previous = now;
    }
    // 1.5 times the longest gap between 1 ms sleeps: a 2,000,000 ns gap gives 3,000,000. Stop is
    // checked every 20th sample.
    return std::llround(1.5 * double(longest));
}
