#include <gtest/gtest.h>

#include "TestSupport.h"
#include "astro/Location.h"
#include "events/Alert.h"
#include "events/SeasonScheduler.h"
#include "foundation/Time.h"

using namespace orvella;

namespace {
// Restores the observer's latitude.
struct LatitudeScope {
    explicit LatitudeScope(double latitude) : saved(Location::current()->latitude) {
        Location::current()->latitude = latitude;
    }
    ~LatitudeScope() { Location::current()->latitude = saved; }
    double saved;
};
constexpr double kJan2025 = 2460676.5; // 2025-01-01 00:00 UT
} // namespace

TEST(SeasonScheduler, MeeusExample27a) {
    // June solstice 1962: JDE 2437837.39245.
    EXPECT_NEAR(SeasonScheduler::eventJDE(1962, 1), 2437837.39245, 1e-5);
}

TEST(SeasonScheduler, TableAYears) {
    // The March equinox of 500 from table 27.A falls on March 19 or 20 of the Julian calendar
    // (JD 1903760 is 500 March 20.5 Julian); a gross error in the table choice would be days off.
    double jde = SeasonScheduler::eventJDE(500, 0);
    EXPECT_GT(jde, 1903757.0);
    EXPECT_LT(jde, 1903761.0);
}

TEST(SeasonScheduler, WindowOf2025NorthernNames) {
    test::TempHome home;
    LatitudeScope scope(0.0); // the equator counts as north
    AlertList alerts = SeasonScheduler::shared().calculateNotificationsAt(kJan2025);
    // 2025-01-01 + 547.86 days reaches 2026-07-02: six events, from the March equinox 2025 to the June
    // solstice 2026.
    ASSERT_EQ(alerts.size(), 6u);
    auto* first = dynamic_cast<Alert*>(alerts[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Spring Equinox");
    EXPECT_EQ(first->emoji(), "\U0001F331");
    EXPECT_EQ(first->topic, "seasons");
    EXPECT_EQ(first->targetId(), "s0");
    EXPECT_EQ(first->iconName, "leaf");
    EXPECT_EQ(first->endDate(), first->startDate());
    // USNO: 2025 March 20 09:01 UT.
    double t = julianDate(first->startDate());
    EXPECT_NEAR(t, 2460754.5 + (9 * 60 + 1.5) / 1440.0, 1.0 / 1440);
    EXPECT_NE(first->body().find("The spring equinox will take place at "), std::string::npos);
    EXPECT_EQ(first->body().find("{TIME}"), std::string::npos);
    EXPECT_EQ(alerts[3]->name(), "Winter Solstice");
    EXPECT_EQ(alerts[3]->emoji(), "\u2744");
    for (size_t i = 1; i < alerts.size(); ++i)
        EXPECT_EQ(alerts[i - 1]->compare(*alerts[i]), -1);
}

TEST(SeasonScheduler, SouthernHemisphereSwapsNames) {
    test::TempHome home;
    LatitudeScope scope(-0.5);
    AlertList alerts = SeasonScheduler::shared().calculateNotificationsAt(kJan2025);
    ASSERT_EQ(alerts.size(), 6u);
    EXPECT_EQ(alerts[0]->name(), "Autumn Equinox");
    EXPECT_EQ(alerts[0]->iconName, "leaf-fall");
    EXPECT_EQ(alerts[1]->name(), "Winter Solstice");
    EXPECT_EQ(alerts[2]->name(), "Spring Equinox");
    EXPECT_EQ(alerts[3]->name(), "Summer Solstice");
}

TEST(SeasonScheduler, EventsExactlyAtTheWindowEdgesAreLeftOut) {
    test::TempHome home;
    LatitudeScope scope(0.5);
    double equinox = ttToUT(SeasonScheduler::eventJDE(2025, 0));
    AlertList alerts = SeasonScheduler::shared().calculateNotificationsAt(equinox);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0]->name(), "Summer Solstice");
    AlertList ending = SeasonScheduler::shared().calculateNotificationsAt(equinox - 547.863285);
    ASSERT_FALSE(ending.empty());
    EXPECT_LT(julianDate(ending.back()->startDate()), equinox);
}

TEST(SeasonScheduler, Identity) {
    auto& s = SeasonScheduler::shared();
    EXPECT_EQ(s.enabledKey(), "SeasonScheduler.enabled");
    EXPECT_EQ(s.title(), "Seasons");
    EXPECT_EQ(s.recalculationInterval(), 182.621095);
}
