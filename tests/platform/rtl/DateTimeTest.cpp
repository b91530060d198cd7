/*
 * Checks TDateTime as a count of days with the time of day as its fraction, converting to and from
 * Qt's types and refusing impossible parts. The current time comes from the program's Clock, which
 * the last test sets and resets.
 */
#include <platform/os/Clock.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Exceptions.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(TDateTime, DaysCountFromTheLastDayOf1899)
{
    // Day zero is 30 December 1899, so 1 January 1900 is day 2.
    EXPECT_EQ(EncodeDate(1899, 12, 30).Value(), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).Value(), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1).Value(), 36526);
    EXPECT_TRUE(TDateTime().IsEmpty());
    EXPECT_EQ(TDateTime().ToQDate(), QDate(1899, 12, 30));
}

TEST(TDateTime, TimeIsTheFractionAlsoBeforeTheBaseDate)
{
    const QDateTime afternoon(QDate(2026, 3, 5), QTime(18, 0));
    EXPECT_DOUBLE_EQ(TDateTime::FromQDateTime(afternoon).Value(), EncodeDate(2026, 3, 5).Value() + 0.75);
    // Before the base date the day is negative and the time still counts forwards.
    const QDateTime before(QDate(1899, 12, 29), QTime(6, 0));
    // The 29th is day -1 and six hours are 0.25, which is added to the magnitude: -1.25, not
    // -0.75.
    EXPECT_DOUBLE_EQ(TDateTime::FromQDateTime(before).Value(), -1.25);
    EXPECT_EQ(TDateTime(-1.25).ToQDateTime(), before);
}

TEST(TDateTime, RoundTripsQDateTimeToTheMillisecond)
{
    for (const QDateTime &value :
         {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)), QDateTime(QDate(1900, 3, 1), QTime(0, 0, 0, 1)),
          QDateTime(QDate(1850, 6, 15), QTime(13, 45, 30, 250))})
        EXPECT_EQ(TDateTime::FromQDateTime(value).ToQDateTime(), value) << value.toString().toStdString();
}

TEST(TDateTime, ArithmeticOnDaysAndHours)
{
    TDateTime d = EncodeDate(2026, 1, 31);
    d += 1;
    EXPECT_EQ(d.ToQDate(), QDate(2026, 2, 1));
    const TDateTime later = d + 1.0 / 24;
    EXPECT_EQ(later.ToQTime(), QTime(1, 0));
    EXPECT_EQ(DateOf(later), d);
    // 1/24 has no exact binary form, hence a tolerance here, while ToQTime must still give one
    // o'clock sharp.
    EXPECT_NEAR(TimeOf(later), 1.0 / 24, 1e-12);
}

TEST(TDateTime, InvalidPartsAreRefused)
{
    TDateTime out;
    EXPECT_FALSE(TryEncodeDate(2025, 2, 29, out));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, out));
    EXPECT_THROW(EncodeDate(2026, 13, 1), EConvertError);
    // A null QDateTime becomes 0, the value of an empty TDateTime.
    EXPECT_EQ(TDateTime::FromQDateTime(QDateTime()).Value(), 0);
}

TEST(TDateTime, NowComesFromTheProgramClock)
{
    // The clock is shared by the program. The checks are EXPECT, not ASSERT, so a failure still
    // reaches the Reset.
    Clock::Set(QDateTime(QDate(2026, 2, 28), QTime(10, 30)));
    EXPECT_EQ(Now().ToQDateTime(), QDateTime(QDate(2026, 2, 28), QTime(10, 30)));
    EXPECT_EQ(Date(), EncodeDate(2026, 2, 28));
    EXPECT_EQ(Time().ToQTime(), QTime(10, 30));
    Clock::Reset();
}
