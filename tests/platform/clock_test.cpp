/*
 * A fixed UTC time set on the clock comes back unchanged and in UTC until an invalid time clears
 * it.
 */
#include "platform/clock.h"
#include <gtest/gtest.h>

TEST(Clock, FixedTimeIsReturnedUntilCleared)
{
    const QDateTime t(QDate(2024, 12, 31), QTime(23, 59, 30, 250), Qt::UTC);
    Clock::SetFixedUtc(t);
    EXPECT_EQ(Clock::UtcNow(), t);
    EXPECT_EQ(Clock::UtcNow().timeSpec(), Qt::UTC);
    Clock::SetFixedUtc(QDateTime());
    const auto now = Clock::UtcNow();
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTimeUtc())), 5);
}
