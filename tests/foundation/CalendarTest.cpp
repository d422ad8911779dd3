#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
