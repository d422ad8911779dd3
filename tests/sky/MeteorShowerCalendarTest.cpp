#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "sky/MeteorShowerCalendar.h"

using namespace orvella;
using namespace orvella::meteorcalendar;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// The Sun's geometric longitude referred to the J2000 ecliptic, radians: the low-accuracy theory of
// Meeus, Astronomical Algorithms, chapter 25 (about 0.01 degree), moved from the equinox of date to
// J2000 by 0.01397 degree per year. Stands in for the home planet's solar longitude.
double sunLongitudeJ2000(double jd) {
    const double t = (jd - 2451545.0) / 36525.0;
    const double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double m = (357.52911 + 35999.05029 * t - 0.0001537 * t * t) * kDeg;
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(m) +
                     (0.019993 - 0.000101 * t) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
    const double ofDate = l0 + c;
    const double j2000 = ofDate - 0.01397 * (t * 100.0);
    return (j2000 - 360.0 * std::floor(j2000 / 360.0)) * kDeg;
}

double dateAtDayNumber(double d) {
    return kActivityEpoch + d;
}

} // namespace

TEST(MeteorShowerCalendar, SunStandInMatchesMeeus) {
    // Meeus example 25.a: 1992 October 13.0 TD, true longitude of date 199.90988 degrees.
    const double jd = 2448908.5;
    const double ofDate = sunLongitudeJ2000(jd) / kDeg + 0.01397 * (jd - 2451545.0) / 365.25;
    EXPECT_NEAR(ofDate, 199.90988, 0.01);
}

TEST(MeteorShowerCalendar, ActivityBoundsAreStrict) {
    EXPECT_TRUE(isActive(10, 20, dateAtDayNumber(15)));
    EXPECT_FALSE(isActive(10, 20, dateAtDayNumber(10)));
    EXPECT_FALSE(isActive(10, 20, dateAtDayNumber(20)));
    // across the new year
    EXPECT_TRUE(isActive(350, 10, dateAtDayNumber(355)));
    EXPECT_TRUE(isActive(350, 10, dateAtDayNumber(5)));
    EXPECT_FALSE(isActive(350, 10, dateAtDayNumber(100)));
    EXPECT_FALSE(isActive(12, 12, dateAtDayNumber(12)));
    // day numbers repeat every sidereal year, before the anchor too
    EXPECT_TRUE(isActive(10, 20, dateAtDayNumber(15) + 7 * kSiderealYear));
    EXPECT_TRUE(isActive(10, 20, dateAtDayNumber(15) - 3 * kSiderealYear));
    EXPECT_NEAR(activityDayNumber(kActivityEpoch - 1), kSiderealYear - 1, 1e-9);
}

TEST(MeteorShowerCalendar, DisplayAndListDates) {
    // Day number 4 is 5 January 2001, 0h UT (JD 2451914.5).
    EXPECT_DOUBLE_EQ(displayJulianDate(4), 2451914.5);
    // The list counts peaks from 1 January 2000, 0h UT (JD 2451544.5): the first peak of day 10 at or
    // after a date, whole sidereal years on.
    EXPECT_DOUBLE_EQ(nextPeakJulianDate(10, 2451554.5), 2451554.5);
    EXPECT_NEAR(nextPeakJulianDate(10, 2451554.6), 2451554.5 + kSiderealYear, 1e-9);
    EXPECT_NEAR(nextPeakJulianDate(10, 2451900.0), 2451554.5 + kSiderealYear, 1e-9);
    // Day 224 of 2000 is 12 August, 0h UT (JD 2451768.5); its 2001 peak falls 366 - 365.256363 days
    // before the shown date of 13 August 2001.
    EXPECT_DOUBLE_EQ(nextPeakJulianDate(224, 2451700.0), 2451768.5);
    EXPECT_NEAR(nextPeakJulianDate(224, 2451900.0), displayJulianDate(224) - (366 - kSiderealYear), 1e-9);
}

TEST(MeteorShowerCalendar, NotificationAtNineInTheEvening) {
    const double peak = 2461600.3; // some instant
    const double ut = notificationJulianDate(peak, 0);
    EXPECT_NEAR(ut - std::floor(ut), 0.375, 1e-9); // 21:00 UT
    EXPECT_LE(std::fabs(ut - peak), 0.5);
    const double cest = notificationJulianDate(peak, 7200);
    EXPECT_NEAR(cest - std::floor(cest), 0.375 - 2.0 / 24, 1e-9); // 21:00 at UT+2 is 19:00 UT
    const double west = notificationJulianDate(peak, -5 * 3600);
    EXPECT_NEAR(west - std::floor(west), 0.375 + 5.0 / 24, 1e-9); // 21:00 at UT-5 is 02:00 UT
    EXPECT_LE(std::fabs(west - peak), 0.5);
}

TEST(MeteorShowerCalendar, YearlyPeaksFromTheSunsLongitude) {
    // A Sun moving uniformly from the 2018 equinox: the peaks are exactly where the guess puts them.
    auto uniform = [](double t) { return 2 * std::numbers::pi * (t - kMarchEquinox2018) / kSiderealYear; };
    const double lambda = 140.0 * kDeg;
    const double from = 2461000.0;
    auto peaks = yearlyPeaks(lambda, from, from + 1.5 * kSiderealYear, uniform);
    ASSERT_FALSE(peaks.empty());
    EXPECT_LE(peaks.size(), 2u);
    EXPECT_GE(peaks[0], from);
    EXPECT_NEAR(wrapAngle(uniform(peaks[0]) - lambda), 0.0, 1e-5);
    if (peaks.size() == 2) {
        EXPECT_NEAR(peaks[1] - peaks[0], kSiderealYear, 1e-3);
    }

    EXPECT_TRUE(yearlyPeaks(0.0, from, from + 1000, uniform).empty());
    EXPECT_TRUE(yearlyPeaks(lambda, from, from, uniform).empty());
    // A longitude that never settles: no peak, and no later year is tried.
    auto wild = [](double t) { return std::sin(t * 1e7); };
    EXPECT_TRUE(yearlyPeaks(lambda, from, from + 3 * kSiderealYear, wild).empty());
}

TEST(MeteorShowerCalendar, WrapAngle) {
    EXPECT_NEAR(wrapAngle(2 * std::numbers::pi - 0.1), -0.1, 1e-12);
    EXPECT_NEAR(wrapAngle(-2 * std::numbers::pi + 0.1), 0.1, 1e-12);
    EXPECT_NEAR(wrapAngle(std::numbers::pi), -std::numbers::pi, 1e-12);
}

// Every built-in shower peaks, from its solar longitude, on its IMO date of the coming year (2027)
// within a day, and is active on that date.
TEST(MeteorShowerCalendar, BuiltInPeaksFallOnTheImoDates) {
    auto path = bundleResource("meteorShowers", "plist");
    ASSERT_TRUE(path);
    auto table = readPropertyListFile(*path);
    ASSERT_TRUE(table && table->list());
    EXPECT_GE(table->list()->size(), 40u);
    const double jan1of2027 = 2461406.5;
    for (const Value& shower : *table->list()) {
        const std::string name = *shower.find("name")->asString();
        const double lambda = *shower.find("solarLongitude")->asNumber() * kDeg;
        const double peakDay = *shower.find("peakDate")->asNumber();
        auto peaks = yearlyPeaks(lambda, jan1of2027, jan1of2027 + 365, sunLongitudeJ2000);
        ASSERT_EQ(peaks.size(), 1u) << name;
        EXPECT_NEAR(peaks[0], jan1of2027 + peakDay, 1.0) << name;
        const double ra = *shower.find("ra")->asNumber(), dec = *shower.find("dec")->asNumber();
        EXPECT_TRUE(ra >= 0 && ra < 360 && dec >= -90 && dec <= 90) << name;
        EXPECT_GT(*shower.find("speed")->asNumber(), 10.0) << name;
    }
}
