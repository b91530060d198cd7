#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Exceptions.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(StrToInt, PlatformSyntax)
{
    const std::pair<const char *, int> valid[] = {{"12", 12},
                                                  {" 12", 12},
                                                  {"-5", -5},
                                                  {"+7", 7},
                                                  {"$FF", 255},
                                                  {"0x10", 16},
                                                  {"007", 7},
                                                  {"2147483647", 2147483647},
                                                  {"-2147483648", -2147483647 - 1}};
    for (const auto &[text, expected] : valid) {
        int value = 0;
        EXPECT_TRUE(TryStrToInt(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    for (const char *text : {"", "12 ", "1.0", "1,5", "abc", "2147483648", "-", "$"}) {
        int value = 0;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
    }
    EXPECT_THROW(StrToInt("x"), EConvertError);
    EXPECT_EQ(StrToIntDef("x", -1), -1);
}

TEST(StrToFloat, UserDecimalSeparatorOnly)
{
    const std::pair<const char *, double> valid[] = {{"1234,5", 1234.5}, {" 3,5 ", 3.5}, {"-0,25", -0.25},
                                                     {",5", 0.5},        {"1e3", 1000},  {"7", 7}};
    for (const auto &[text, expected] : valid) {
        double value = 0;
        EXPECT_TRUE(TryStrToFloat(text, value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    for (const char *text : {"", "1.234,5", "1.5", "abc", "1,2,3", "1e", "--1"}) {
        double value = 0;
        EXPECT_FALSE(TryStrToFloat(text, value)) << text;
    }
    EXPECT_THROW(StrToFloat("x"), EConvertError);
}

class StrToDateTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::Set(QDateTime(QDate(2026, 6, 15), QTime(12, 0))); }
    void TearDown() override { Clock::Reset(); }
};

TEST_F(StrToDateTest, ShortDateFormatOrder)
{
    const std::pair<const char *, QDate> valid[] = {{"05/03/2026", QDate(2026, 3, 5)},
                                                    {"5/3/26", QDate(2026, 3, 5)},
                                                    {"5/3/80", QDate(1980, 3, 5)},
                                                    {"5/3", QDate(2026, 3, 5)},
                                                    {" 29/02/2024 ", QDate(2024, 2, 29)}};
    for (const auto &[text, expected] : valid) {
        TDateTime value;
        EXPECT_TRUE(TryStrToDate(text, value)) << text;
        EXPECT_EQ(value.ToQDate(), expected) << text;
    }
    for (const char *text : {"31/02/2024", "2024-01-01", "", "a/b/c", "1/2/3/4", "05/13/2026"}) {
        TDateTime value;
        EXPECT_FALSE(TryStrToDate(text, value)) << text;
    }
    EXPECT_THROW(StrToDate("x"), EConvertError);
}

TEST_F(StrToDateTest, DateWithTime)
{
    TDateTime value;
    ASSERT_TRUE(TryStrToDateTime("05/03/2026 07:08:09", value));
    EXPECT_EQ(value.ToQDateTime(), QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
    ASSERT_TRUE(TryStrToDateTime("05/03/2026 7:08", value));
    EXPECT_EQ(value.ToQTime(), QTime(7, 8));
    ASSERT_TRUE(TryStrToDateTime("7:05 PM", value));
    EXPECT_EQ(value.ToQTime(), QTime(19, 5));
    EXPECT_FALSE(TryStrToDateTime("05/03/2026 25:00", value));
    EXPECT_FALSE(TryStrToDateTime("05/03/2026 x", value));
}

TEST_F(StrToDateTest, FollowsTheSettingsOrder)
{
    TFormatSettings us;
    us.ShortDateFormat = "mm/dd/yyyy";
    EXPECT_EQ(StrToDate("03/05/2026", us).ToQDate(), QDate(2026, 3, 5));
}
