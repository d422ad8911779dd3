#include <gtest/gtest.h>

#include "foundation/DescribeUnits.h"
#include "foundation/Locale.h"
#include "foundation/MyNumberFormatter.h"
#include "foundation/Units.h"

using namespace orvella;

namespace {

class InLocale {
public:
    explicit InLocale(const std::string& id) {
        setCurrentLocaleIdentifier(id);
        setLocalisationLocale(Locale::autoupdatingCurrent());
    }
    ~InLocale() {
        setCurrentLocaleIdentifier(std::nullopt);
        setLocalisationLocale(std::nullopt);
    }
};

constexpr auto metric = MeasurementSystem::metric;
constexpr auto us = MeasurementSystem::usCustomary;

} // namespace

TEST(Units, ConstantsAgreeWithTheirDefinitions) {
    // 1 ly = 9 460 730 472 580.8 km, 1 AU = 149 597 870.7 km, 1 mi = 1.609344 km, 1 lb = 0.45359237 kg.
    EXPECT_DOUBLE_EQ(units::kmInLy, 1 / 9460730472580.8);
    EXPECT_DOUBLE_EQ(units::auInLy, 149597870.7 / 9460730472580.8);
    EXPECT_DOUBLE_EQ(units::miInLy, 1.609344 * units::kmInLy);
    EXPECT_DOUBLE_EQ(units::auInLySquared, units::auInLy * units::auInLy);
    EXPECT_DOUBLE_EQ(units::kmPerSecondInLyPerDay, 86400 * units::kmInLy);
    EXPECT_DOUBLE_EQ(units::miPerSecondInLyPerDay, 86400 * units::miInLy);
    EXPECT_DOUBLE_EQ(units::lbInEarthMasses, 0.45359237 * units::kgInEarthMasses);
    EXPECT_DOUBLE_EQ(units::au250InLy, 250 * units::auInLy);
}

TEST(DescribeUnits, ShortDistances) {
    InLocale locale("en_US");
    EXPECT_EQ(DescribeUnits::distance(units::auInLy, 4, metric), "1 AU (149.6 million km)");
    EXPECT_EQ(DescribeUnits::distance(units::auInLy, 4, us), "1 AU (92.96 million mi)");
    EXPECT_EQ(DescribeUnits::distance(0.05 * units::auInLy, 4, metric), "7.48 million km");
    EXPECT_EQ(DescribeUnits::distance(300 * units::auInLy, 4, metric), "0.004744 ly");
    EXPECT_EQ(DescribeUnits::distance(4.2466, 4, metric), "4.247 ly");
    // 250 AU exactly stays in km with the AU form; just above it is light-years.
    EXPECT_EQ(DescribeUnits::distance(units::au250InLy, 4, metric), "250 AU (37.4 billion km)");
    EXPECT_EQ(DescribeUnits::distance(std::nextafter(units::au250InLy, 1.0), 4, metric), "0.003953 ly");
    // 0.1 AU exactly has no AU part.
    EXPECT_EQ(DescribeUnits::distance(units::au0_1InLy, 4, metric), "14.96 million km");
    EXPECT_EQ(DescribeUnits::distance(units::noDistance, 4, metric), "-");
    EXPECT_EQ(DescribeUnits::distance(384400 * units::kmInLy, 4, metric), "384,400 km");
    InLocale german("de_DE");
    EXPECT_EQ(DescribeUnits::distance(units::auInLy, 4, metric), "1 AU (149,6 million km)");
}

TEST(DescribeUnits, DetailedDistancesSpeedsAndSizes) {
    InLocale locale("en_US");
    MyNumberFormatter f(NumberFormatter::withSignificantDigits(4));
    EXPECT_EQ(DescribeUnits::distanceDetailed(1, f, metric), "1 ly");
    EXPECT_EQ(DescribeUnits::distanceDetailed(0.999, f, metric), "9.451 trillion km");
    EXPECT_EQ(DescribeUnits::distanceDetailed(0.999, f, us), "5.873 trillion mi");
    EXPECT_EQ(DescribeUnits::distanceDetailed(NAN, f, metric), "NaN ly");

    NumberFormatter plain = NumberFormatter::withDecimalPlaces(2);
    EXPECT_EQ(DescribeUnits::speed(units::kmPerSecondInLyPerDay, plain, metric), "1 km/s");
    EXPECT_EQ(DescribeUnits::speed(units::kmPerSecondInLyPerDay * 1.609344, plain, us), "1 mi/s");
    InLocale german("de_DE"); // a metric locale
    EXPECT_EQ(DescribeUnits::dimensions(plain, units::kmInLy, units::kmInLy, 1.5 * units::kmInLy),
              "2 km ⨯ 2 km ⨯ 3 km");
}

TEST(DescribeUnits, MassAlwaysInSystemFontOf17) {
    InLocale locale("en_US");
    TextAttributes given;
    given.font = Font::named("Helvetica", 30);
    given.foregroundColor = Color::fromHex("ff0000");
    MyNumberFormatter f(NumberFormatter::withSignificantDigits(4));
    // The Earth: 5.9722e24 kg.
    auto earth = DescribeUnits::mass(1, f, given, metric);
    // The exponent is its own raised run: "5.972 × 10" "24" " kg".
    ASSERT_EQ(earth.runs.size(), 3u);
    EXPECT_EQ(earth.runs[0].text, "5.972 × 10");
    EXPECT_EQ(earth.runs[1].text, "24");
    EXPECT_EQ(earth.runs[2].text, " kg");
    EXPECT_EQ(earth.runs.front().attributes.font, Font::system(17));
    EXPECT_EQ(earth.runs.back().attributes.font, Font::system(17));
    EXPECT_EQ(earth.runs.back().attributes.foregroundColor, Color::fromHex("ff0000"));
    EXPECT_EQ(DescribeUnits::mass(1, f, std::nullopt, us).string(), "1.317 × 1025 lbs");
    auto small = DescribeUnits::mass(1000 * units::kgInEarthMasses, f, std::nullopt, metric);
    EXPECT_EQ(small.string(), "1,000 kg");
    EXPECT_EQ(small.runs.back().attributes.font, Font::system(17));
}

TEST(MeasurementSystem, StoredChoiceAndLocale) {
    EXPECT_EQ(measurementSystemFromStoredText(std::nullopt), MeasurementSystem::systemDefault);
    EXPECT_EQ(measurementSystemFromStoredText("imperial"), MeasurementSystem::systemDefault);
    EXPECT_EQ(measurementSystemFromStoredText("usCustomary"), us);
    EXPECT_EQ(measurementSystemInForce(std::nullopt, "de_DE"), metric);
    EXPECT_EQ(measurementSystemInForce(std::nullopt, "en_US"), us);
    EXPECT_EQ(measurementSystemInForce("metric", "en_US"), metric);
    EXPECT_EQ(measurementSystemInForce("bogus", "en_US"), us);
    EXPECT_EQ(storedTextOfMeasurementSystem(MeasurementSystem::systemDefault), std::nullopt);
    InLocale locale("en_US");
    EXPECT_EQ(currentMeasurementSystem(), us);
}
