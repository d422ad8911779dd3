#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "foundation/Calendar.h"
#include "foundation/Time.h"

using namespace orvella;

namespace {

// The date of a local calendar moment, through the formatter's own parser.
Date localDate(const std::string& text, const std::string& zone) {
    auto parser = DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", zone);
    auto d = parser->parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Date{});
}

std::string localText(Date d, const std::string& zone) {
    return DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", zone)->string(d);
}

struct StepCase {
    const char* from;
    CalendarUnit unit;
    int amount;
    const char* zone;
    const char* to;
};

} // namespace

TEST(CalendarStep, StepsCarryAndClampLikeTheCalendar) {
    const StepCase cases[] = {
        {"2024-01-31 12:00:00", CalendarUnit::month, 1, "UTC", "2024-02-29 12:00:00"},
        {"2023-01-31 12:00:00", CalendarUnit::month, 1, "UTC", "2023-02-28 12:00:00"},
        {"2024-02-29 08:00:00", CalendarUnit::year, 1, "UTC", "2025-02-28 08:00:00"},
        {"2024-03-31 08:00:00", CalendarUnit::month, -1, "UTC", "2024-02-29 08:00:00"},
        {"2024-12-31 23:59:59", CalendarUnit::second, 1, "UTC", "2025-01-01 00:00:00"},
        {"2024-12-31 23:30:00", CalendarUnit::hour, 1, "UTC", "2025-01-01 00:30:00"},
        {"2025-01-01 00:00:00", CalendarUnit::minute, -1, "UTC", "2024-12-31 23:59:00"},
        // Across the spring and autumn changes in Berlin the clock time stays.
        {"2024-03-30 12:00:00", CalendarUnit::day, 1, "Europe/Berlin", "2024-03-31 12:00:00"},
        {"2024-10-27 12:00:00", CalendarUnit::day, -1, "Europe/Berlin", "2024-10-26 12:00:00"},
        {"2024-11-03 09:15:00", CalendarUnit::day, 1, "America/New_York", "2024-11-04 09:15:00"},
    };
    for (const auto& c : cases) {
        auto out = dateByAddingUnit(c.unit, c.amount, localDate(c.from, c.zone), c.zone);
        ASSERT_TRUE(out.has_value()) << c.from;
        EXPECT_EQ(localText(*out, c.zone), c.to) << c.from << " in " << c.zone;
    }
}

TEST(CalendarStep, ADayAcrossTheSpringChangeIsTwentyThreeHours) {
    Date from = localDate("2024-03-30 12:00:00", "Europe/Berlin");
    auto to = dateByAddingUnit(CalendarUnit::day, 1, from, "Europe/Berlin");
    ASSERT_TRUE(to.has_value());
    EXPECT_DOUBLE_EQ(to->secondsSinceReferenceDate - from.secondsSinceReferenceDate, 23 * 3600.0);
}

TEST(CalendarStep, KeepsFractionsOfAMillisecondAndRefusesNonFiniteDates) {
    Date from{86400.0 * 100 + 0.0004};
    auto to = dateByAddingUnit(CalendarUnit::second, 1, from, "UTC");
    ASSERT_TRUE(to.has_value());
    EXPECT_DOUBLE_EQ(to->secondsSinceReferenceDate, from.secondsSinceReferenceDate + 1);
    EXPECT_FALSE(dateByAddingUnit(CalendarUnit::day, 1, Date{NAN}, "UTC").has_value());
    EXPECT_FALSE(dateByAddingUnit(CalendarUnit::day, 1, Date{INFINITY}, "UTC").has_value());
}

TEST(DateTemplate, FollowsTheLocalesOrder) {
    EXPECT_EQ(localizedDatePattern("MMMd", "en_US"), "MMM d");
    EXPECT_EQ(localizedDatePattern("MMMd", "de_DE"), "d. MMM");
    // 1 January 2001, 00:00 UTC.
    EXPECT_EQ(templateDateFormatter("G uuuu MMM d", "en_US", "UTC")->string(Date{0}), "Jan 1, 2001 AD");
    EXPECT_EQ(templateDateFormatter("yyyyMMMd", "de_DE", "UTC")->string(Date{0}), "1. Jan. 2001");
}

// The calendar every date is written in: Julian before 1582 October 15, Gregorian from then on, years
// numbered as astronomers do. Published pairs: the reform (JD 2299160.5 is 1582 October 15, the day after
// Julian October 4), the battle of Hastings (1066 October 14, JD 2110700.5), Meeus' examples (chapter 7:
// 1957 October 4.81, 333 January 27.5, -1000 July 12.5, -4712 January 1.5) and a Julian leap day the
// Gregorian calendar does not have (1500 February 29, JD 2268991.5).
TEST(CivilCalendar, PublishedJulianDatesAcrossTheReformAndBeforeYearZero) {
    struct Case {
        double jd;
        CivilTime fields;
    };
    const Case cases[] = {
        {2299160.5, {1582, 10, 15, 0, 0, 0, 0}}, {2299159.5, {1582, 10, 4, 0, 0, 0, 0}},
        {2110700.5, {1066, 10, 14, 0, 0, 0, 0}}, {2436116.31, {1957, 10, 4, 19, 26, 24, 0}},
        {1842713.0, {333, 1, 27, 12, 0, 0, 0}},  {1356001.0, {-1000, 7, 12, 12, 0, 0, 0}},
        {0.0, {-4712, 1, 1, 12, 0, 0, 0}},       {2268991.5, {1500, 2, 29, 0, 0, 0, 0}},
        {1721057.5, {0, 1, 1, 0, 0, 0, 0}},      {1721056.5, {-1, 12, 31, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jd);
        // To the millisecond: a Julian date holds 19:26:24 as a hair before or after it.
        const Date date{std::round(dateFromJulianDate(c.jd).secondsSinceReferenceDate * 1000) / 1000};
        const auto fields = civilTime(date, "UTC");
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(*fields, c.fields);
        const auto back = dateFromCivilTime(c.fields, "UTC");
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(julianDate(*back), c.jd, 1e-8);
    }
    // The moment of the fields follows the zone: 1066 October 14, 00:00 at UTC+2.
    const auto east = dateFromCivilTime({1066, 10, 14, 2, 0, 0, 0}, "Etc/GMT-2");
    ASSERT_TRUE(east.has_value());
    EXPECT_NEAR(julianDate(*east), 2110700.5, 1e-8);
}

TEST(CivilCalendar, DaysTheCalendarDoesNotHaveAreRefused) {
    const CivilTime refused[] = {
        {1582, 10, 10, 0, 0, 0, 0}, // dropped by the reform
        {1900, 2, 29, 0, 0, 0, 0},  // not a Gregorian leap year
        {2027, 2, 30, 0, 0, 0, 0},  {2027, 13, 1, 0, 0, 0, 0}, {2027, 1, 1, 24, 0, 0, 0},
    };
    for (const CivilTime& t : refused)
        EXPECT_FALSE(dateFromCivilTime(t, "UTC").has_value()) << t.year << "-" << t.month << "-" << t.day;
    EXPECT_EQ(eraName(true, "en_US"), "BC");
    EXPECT_EQ(eraName(false, "en_US"), "AD");
}

// Whole days as Julian day numbers (the Julian date of the day's noon), the count the date fields and the
// calendar pop-up share: published values (Meeus, chapter 7) on both sides of the reform, and the days
// running on without a gap where the reform left ten out.
TEST(CivilCalendar, JulianDayNumbersRunOnAcrossTheReform) {
    struct Case {
        int year, month, day;
        std::int64_t number;
    };
    const Case cases[] = {
        {1582, 10, 4, 2299160}, {1582, 10, 15, 2299161}, {1957, 10, 4, 2436116}, {2000, 1, 1, 2451545},
        {333, 1, 27, 1842713},  {-1000, 7, 12, 1356001}, {-4712, 1, 1, 0},       {1500, 2, 29, 2268992},
        {-2999, 1, 1, 625674},  {3000, 1, 1, 2816788},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        EXPECT_EQ(julianDayNumber(c.year, c.month, c.day), c.number);
        EXPECT_EQ(dayOfJulianDayNumber(c.number), (CivilTime{c.year, c.month, c.day, 0, 0, 0, 0}));
    }
    for (const auto& [y, m, d] : {std::tuple{1582, 10, 10}, {1582, 10, 5}, {1700, 2, 29}, {2027, 2, 30}})
        EXPECT_FALSE(julianDayNumber(y, m, d).has_value()) << y << "-" << m << "-" << d;
    // Each day's number round-trips, one after the other, across the reform and the year 0.
    for (std::int64_t n : {std::int64_t(2299150), std::int64_t(1721050)})
        for (std::int64_t k = n; k < n + 20; ++k) {
            const auto day = dayOfJulianDayNumber(k);
            ASSERT_TRUE(day.has_value()) << k;
            EXPECT_EQ(julianDayNumber(day->year, day->month, day->day), k);
        }
}
