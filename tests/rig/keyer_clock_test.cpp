#include "fakes/fake_keying.h"
#include "rig/keyer_clock.h"
#include <gtest/gtest.h>

// The steady clock's wait never returns before the due time, whatever the margin; a time in the
// past returns at once.
TEST(KeyerClock, SteadyWaitIsNeverEarly)
{
    IKeyerClock &clock = SteadyKeyerClock();
    const qint64 ms = clock.Frequency() / 1000;
    for (qint64 margin : {qint64(0), ms, 3 * ms}) {
        const qint64 due = clock.Now() + 2 * ms;
        clock.WaitUntil(due, margin);
        EXPECT_GE(clock.Now(), due) << margin;
    }
    // A second in the past: no wait of that second (a busy machine may pause the test a while).
    const qint64 before = clock.Now();
    clock.WaitUntil(before - 1000 * ms, ms);
    EXPECT_LT(clock.Now() - before, 500 * ms);
}

// The margin is 1.5 times the longest measured sleep; a stop ends the measuring.
TEST(KeyerClock, CalibrateSleep)
{
    TVirtualKeyerClock clock;
    EXPECT_EQ(CalibrateSleep(clock, 50), 1500);
    const qint64 start = clock.Now();
    int asked = 0;
    CalibrateSleep(clock, 500, [&asked] { return ++asked > 1; });
    EXPECT_EQ(clock.Now() - start, 20 * 1000);  // one round of 20 sleeps
}
