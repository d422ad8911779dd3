#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SolarSystemFixture.h"
#include "events/LunarEclipseAlert.h"
#include "events/LunarEclipseScheduler.h"
#include "foundation/Time.h"

using namespace orvella;

namespace {
constexpr double kMinute = 1.0 / 1440;

// The Julian date of 0h on a Gregorian calendar day.
double julianDateAt0h(int y, int m, int d) {
    const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    const long day = d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return double(day) - 0.5;
}

struct LunarEclipseScheduling : fakes::SolarSystem {};
} // namespace

// NASA's eclipse pages (F. Espenak) list for 2025 and 2026: total 2025 March 14 (greatest 06:58:45 UT),
// total 2025 September 7 (18:11:48 UT), total 2026 March 3 (11:33:27 UT) and partial 2026 August 28
// (04:12:57 UT, umbral magnitude 0.930).
TEST_F(LunarEclipseScheduling, EclipsesOf2025And2026) {
    AlertList alerts = LunarEclipseScheduler::shared().calculateNotificationsAt(2460676.5); // 2025 Jan 1
    ASSERT_EQ(alerts.size(), 4u);
    struct Expected {
        double tMax;
        LunarEclipse::Class type;
    };
    const Expected expected[] = {
        {2460748.5 + (6 * 60 + 58.75) / 1440, LunarEclipse::Class::total},
        {2460925.5 + (18 * 60 + 11.8) / 1440, LunarEclipse::Class::total},
        {2461102.5 + (11 * 60 + 33.45) / 1440, LunarEclipse::Class::total},
        {2461280.5 + (4 * 60 + 12.95) / 1440, LunarEclipse::Class::partial},
    };
    for (size_t i = 0; i < alerts.size(); ++i) {
        SCOPED_TRACE(i);
        auto* e = dynamic_cast<LunarEclipseAlert*>(alerts[i].get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, expected[i].type);
        EXPECT_NEAR(e->tMax, expected[i].tMax, 3 * kMinute);
        EXPECT_EQ(e->topic, "moon.eclipse");
        EXPECT_EQ(e->startDate(), dateFromJulianDate(e->tU1));
        EXPECT_EQ(e->endDate(), dateFromJulianDate(e->tU4));
        EXPECT_EQ(e->targetId(), moon->uniqueId());
    }
    auto* partial = dynamic_cast<LunarEclipseAlert*>(alerts[3].get());
    EXPECT_NEAR(partial->uMag, 0.93, 0.02);
    EXPECT_EQ(partial->name(), "Partial Lunar Eclipse");
}

// A moons feed can leave the Moon out: the lunar eclipses are left out with a logged error, and the
// program goes on (it used to stop in the full-moon angle).
TEST_F(LunarEclipseScheduling, WithoutTheMoonOrTheEarthNoneAndAnError) {
    struct Case {
        const char* name;
        bool earth, moon;
    };
    for (const Case& c : {Case{"no Moon", true, false}, Case{"no Earth", false, true}}) {
        SCOPED_TRACE(c.name);
        setHomePlanet(c.earth ? earth : nullptr);
        setTheMoon(c.moon ? moon : nullptr);
        test::LogCapture log;
        EXPECT_TRUE(LunarEclipseScheduler::shared().calculateNotificationsAt(2460676.5).empty());
        EXPECT_EQ(log.count("[error]"), 1) << log.text();
        EXPECT_EQ(log.count(LunarEclipseScheduler::kNoLunarEclipsesMessage), 1) << log.text();
    }
}

TEST(LunarEclipseAlert, TextsByKind) {
    LunarEclipseAlert e;
    e.tMax = 2460748.5 + 0.25;
    e.tP1 = e.tMax - 0.1;
    e.tP4 = e.tMax + 0.1;
    EXPECT_EQ(e.name(), "Penumbral Lunar Eclipse");
    EXPECT_EQ(e.emoji(), "\U0001F315");
    EXPECT_EQ(e.startDate(), dateFromJulianDate(e.tP1));
    EXPECT_EQ(e.endDate(), dateFromJulianDate(e.tP4));
    EXPECT_EQ(e.body().rfind("The Earth will cast a penumbral shadow on the moon. The penumbral eclipse will "
                             "occur between ",
                             0),
              0u);

    e.type = LunarEclipse::Class::partial;
    e.uMag = 0.573;
    e.tU1 = e.tMax - 0.05;
    e.tU4 = e.tMax + 0.05;
    auto time = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    std::string body = e.body();
    // The partial phase runs from the first to the fourth umbral contact.
    EXPECT_NE(body.find("between " + time->stringFromJulianDate(e.tU1) + " and " +
                        time->stringFromJulianDate(e.tU4) + ", with a maximum of 57% at"),
              std::string::npos)
        << body;
    e.type = LunarEclipse::Class::total;
    EXPECT_NE(e.body().find(".  The partial eclipse will occur between "), std::string::npos);
    EXPECT_EQ(e.title(), "Total Lunar Eclipse");
}

// Every lunar eclipse of 2025-2030 in NASA's Five Millennium Canon of Lunar Eclipses (F. Espenak and J.
// Meeus, NASA/TP-2009-214172; eclipse.gsfc.nasa.gov): greatest eclipse in dynamical time and the type.
// The shadow follows the apparent Sun, so greatest eclipse falls within half a minute of the canon.
TEST_F(LunarEclipseScheduling, EclipsesOf2025To2030MatchTheCanon) {
    struct Canon {
        int year, month, day, hour, minute, second;
        LunarEclipse::Class type;
    };
    using C = LunarEclipse::Class;
    const Canon canon[] = {
        {2025, 3, 14, 6, 59, 56, C::total},     {2025, 9, 7, 18, 12, 58, C::total},
        {2026, 3, 3, 11, 34, 52, C::total},     {2026, 8, 28, 4, 14, 4, C::partial},
        {2027, 2, 20, 23, 14, 6, C::penumbral}, {2027, 7, 18, 16, 4, 9, C::penumbral},
        {2027, 8, 17, 7, 14, 59, C::penumbral}, {2028, 1, 12, 4, 14, 13, C::partial},
        {2028, 7, 6, 18, 20, 57, C::partial},   {2028, 12, 31, 16, 53, 15, C::total},
        {2029, 6, 26, 3, 23, 22, C::total},     {2029, 12, 20, 22, 43, 12, C::total},
        {2030, 6, 15, 18, 34, 34, C::partial},  {2030, 12, 9, 22, 28, 51, C::penumbral},
    };
    AlertList alerts;
    // Each search covers two years from its start.
    for (double from : {julianDateAt0h(2025, 1, 1), julianDateAt0h(2027, 1, 1), julianDateAt0h(2028, 12, 31)})
        for (auto& alert : LunarEclipseScheduler::shared().calculateNotificationsAt(from))
            alerts.push_back(alert);
    ASSERT_EQ(alerts.size(), std::size(canon));
    for (size_t i = 0; i < alerts.size(); ++i) {
        const Canon& c = canon[i];
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        const double greatest = ttToUT(julianDateAt0h(c.year, c.month, c.day) +
                                       (c.hour * 3600 + c.minute * 60 + c.second) / 86400.0);
        auto* e = dynamic_cast<LunarEclipseAlert*>(alerts[i].get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, c.type);
        EXPECT_NEAR((e->tMax - greatest) * 86400, 0, 30);
    }
}
