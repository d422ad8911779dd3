#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "foundation/Time.h"

using namespace orvella;

namespace {
// Julian date of a calendar date at 0h (Meeus, chapter 7).
double jdOf(int year, int month, double day) {
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    int a = year / 100;
    int b = 2 - a + a / 4;
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}
} // namespace

TEST(JulianDate, ReferenceDate) {
    EXPECT_EQ(dateFromJulianDate(2451910.5).secondsSinceReferenceDate, 0);
    EXPECT_EQ(julianDate(Date{0}), 2451910.5);
    EXPECT_EQ(isoFormatter()->stringFromJulianDate(2451910.5), "2001-01-01T00:00:00.000Z");
    EXPECT_EQ(isoFormatter()->stringFromJulianDate(kNoDate), "-");
    // Meeus Example 7.a: 1957 October 4.81 is JD 2436116.31.
    EXPECT_EQ(isoFormatter()->stringFromJulianDate(2436116.31), "1957-10-04T19:26:24.000Z");
}

TEST(JulianDate, HttpDates) {
    const DateFormatter& f = httpDateFormatter();
    EXPECT_EQ(f.string(Date{0}), "Mon, 01 Jan 2001 00:00:00 GMT");
    auto d = f.parse("Sun, 06 Nov 1994 08:49:37 GMT");
    ASSERT_TRUE(d);
    EXPECT_EQ(isoFormatter()->string(*d), "1994-11-06T08:49:37.000Z");
    EXPECT_FALSE(f.parse("yesterday"));
}

TEST(DeltaT, PublishedValues) {
    double at2000 = (utToTT(jdOf(2000, 1, 1.5)) - jdOf(2000, 1, 1.5)) * 86400;
    EXPECT_NEAR(at2000, 63.8, 0.2);
    double at2020 = (utToTT(jdOf(2020, 1, 1.0)) - jdOf(2020, 1, 1.0)) * 86400;
    EXPECT_NEAR(at2020, 69.4, 0.3);
    // The Almanac table: 1900 about -2.7 s, 1800 about 13.7 s.
    EXPECT_NEAR(deltaTSeconds(jdOf(1900, 1, 1)), -2.7, 0.5);
    EXPECT_NEAR(deltaTSeconds(jdOf(1800, 1, 1)), 13.7, 0.6);
}

TEST(DeltaT, TableStepsAtMostAMonthAndRunsTo2100) {
    loadDeltaTTable();
    DeltaTTable t = deltaTTableCopy();
    EXPECT_LE(t.interval, 31.0);
    EXPECT_LE(t.startDate, jdOf(1620, 1, 1));
    EXPECT_GE(t.startDate + t.interval * t.deltaT.size(), jdOf(2100, 1, 1));
    // No jumps of more than a second between neighbouring months.
    for (std::size_t i = 1; i < t.deltaT.size(); ++i)
        ASSERT_LT(std::fabs(t.deltaT[i] - t.deltaT[i - 1]), 1.0) << i;
}

TEST(DeltaT, RoundTripAndNonFinite) {
    for (double jd : {2305447.5, 2451545.0, 2460000.25, 2488069.5})
        EXPECT_NEAR(ttToUT(utToTT(jd)), jd, 1e-9);
    EXPECT_EQ(utToTT(std::numeric_limits<double>::infinity()), 2451545);
    EXPECT_EQ(ttToUT(std::nan("")), 2451545);
}

TEST(DeltaT, StepFunctionLookup) {
    DeltaTTable saved = deltaTTableCopy();
    setDeltaTTable({1000.0, 10.0, {86400.0, 2 * 86400.0, 3 * 86400.0}});
    EXPECT_EQ(utToTT(1009.9), 1010.9); // 0.99 interval in: entry 0
    EXPECT_EQ(utToTT(1010.0), 1012.0); // 1.0 interval in: entry 1
    EXPECT_EQ(utToTT(900.0), 901.0);   // before the table: entry 0
    EXPECT_EQ(utToTT(1e7), 1e7 + 3.0); // long after: the last entry
    EXPECT_EQ(ttToUT(1025.0), 1022.0);
    setDeltaTTable(saved);
}

TEST(DeltaT, TtToUtLoadsTheTable) {
    setDeltaTTable({});
    EXPECT_NEAR((2451545.0 - ttToUT(2451545.0)) * 86400, 63.8, 0.2);
}

TEST(Calendar, StartOfDayAndNextDay) {
    // TZ=UTC in the test environment.
    Date d = dateFromJulianDate(jdOf(2024, 12, 31.7));
    EXPECT_EQ(julianDate(startOfDay(d)), jdOf(2024, 12, 31));
    EXPECT_EQ(julianDate(startOfNextDay(d)), jdOf(2025, 1, 1));
    Date feb = dateFromJulianDate(jdOf(2024, 2, 29.2));
    EXPECT_EQ(julianDate(startOfNextDay(feb)), jdOf(2024, 3, 1));
}

// One rule for a time on every screen: each field is cut, never rounded, as a clock reads. A moment
// written to the minute keeps the minute it shows when written with seconds (05:42:50 reads 05:42 and
// 05:42:50, never 05:43 beside 05:42:50), and a time never moves its date to the next day.
TEST(DateFormatter, TimesAreCutToTheFieldsShown) {
    const double day = 2461100.5; // 2026-03-01 00:00 UTC
    auto at = [&](int h, int m, double s) {
        return dateFromJulianDate(day + (h * 3600 + m * 60 + s) / 86400);
    };
    auto minutes = DateFormatter::withPattern("HH:mm", "en_US", "UTC");
    auto seconds = DateFormatter::withPattern("HH:mm:ss", "en_US", "UTC");
    EXPECT_EQ(minutes->string(at(5, 42, 50)), "05:42");
    EXPECT_EQ(seconds->string(at(5, 42, 50.7)), "05:42:50");
    auto both = DateFormatter::withPattern("yyyy-MM-dd HH:mm", "en_US", "UTC");
    EXPECT_EQ(both->string(at(23, 59, 45)), "2026-03-01 23:59");
}
