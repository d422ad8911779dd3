#include <clocale>

#include <gtest/gtest.h>

#include "foundation/ValueConversion.h"

using namespace orvella;

TEST(ValueConversion, DoubleFromAny) {
    struct Case {
        Value in;
        std::optional<double> out;
    };
    const Case cases[] = {
        {Value(" 2.5\n"), 2.5},
        {Value("2.5 km"), std::nullopt},
        {Value(""), std::nullopt},
        {Value("1e3"), 1000.0},
        {Value("0,5"), std::nullopt},
        {Value("-0x1p-2"), -0.25},
        {Value(5), 5.0},
        {Value(0.1), 0.1},
        {Value(ValueList{1, 2}), std::nullopt},
        {Value(Date{1}), std::nullopt},
        {Value(), std::nullopt},
        {Value("\u00a07\u00a0"), 7.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doubleFromAny(c.in), c.out);
    EXPECT_EQ(doubleFromAny(std::optional<Value>()), std::nullopt);
}

TEST(ValueConversion, CommaIsNeverADecimalSeparator) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(doubleFromAny(Value("0,5")), std::nullopt);
        EXPECT_EQ(doubleFromAny(Value("0.5")), 0.5);
        EXPECT_EQ(numberFromString("0,5"), 0.0);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ValueConversion, FloatFromAny) {
    EXPECT_EQ(floatFromAny(Value(" 2.5")), std::nullopt);
    EXPECT_EQ(floatFromAny(Value("2.5 ")), std::nullopt);
    EXPECT_EQ(floatFromAny(Value("2.5")), 2.5f);
    EXPECT_EQ(floatFromAny(Value(0.1)), 0.1f);
    EXPECT_EQ(floatFromAny(Value(3)), 3.0f);
    EXPECT_EQ(floatFromAny(Value("x")), std::nullopt);
    EXPECT_EQ(floatFromAny(Value(ValueDict{})), std::nullopt);
}

TEST(ValueConversion, NumberFromTypedText) {
    EXPECT_EQ(numberFromString("2.5abc"), 2.5);
    EXPECT_EQ(numberFromString("  -3"), -3.0);
    EXPECT_EQ(numberFromString("-33.8688"), -33.8688);
    // Text without a number is an error for the caller, not 0.
    EXPECT_EQ(numberFromString("abc"), std::nullopt);
    EXPECT_EQ(numberFromString(""), std::nullopt);
    EXPECT_EQ(numberFromString("nan"), std::nullopt);
    EXPECT_EQ(numberFromString(std::nullopt), std::nullopt);
}
