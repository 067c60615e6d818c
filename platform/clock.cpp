/*
 * Both getters return the system time unless a test has stored a valid fixed time, which is kept
 * in UTC.
 */
#include "platform/clock.h"

namespace {
QDateTime fixedUtc; // invalid: use the system clock
}

namespace Clock {

QDateTime UtcNow()
{
    if (fixedUtc.isValid())
        return fixedUtc;
    return QDateTime::currentDateTimeUtc();
}

QDateTime LocalNow()
{
    if (fixedUtc.isValid())
        return fixedUtc.toLocalTime();
    return QDateTime::currentDateTime();
}

void SetFixedUtc(const QDateTime &utc)
{
    fixedUtc = utc.isValid() ? utc.toUTC() : QDateTime();
}

}
