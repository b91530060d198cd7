/*
 * Checks how variants and texts become integers, floating point numbers and booleans, and which
 * message a text that does not convert raises. Each failing conversion is wrapped in a callable so
 * that one loop can run it and compare the exception's text.
 */
#include <platform/base/Exception.h>
#include <platform/base/Variants.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(Variants, NumbersFromTextAndVariants)
{
    EXPECT_EQ(VarToInt64(QVariant("  15 ")), 15);
    // Fractions are rounded to the nearest integer, not cut: 2.6 gives 3.
    EXPECT_EQ(VarToInt64(QVariant(2.6)), 3);
    EXPECT_EQ(VarToInt64(QVariant(true)), 1);
    // Comma and point are both accepted as the decimal separator, but two separators, as in
    // "1,2,3", are an error.
    EXPECT_DOUBLE_EQ(VarToFloat(QVariant("12,5")), 12.5);
    EXPECT_DOUBLE_EQ(VarToFloat(QVariant("12.5")), 12.5);
    EXPECT_DOUBLE_EQ(VarToFloat(QVariant(3)), 3.0);
    EXPECT_TRUE(VarToBool(QVariant("true")));
    EXPECT_FALSE(VarToBool(QVariant("0")));
}

TEST(Variants, InvalidTextsRaiseThePlatformTexts)
{
    struct Case
    {
        std::function<void()> convert;
        QString message;
    };
    const Case cases[] = {
        {[] { VarToInt64(QVariant("12a")); }, "'12a' is not a valid integer value"},
        {[] { VarToInt64(QVariant("")); }, "'' is not a valid integer value"},
        {[] { VarToFloat(QVariant("1,2,3")); }, "'1,2,3' is not a valid floating point value"},
        {[] { VarToBool(QVariant("quizá")); }, "'quizá' is not a valid integer value"},
    };
    for (const Case &c : cases) {
        try {
            c.convert();
            // Reached only when the conversion returned without throwing.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}
