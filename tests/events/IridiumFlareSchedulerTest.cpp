#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "SolarSystemFixture.h"
#include "astro/ObserverPosition.h"
#include "astro/OrbitSGP4.h"
#include "events/IridiumFlareScheduler.h"

using namespace orvella;

namespace {
constexpr double kDeg = std::numbers::pi / 180;
constexpr double kMinute = 1.0 / 1440;
// The ISS element set of 2009 April 29 over Atlanta: a pass culminating at 5:06:39 UT on April 30,
// 16 degrees up (the published case of the satellite pass tests).
const std::string kIss1 = "1 25544U 98067A   09119.77864163  .00009789  00000-0  76089-4 0  7650";
const std::string kIss2 = "2 25544  51.6397 195.1243 0008906 304.8273 151.9344 15.72498628598335";
constexpr double kApril30 = 2454951.5;
constexpr double kCulmination = kApril30 + (5 + 6 / 60.0 + 39 / 3600.0) / 24;

struct Flares : fakes::SolarSystem {
    std::shared_ptr<fakes::Satellite> iss =
        std::make_shared<fakes::Satellite>(earth, std::make_shared<OrbitSGP4>(kIss1, kIss2));
    Location atlanta{33.7489954 * kDeg, -84.3879824 * kDeg, earth};
    // The Sun-observer bisector seen from the satellite, in its orbital frame.
    Vec3d bisector(double t) {
        Mat3d frame = iss->orbitalFrameAtTime(t);
        Vec3d p = iss->positionAtTime(t);
        return (frame * (Vec3d(0, 0, 0) - p).normalized() +
                frame * (observerPositionAtTime(atlanta, t) - p).normalized())
            .normalized();
    }
    // The bisector at the culmination turned by `degrees` off its path across the sky.
    Vec3d panel(double degrees) {
        Vec3d b = bisector(kCulmination);
        Vec3d path = (bisector(kCulmination + kMinute) - bisector(kCulmination - kMinute)).normalized();
        Vec3d axis = path.cross(b).cross(b).normalized() * -1.0; // path with its part along b removed
        double a = degrees * kDeg;
        return b * std::cos(a) + axis.cross(b) * std::sin(a);
    }
    std::vector<std::shared_ptr<IridiumFlare>> search(const Vec3d& n) {
        auto vector = std::make_shared<FlareVector>();
        vector->name = "MMA 1";
        vector->vector = n;
        IridiumFlareScheduler::Candidate candidate{iss.get(), {vector}, "Iridium 99", "t25544"};
        std::vector<std::shared_ptr<IridiumFlare>> flares;
        IridiumFlareScheduler::flaresInNight(candidate, kApril30 + 4.8 / 24, kApril30 + 5.5 / 24, atlanta,
                                             flares);
        return flares;
    }
};
} // namespace

TEST_F(Flares, APanelFacingTheBisectorFlaresAtCulmination) {
    auto flares = search(panel(0));
    ASSERT_EQ(flares.size(), 1u);
    const IridiumFlare& f = *flares[0];
    EXPECT_NEAR(f.jD, kCulmination, 1.5 * kMinute);
    EXPECT_LT(f.angle, 0.2 * kDeg);
    EXPECT_NEAR(f.horizontal[1], 16 * kDeg, 1 * kDeg);
    EXPECT_EQ(f.mirrorName, "MMA 1");
    EXPECT_EQ(f.commonName, "Iridium 99");
    EXPECT_EQ(f.targetId(), "t25544");
    EXPECT_EQ(f.topic, "iridium.flares");
    EXPECT_LT(f.mag, 1.0);
    EXPECT_GT(f.visibility, 0.0);
    EXPECT_NEAR(f.alertDate().secondsSinceReferenceDate, f.startDate().secondsSinceReferenceDate - 300, 1e-3);
}

TEST_F(Flares, AngleAndBrightnessLimits) {
    EXPECT_EQ(search(panel(1.1)).size(), 1u);
    EXPECT_TRUE(search(panel(1.2)).empty());
    iss->magnitude = 3.0; // fainter than magnitude 1 at the peak
    EXPECT_TRUE(search(panel(0)).empty());
}

TEST_F(Flares, NightBetweenTheSunsCrossingsOfMinusFiveDegrees) {
    auto night = IridiumFlareScheduler::nextNight(kApril30, kApril30 + 2, atlanta, -5 * kDeg);
    ASSERT_TRUE(night);
    // Sunset in Atlanta is near 0:20 UT, sunrise near 10:50 UT.
    EXPECT_GT(night->first, kApril30 + 0.4 / 24);
    EXPECT_LT(night->first, kApril30 + 1.5 / 24);
    EXPECT_GT(night->second, kApril30 + 9.5 / 24);
    EXPECT_LT(night->second, kApril30 + 11.0 / 24);
    // A window that ends before dark has no night.
    EXPECT_FALSE(IridiumFlareScheduler::nextNight(kApril30 + 0.6, kApril30 + 0.7, atlanta, -5 * kDeg));
}

TEST(IridiumFlare, TextsAndDictionaryForm) {
    IridiumFlare f;
    f.jD = kApril30;
    f.mag = -6.04;
    f.visibility = 9.26;
    f.commonName = "Iridium 42";
    f.horizontal = Vec2d(1.5, 0.5);
    f._targetId = "t1";
    EXPECT_EQ(f.name(), "Iridium 42 \u2737 (-6.0m)");
    EXPECT_EQ(f.title(), "Iridium 42 \u2737");
    EXPECT_EQ(f.body().rfind("Iridium 42 \u2737\nvisibility = 9.3 m\n", 0), 0u);
    EXPECT_EQ(f.emoji(), "");
    EXPECT_EQ(f.type(), "satelliteFlare");
    IridiumFlare back(f.archive());
    EXPECT_EQ(back.jD, f.jD);
    EXPECT_EQ(back.mag, f.mag);
    EXPECT_EQ(back.horizontal[0], 1.5);
    EXPECT_EQ(back.commonName, "Iridium 42");
    EXPECT_EQ(back._targetId, "");
    IridiumFlare damaged(ValueDict{{"horizontal", Value(ValueList{Value(1.0)})}, {"mag", Value("x")}});
    EXPECT_EQ(damaged.horizontal[0], 0.0);
    EXPECT_EQ(damaged.mag, 0.0);
    EXPECT_EQ(IridiumFlareScheduler::shared().enabledKey(), "IridiumFlareScheduler.enabled");
    EXPECT_FALSE(IridiumFlareScheduler::shared().enabledByDefault());
}
