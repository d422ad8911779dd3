#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "SolarSystemBodies.h"
#include "events/SolarEclipseScheduler.h"

using namespace orvella;

namespace {
constexpr double kMinute = 1.0 / 1440;
constexpr double kDeg = std::numbers::pi / 180;

struct SolarEclipseScheduling : ::testing::Test {
    std::shared_ptr<fakes::Sun> sun = std::make_shared<fakes::Sun>();
    std::shared_ptr<fakes::Earth> earth = std::make_shared<fakes::Earth>();
    std::shared_ptr<fakes::Moon> moon = std::make_shared<fakes::Moon>(earth);
    std::shared_ptr<Location> saved = Location::current();
    void SetUp() override {
        setTheSun(sun);
        setHomePlanet(earth);
        setTheMoon(moon);
    }
    void TearDown() override {
        Location::setCurrent(saved);
        setTheSun(nullptr);
        setHomePlanet(nullptr);
        setTheMoon(nullptr);
    }
    void observeFrom(double latitudeDeg, double longitudeDeg) {
        Location::setCurrent(std::make_shared<Location>(latitudeDeg * kDeg, longitudeDeg * kDeg, earth));
    }
    static double ut(double jd0, int h, int m, int s) { return jd0 + (h * 3600 + m * 60 + s) / 86400.0; }
};
} // namespace

// The total eclipse of 2024 April 8 from Dallas (32.78 N, 96.80 W), NASA local circumstances: partial
// from 17:23:20 UT, totality 18:40:43 to 18:44:35 UT, greatest 18:42:38 UT, partial ends 20:02:48 UT.
TEST_F(SolarEclipseScheduling, TotalEclipseOf2024FromDallas) {
    observeFrom(32.78, -96.80);
    AlertList alerts = SolarEclipseScheduler::shared().calculateNotificationsAt(2460310.5); // 2024 Jan 1
    ASSERT_FALSE(alerts.empty());
    auto* e = dynamic_cast<SolarEclipse*>(alerts[0].get());
    ASSERT_NE(e, nullptr);
    const double april8 = 2460408.5;
    EXPECT_EQ(e->type, SolarEclipse::Class::total);
    EXPECT_EQ(e->topic, "sun.eclipse");
    EXPECT_NEAR(e->tMax, ut(april8, 18, 42, 38), 1 * kMinute);
    EXPECT_NEAR(e->t1, ut(april8, 17, 23, 20), 2 * kMinute);
    EXPECT_NEAR(e->t2, ut(april8, 18, 40, 43), 1 * kMinute);
    EXPECT_NEAR(e->t3, ut(april8, 18, 44, 35), 1 * kMinute);
    EXPECT_NEAR(e->t4, ut(april8, 20, 2, 48), 2 * kMinute);
    EXPECT_EQ(e->startDate(), dateFromJulianDate(e->t1));
    EXPECT_EQ(e->endDate(), dateFromJulianDate(e->t4));
    EXPECT_EQ(e->targetId(), "s0");
    EXPECT_EQ(e->name(), "Total Solar Eclipse");
    for (size_t i = 1; i < alerts.size(); ++i)
        EXPECT_EQ(alerts[i - 1]->compare(*alerts[i]), -1);
}

// The partial eclipse of 2025 March 29 from London (51.51 N, 0.13 W): about 10:08 to 11:59 UT, greatest
// near 11:03 UT. Seen from Sydney the Sun is down: no eclipse.
TEST_F(SolarEclipseScheduling, PartialEclipseAndTheHorizon) {
    observeFrom(51.51, -0.13);
    const double march29 = 2460763.5;
    auto newMoon = SolarEclipseScheduler::newMoonFrom(march29);
    ASSERT_TRUE(newMoon);
    EXPECT_NEAR(*newMoon, ut(march29, 10, 58, 0), 5 * kMinute); // NASA new moon 10:58 UT
    auto partial = SolarEclipseScheduler::localCircumstances(*Location::current(), *newMoon);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->type, SolarEclipse::Class::partial);
    EXPECT_NEAR(partial->tMax, ut(march29, 11, 3, 0), 3 * kMinute);
    EXPECT_NEAR(partial->t1, ut(march29, 10, 8, 0), 3 * kMinute);
    EXPECT_NEAR(partial->t2, ut(march29, 11, 59, 0), 3 * kMinute);
    EXPECT_EQ(partial->t3, 0.0);
    EXPECT_EQ(partial->endDate(), dateFromJulianDate(partial->t2));
    std::string body = partial->body();
    EXPECT_EQ(body.find("{T"), std::string::npos);
    EXPECT_NE(body.find("The maximum eclipse will occur at "), std::string::npos);

    observeFrom(-33.87, 151.21);
    EXPECT_FALSE(SolarEclipseScheduler::localCircumstances(*Location::current(), *newMoon));
}

TEST(SolarEclipse, TextsByKind) {
    SolarEclipse e;
    e.tMax = 2460408.5 + 0.75;
    EXPECT_EQ(e.typeString(), "Annular Solar Eclipse");
    EXPECT_EQ(e.emoji(), "\U0001F60E");
    EXPECT_EQ(e.body().rfind("An annular eclipse occurs when the moon blocks a portion of the sun.", 0), 0u);
    EXPECT_EQ(e.description(), "<SolarEclipse type=Annular Solar Eclipse tMax=2024-04-08 18:00:00 +0000>");
    EXPECT_EQ(SolarEclipseScheduler::shared().enabledKey(), "SolarEclipseScheduler.enabled");
}
