// The program's clock: UTC from the system, or a fixed time set by tests.
#pragma once
#include <QDateTime>

namespace Clock {
// Current date and time in UTC, milliseconds included.
QDateTime UtcNow();
// Current local date and time (only a few features use local time).
QDateTime LocalNow();
// Tests: freeze the clock at the given UTC time; an invalid time returns to the system clock.
void SetFixedUtc(const QDateTime &utc);
}
