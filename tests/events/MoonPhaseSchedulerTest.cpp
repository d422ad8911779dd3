#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

#include "TestSupport.h"
#include "events/MoonPhaseScheduler.h"
#include "events/Phase.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

using namespace orvella;

namespace {

// Julian date of a UTC calendar moment (Gregorian).
double utc(int y, int m, int d, int h = 0, int min = 0, double s = 0) {
    int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    long jdn = d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return double(jdn) - 0.5 + (h + min / 60.0 + s / 3600) / 24.0;
}

} // namespace

TEST(MoonPhaseScheduler, MeeusExamples49aAnd49b) {
    // 49.a: new moon of 1977 February, k = -283.
    EXPECT_NEAR(MoonPhaseScheduler::phaseJDE(-283), 2443192.65118, 1e-5);
    // 49.b: last quarter of 2044 January, k = 544.75.
    EXPECT_NEAR(MoonPhaseScheduler::phaseJDE(544.75), 2467636.49186, 1e-5);
}

TEST(MoonPhaseScheduler, PhasesOfAWindow) {
    // 2025-01-01 00:00 UT. Published (USNO) phases that follow: first quarter Jan 6 23:56, full moon
    // Jan 13 22:27, last quarter Jan 21 20:31, new moon Jan 29 12:36 UT.
    double start = 2460676.5;
    auto phases = MoonPhaseScheduler::phases("moon.phase", start, start + 84);
    ASSERT_GE(phases.size(), 12u);
    EXPECT_GE(phases.front()->t, start);
    EXPECT_GE(phases.back()->t, start + 84);
    EXPECT_LT(phases[phases.size() - 2]->t, start + 84);
    struct Expected {
        PhaseType type;
        double day, hour, minute;
    };
    const Expected expected[] = {{PhaseType::firstQuarter, 6, 23, 56},
                                 {PhaseType::full, 13, 22, 27},
                                 {PhaseType::lastQuarter, 21, 20, 31},
                                 {PhaseType::newMoon, 29, 12, 36}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(phases[i]->type, expected[i].type);
        double t = 2460676.5 + expected[i].day - 1 + (expected[i].hour * 60 + expected[i].minute) / 1440.0;
        EXPECT_NEAR(phases[i]->t, t, 1.0 / 1440);
        EXPECT_EQ(phases[i]->topic, "moon.phase");
    }
}

TEST(MoonPhaseScheduler, WindowStartsAWeekBack) {
    double now = 2460676.5;
    AlertList alerts = MoonPhaseScheduler::shared().calculateNotificationsAt(now);
    ASSERT_FALSE(alerts.empty());
    // From a week back, December 25: the new moon of 2024 December 30, 22:27 UT (USNO) is the first phase
    // of the window, and the last one lies at or after its end.
    EXPECT_NEAR(julianDate(alerts.front()->startDate()), utc(2024, 12, 30, 22, 27), 2.0 / 1440);
    EXPECT_GE(julianDate(alerts.back()->startDate()), now + 84);
    // About 13 phases in 91 days.
    EXPECT_GE(alerts.size(), 12u);
    EXPECT_LE(alerts.size(), 14u);
}

// Principal phases from 2026 November to 2027 January (UT): the new moon of 2026 December 9, 00:52 as
// published; the others computed with the Swiss Ephemeris 2.10 (swetest, its JPL DE431 file) as the
// moments the Moon's apparent geocentric longitude is the Sun's plus 0, 90, 180 or 270 degrees, to the
// second. Meeus's chapter 49 comes within a minute of them.
struct ReferencePhase {
    PhaseType type;
    double t;
};
const ReferencePhase kReferencePhases[] = {
    {PhaseType::newMoon, utc(2026, 11, 9, 7, 2, 7)},
    {PhaseType::firstQuarter, utc(2026, 11, 17, 11, 47, 50)},
    {PhaseType::full, utc(2026, 11, 24, 14, 53, 34)},
    {PhaseType::lastQuarter, utc(2026, 12, 1, 6, 8, 40)},
    {PhaseType::newMoon, utc(2026, 12, 9, 0, 52)},
    {PhaseType::firstQuarter, utc(2026, 12, 17, 5, 42, 40)},
    {PhaseType::full, utc(2026, 12, 24, 1, 28, 14)},
    {PhaseType::lastQuarter, utc(2026, 12, 30, 18, 59, 30)},
    {PhaseType::newMoon, utc(2027, 1, 7, 20, 24, 23)},
    {PhaseType::firstQuarter, utc(2027, 1, 15, 20, 34, 31)},
};

// Started at any moment of a lunation, the search gives the next phase first, also when that phase is
// only hours or a few days away (a search counting lunations from 2000 January 1 instead of from the new
// moon of January 6 skipped the phases of its first five or six days), and every phase after it.
TEST(MoonPhaseScheduler, SearchFromAnyMomentBeginsWithTheNextPhase) {
    const double first = kReferencePhases[0].t;
    const double last = kReferencePhases[std::size(kReferencePhases) - 2].t;
    for (double start = first - 0.1; start < last; start += 0.125) {
        std::size_t next = 0;
        while (kReferencePhases[next].t < start)
            ++next;
        // A start within a few minutes of a phase may find it on either side.
        if (std::fabs(kReferencePhases[next].t - start) < 2.0 / 1440) continue;
        SCOPED_TRACE(::testing::Message() << "start " << std::setprecision(10) << start);
        const auto phases = MoonPhaseScheduler::phases("moon.phase", start, start + 9);
        ASSERT_GE(phases.size(), 2u);
        EXPECT_GE(phases[0]->t, start);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(phases[i]->type, kReferencePhases[next + i].type) << i;
            EXPECT_NEAR(phases[i]->t, kReferencePhases[next + i].t, 1.0 / 1440) << i;
        }
    }
    // The nearest phase: the new moon of December 9 from three days either side of it, the full moon of
    // December 24 from a day after the first quarter's moment plus half the week that follows.
    EXPECT_NEAR(MoonPhaseScheduler::principalPhase(MoonPhaseScheduler::lunationNearest(utc(2026, 12, 12))).t,
                utc(2026, 12, 9, 0, 52), 1.0 / 1440);
    const struct {
        double t;
        PhaseType type;
    } nearest[] = {{utc(2026, 12, 6), PhaseType::newMoon},
                   {utc(2026, 12, 12), PhaseType::newMoon},
                   {utc(2026, 12, 13, 6), PhaseType::firstQuarter},
                   {utc(2026, 12, 21), PhaseType::full}};
    for (const auto& c : nearest)
        EXPECT_EQ(MoonPhaseScheduler::principalPhase(MoonPhaseScheduler::lunationNearest(c.t)).type, c.type)
            << std::setprecision(10) << c.t;
}

TEST(Phase, TextsAndSupermoonLine) {
    Phase phase;
    phase.t = 2460676.5 + 12 + (22 * 60 + 27) / 1440.0; // full moon of 2025 January 13
    phase.useTypeWithValue(2);
    EXPECT_EQ(phase.title(), "Full Moon");
    EXPECT_EQ(phase.emoji(), "\U0001F315");
    EXPECT_EQ(phase.endDate(), phase.startDate());
    const std::string larger = "larger than usual";
    phase.supermoonFactor = 0.9;
    EXPECT_EQ(phase.body().find(larger), std::string::npos);
    EXPECT_EQ(phase.body().rfind("Full Moon will occur on ", 0), 0u);
    phase.supermoonFactor = 0.91;
    EXPECT_NE(phase.body().find(larger), std::string::npos);
    EXPECT_NE(phase.body().find("\nThis moon is also known as the Wolf Moon."), std::string::npos);
    // Only a full moon gets the extra lines.
    phase.useTypeWithValue(1);
    EXPECT_EQ(phase.body().find('\n'), std::string::npos);
}

TEST(Phase, TypeFromValue) {
    Phase phase;
    const std::pair<int, PhaseType> cases[] = {{0, PhaseType::newMoon},
                                               {3, PhaseType::lastQuarter},
                                               {4, PhaseType::newMoon},
                                               {-1, PhaseType::newMoon}};
    for (auto [value, type] : cases) {
        phase.useTypeWithValue(value);
        EXPECT_EQ(phase.type, type) << value;
    }
    phase.useTypeWithValue(2);
    phase.t = 2460754.5;
    phase.topic = "moon.phase";
    EXPECT_EQ(phase.Id(), "moon.phase-2025-03-20 00:00:00 +0000");
    EXPECT_EQ(phase.description(), "<Phase date=2025-03-20 00:00:00 +0000 type=Full Moon>");
}

// The Moon's age is the time since the last new moon, the one the lunar calendar lists (Meeus ch. 49,
// MoonPhaseScheduler), not the elongation turned into days of a mean lunation (5.7 days instead of 6.4
// on 2026-12-15 10:30 UT, the Moon being near perigee and fast). Dates: two days after the new moon of
// 2024 December 30, the hour before and after the new moon of 2025 January 29 (12:36 UT), and the
// 2026 December morning.
TEST(MoonAge, TimeSinceTheLastNewMoonOfTheLunarCalendar) {
    MovingObject::resetAll();
    // The stars and bodies go again however the test ends.
    struct Unload {
        ~Unload() {
            MovingObject::resetAll();
            Star::unloadStars();
        }
    } unload;
    ASSERT_TRUE(Star::loadStarsFrom(test::fixturePath("catalog")));
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    auto moon = MovingObject::moon();
    ASSERT_TRUE(moon);
    for (double t : {2460678.5, 2460705.0, 2460705.0625, 2461389.9375}) {
        SCOPED_TRACE(t);
        double lastNewMoon = 0;
        for (const auto& phase : MoonPhaseScheduler::phases("moon.phase", t - 60, t))
            if (phase->type == PhaseType::newMoon && phase->t <= t) lastNewMoon = phase->t;
        ASSERT_GT(lastNewMoon, t - 30);
        EXPECT_NEAR(moon->ageAtTime(t), t - lastNewMoon, 5.0 / 1440);
    }
    EXPECT_NEAR(moon->ageAtTime(2461389.9375), 6.4, 0.05);
}
