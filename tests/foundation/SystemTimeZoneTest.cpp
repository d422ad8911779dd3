#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "ScopedTimeZone.h"
#include "foundation/Calendar.h"
#include "foundation/SystemTimeZone.h"
#include "foundation/Time.h"

using namespace orvella;

namespace {

using SystemZone = test::ScopedTimeZone;

using test::utcDate;

// Local times in "the user's zone" ("" for the zone), as every screen formats them.
std::string local(Date date) {
    return DateFormatter::withPattern("yyyy-MM-dd HH:mm", "en_US_POSIX", "")->string(date);
}

} // namespace

// Zones whose rules changed after the copy ICU carries (2022e): Kazakhstan went to UTC+5 on 1 March 2024,
// Greenland's Nuuk to UTC-2 standard time in October 2023 (UTC-1 in summer from 2024), and Egypt
// observes summer time again since 2023 (UTC+3 from the last Friday of April). The system's tzdata knows
// these; local times follow it.
TEST(SystemTimeZone, LocalTimesFollowTheSystemsZoneRules) {
    struct Case {
        const char* zone;
        Date moment;
        int offset;
        const char* abbreviation;
        const char* localTime;
    };
    const Case cases[] = {
        {"Asia/Almaty", utcDate(2026, 6, 1, 16, 16), 5 * 3600, "UTC+5", "2026-06-01 21:16"},
        {"America/Nuuk", utcDate(2026, 1, 15, 12, 0), -2 * 3600, "UTC-2", "2026-01-15 10:00"},
        {"America/Nuuk", utcDate(2026, 7, 15, 12, 0), -1 * 3600, "UTC-1", "2026-07-15 11:00"},
        {"Africa/Cairo", utcDate(2027, 8, 2, 10, 0), 3 * 3600, "EEST", "2027-08-02 13:00"},
        {"Europe/London", utcDate(2026, 7, 1, 12, 0), 3600, "BST", "2026-07-01 13:00"},
        {"Australia/Sydney", utcDate(2026, 1, 10, 0, 0), 11 * 3600, "AEDT", "2026-01-10 11:00"},
        {"Asia/Kolkata", utcDate(2026, 1, 10, 0, 0), 5 * 3600 + 1800, "IST", "2026-01-10 05:30"},
    };
    for (const Case& c : cases) {
        SystemZone zone(c.zone);
        const ZoneOffset offset = systemZoneOffset(c.moment);
        EXPECT_EQ(offset.seconds, c.offset) << c.zone;
        EXPECT_EQ(offset.abbreviation, c.abbreviation) << c.zone;
        EXPECT_EQ(local(c.moment), c.localTime) << c.zone;
        // The short time of the screens and the day boundaries of the almanac agree.
        EXPECT_EQ(local(startOfDay(c.moment)), std::string(c.localTime).substr(0, 10) + " 00:00") << c.zone;
    }
}

TEST(SystemTimeZone, LocalTimesReadBackAcrossTheClockChanges) {
    SystemZone zone("Europe/Berlin");
    auto parser = DateFormatter::withPattern("yyyy-MM-dd HH:mm", "en_US_POSIX", "");
    // An ordinary summer time, and the hour that occurs twice (the later one).
    EXPECT_EQ(parser->parse("2026-07-01 14:00").value_or(Date{}).secondsSinceReferenceDate,
              utcDate(2026, 7, 1, 12).secondsSinceReferenceDate);
    EXPECT_EQ(parser->parse("2026-10-25 02:30").value_or(Date{}).secondsSinceReferenceDate,
              utcDate(2026, 10, 25, 1, 30).secondsSinceReferenceDate);
    // A day's step into the hour that never occurs reads it with the offset before the change.
    const auto skipped = dateByAddingUnit(CalendarUnit::day, 1, utcDate(2026, 3, 28, 1, 30));
    ASSERT_TRUE(skipped.has_value());
    EXPECT_EQ(skipped->secondsSinceReferenceDate, utcDate(2026, 3, 29, 1, 30).secondsSinceReferenceDate);
    EXPECT_EQ(local(*skipped), "2026-03-29 03:30");
    // A day across the spring change is 23 hours and keeps the clock time.
    const Date from = utcDate(2026, 3, 28, 11);
    const auto to = dateByAddingUnit(CalendarUnit::day, 1, from);
    ASSERT_TRUE(to.has_value());
    EXPECT_EQ(to->secondsSinceReferenceDate - from.secondsSinceReferenceDate, 23 * 3600.0);
    EXPECT_EQ(local(*to), "2026-03-29 12:00");
}

TEST(SystemTimeZone, NameComesFromTheEnvironmentOrTheSystemsLink) {
    const struct {
        const char* tz;
        const char* name;
    } cases[] = {
        {"Europe/London", "Europe/London"},
        {":Australia/Sydney", "Australia/Sydney"},
        {"/usr/share/zoneinfo/Asia/Almaty", "Asia/Almaty"},
        {"/usr/share/zoneinfo/posix/America/Nuuk", "America/Nuuk"},
        {"", "UTC"},
    };
    for (const auto& c : cases) {
        SystemZone zone(c.tz);
        EXPECT_EQ(systemTimeZoneName(), c.name) << c.tz;
    }
}

TEST(SystemTimeZone, OffsetNames) {
    EXPECT_EQ(utcOffsetName(0), "UTC");
    EXPECT_EQ(utcOffsetName(5 * 3600), "UTC+5");
    EXPECT_EQ(utcOffsetName(-2 * 3600), "UTC-2");
    EXPECT_EQ(utcOffsetName(5 * 3600 + 1800), "UTC+5:30");
    EXPECT_EQ(utcOffsetName(-(3 * 3600 + 1800)), "UTC-3:30");
    EXPECT_EQ(utcOffsetName(5 * 3600 + 45 * 60), "UTC+5:45");
}

// A day runs from its first local moment to the first moment of the next, where the clocks change at
// midnight too. Santiago turns 00:00 into 01:00 on 2027-09-05 and gives 2027-04-03 a second hour from
// 23:00; Havana's midnight of 2027-11-07 comes twice (01:00 back to 00:00) and 2027-03-14 has none;
// the Azores repeat 2027-10-31's first hour; Beirut turns 2027-10-31 00:00 back to 23:00 the day before.
TEST(SystemTimeZone, DaysStartAtTheirFirstMomentWhereClocksChangeAtMidnight) {
    struct Case {
        const char* zone;
        Date inside;
        Date start;
        Date end;
    };
    const Case cases[] = {
        {"America/Santiago", utcDate(2027, 9, 5, 15), utcDate(2027, 9, 5, 4), utcDate(2027, 9, 6, 3)},
        {"America/Santiago", utcDate(2027, 4, 3, 15), utcDate(2027, 4, 3, 3), utcDate(2027, 4, 4, 4)},
        {"America/Havana", utcDate(2027, 11, 7, 17), utcDate(2027, 11, 7, 4), utcDate(2027, 11, 8, 5)},
        {"America/Havana", utcDate(2027, 3, 14, 17), utcDate(2027, 3, 14, 5), utcDate(2027, 3, 15, 4)},
        {"Atlantic/Azores", utcDate(2027, 10, 31, 13), utcDate(2027, 10, 31, 0), utcDate(2027, 11, 1, 1)},
        {"Asia/Beirut", utcDate(2027, 10, 30, 10), utcDate(2027, 10, 29, 21), utcDate(2027, 10, 30, 22)},
    };
    for (const Case& c : cases) {
        SystemZone zone(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + local(c.inside));
        // Any moment of the day gives the same day: its first moment, its last and one inside.
        for (const Date moment : {c.inside, c.start, Date{c.end.secondsSinceReferenceDate - 1}}) {
            EXPECT_EQ(startOfDay(moment).secondsSinceReferenceDate, c.start.secondsSinceReferenceDate)
                << local(startOfDay(moment));
            EXPECT_EQ(startOfNextDay(moment).secondsSinceReferenceDate, c.end.secondsSinceReferenceDate)
                << local(startOfNextDay(moment));
        }
        // The moment before the day belongs to the day before.
        EXPECT_EQ(startOfNextDay(Date{c.start.secondsSinceReferenceDate - 1}).secondsSinceReferenceDate,
                  c.start.secondsSinceReferenceDate);
    }
}
