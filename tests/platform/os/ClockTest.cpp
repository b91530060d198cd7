#include <platform/os/Clock.h>

#include <gtest/gtest.h>

using qvn::Clock;

TEST(Clock, FixedTimeIsWhatEveryCallerSeesUntilReset)
{
    const QDateTime fixed(QDate(2026, 2, 28), QTime(23, 59, 30));
    Clock::Set(fixed);
    EXPECT_TRUE(Clock::IsFixed());
    EXPECT_EQ(Clock::Now(), fixed);
    Clock::Advance(60 * 1000);
    EXPECT_EQ(Clock::Today(), QDate(2026, 3, 1));
    Clock::Reset();
    EXPECT_FALSE(Clock::IsFixed());
    EXPECT_GT(Clock::Now().date().year(), 2000);
}
