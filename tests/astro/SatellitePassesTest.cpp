#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "SolarSystemFixture.h"
#include "astro/Location.h"
#include "astro/OrbitSpline.h"
#include "astro/SatellitePasses.h"
#include "foundation/Logger.h"

using namespace orvella;

namespace {

constexpr double kDeg = M_PI / 180;
constexpr double kMinute = 1.0 / 1440;

// The published case: PyEphem 4.1.4's test suite (Debian python3-ephem, ephem/tests/test_satellite.py,
// test_next_pass). The ISS element set of 2009 April 29 seen from Atlanta (33.7489954 N, 84.3879824 W, the
// package's city table): on 2009 April 30 it rises at 5:02:17 UT, culminates at 5:06:39 UT 16.0 degrees
// up and sets at 5:11:04 UT (CalSky's prediction, quoted there).
const std::string kIss1 = "1 25544U 98067A   09119.77864163  .00009789  00000-0  76089-4 0  7650";
const std::string kIss2 = "2 25544  51.6397 195.1243 0008906 304.8273 151.9344 15.72498628598335";
constexpr double kApril30 = 2454951.5; // 2009 April 30, 0h UT

double at(int hour, int minute, int second) {
    return kApril30 + (hour + minute / 60.0 + second / 3600.0) / 24.0;
}

struct SatellitePasses : fakes::SolarSystem {
    std::shared_ptr<OrbitSGP4> orbit = std::make_shared<OrbitSGP4>(kIss1, kIss2);
    std::shared_ptr<fakes::Satellite> iss = std::make_shared<fakes::Satellite>(earth, orbit);
    Location atlanta{33.7489954 * kDeg, -84.3879824 * kDeg, earth};
    std::ostringstream log;
    void SetUp() override {
        fakes::SolarSystem::SetUp();
        Logger::shared().setOutput(&log);
    }
    void TearDown() override {
        Logger::shared().setOutput(&std::cerr);
        fakes::SolarSystem::TearDown();
    }
};

} // namespace

TEST_F(SatellitePasses, IssOverAtlantaAgreesWithThePublishedPass) {
    const double from = at(4, 50, 0);
    auto passes = appearancesFrom(from, from + 0.02, atlanta, 0.0, *iss, *orbit, from);
    ASSERT_EQ(passes.size(), 1u) << log.str();
    const SatelliteAppearance& pass = passes[0];
    // Always lit and bright in this test, so it is visible from rise to set.
    EXPECT_NEAR(pass.t_appear, at(5, 2, 17), kMinute);
    EXPECT_NEAR(pass.t_max_elevation, at(5, 6, 39), kMinute);
    EXPECT_NEAR(pass.t_disappear, at(5, 11, 4), kMinute);
    EXPECT_NEAR(pass.max_elevation, 16.0 * kDeg, 1.0 * kDeg);
    EXPECT_EQ(pass.objectId, "t25544");
    // Brightest when nearest, at culmination: about 1000 km away.
    EXPECT_NEAR(pass.max_brightness, -2.0, 0.2);
    // After 1 a.m. local time: the limiting magnitude 16 degrees up in a dark sky is about 5.
    EXPECT_GT(pass.prominence, 5.0);
    EXPECT_LT(pass.prominence, 8.0);
}

TEST_F(SatellitePasses, ADayOfPassesFromTheEquatorWithoutMissingOrRepeatingOne) {
    // A place exactly on the equator gets predictions; over a day the station culminates above the
    // horizon a few times, each pass listed once and in order.
    Location quito(0.0, -78.4678 * kDeg, earth);
    const double from = at(0, 0, 0);
    auto passes = appearancesFrom(from, from + 1, quito, 10 * kDeg, *iss, *orbit, from);
    ASSERT_FALSE(passes.empty()) << log.str();
    for (std::size_t i = 0; i < passes.size(); ++i) {
        EXPECT_LT(passes[i].t_appear, passes[i].t_max_elevation);
        EXPECT_LT(passes[i].t_max_elevation, passes[i].t_disappear);
        EXPECT_GE(passes[i].max_elevation, 10 * kDeg);
        if (i > 0) {
            EXPECT_GT(passes[i].t_appear, passes[i - 1].t_disappear + 60 * kMinute);
        }
    }
    // Each pass lasts minutes, not the length of the window.
    for (const auto& pass : passes)
        EXPECT_LT(pass.t_disappear - pass.t_appear, 15 * kMinute);
}

TEST_F(SatellitePasses, PassesInShadowInDaylightOrTooFaintAreLeftOut) {
    const double from = at(4, 50, 0);
    iss->eclipsed = true;
    EXPECT_TRUE(appearancesFrom(from, from + 0.02, atlanta, 0.0, *iss, *orbit, from).empty());
    iss->eclipsed = false;
    iss->magnitude = 15.0;
    EXPECT_TRUE(appearancesFrom(from, from + 0.02, atlanta, 0.0, *iss, *orbit, from).empty());
    iss->magnitude = -2.0;
    // Above 16 degrees: the pass is too low.
    EXPECT_TRUE(appearancesFrom(from, from + 0.02, atlanta, 17 * kDeg, *iss, *orbit, from).empty());
    // Half a day later the same sky is in daylight: the station's passes around 17 h UT (noon in
    // Atlanta) are not listed.
    auto noon = appearancesFrom(at(15, 0, 0), at(19, 0, 0), atlanta, 0.0, *iss, *orbit, from);
    for (const auto& pass : noon)
        ADD_FAILURE() << "daylight pass at " << pass.t_max_elevation;
}

TEST_F(SatellitePasses, NotReadyForAnInvalidPlaceOrAnOldElementSet) {
    const double from = at(4, 50, 0);
    Location nowhere(0.0, 0.0, earth);
    EXPECT_FALSE(readyToPredict(*orbit, nowhere, from));
    EXPECT_NE(log.str().find("Cannot predict events, because location is currently invalid"),
              std::string::npos);

    const double epoch = *orbit->epoch();
    EXPECT_TRUE(readyToPredict(*orbit, atlanta, epoch + 7));
    EXPECT_TRUE(readyToPredict(*orbit, atlanta, epoch - 7));
    EXPECT_FALSE(readyToPredict(*orbit, atlanta, epoch + 7.5));
    EXPECT_NE(log.str().find("Cannot predict events, because orbit is out of date by 7.5 (> 7) days"),
              std::string::npos)
        << log.str();
    EXPECT_TRUE(appearancesFrom(from, from + 0.02, atlanta, 0.0, *iss, *orbit, epoch + 7.5).empty());
    EXPECT_FALSE(readyToPredict(*orbit, atlanta, std::nan("")));
}

TEST_F(SatellitePasses, EmptyOrEndlessWindowsGiveNothing) {
    const double from = at(4, 50, 0);
    EXPECT_TRUE(appearancesFrom(from, from, atlanta, 0.0, *iss, *orbit, from).empty());
    EXPECT_TRUE(appearancesFrom(from + 1, from, atlanta, 0.0, *iss, *orbit, from).empty());
    EXPECT_TRUE(appearancesFrom(from, INFINITY, atlanta, 0.0, *iss, *orbit, from).empty());
}

TEST_F(SatellitePasses, AGeostationarySatelliteEndsTheSearchAtTheWindowsEnd) {
    // Always above the horizon from Atlanta: no rise or set to find, so no pass, and the search ends.
    auto geo =
        std::make_shared<OrbitSGP4>("1 28868U 05036A   09119.46493281 -.00000066  00000-0  00000+0 0  9999",
                                    "2 28868   0.0175  50.4632 0002403 284.1276 195.8977  1.00270824 52609");
    fakes::Satellite anik(earth, geo);
    const double from = at(0, 0, 0);
    EXPECT_TRUE(appearancesFrom(from, from + 3, atlanta, 0.0, anik, *geo, from).empty());
}

TEST_F(SatellitePasses, HeightAboveHorizonIsZeroOnTheHorizonPlane) {
    const double t = at(5, 6, 39);
    EXPECT_GT(heightAboveHorizon(*iss, atlanta, t), 0.0);
    EXPECT_LT(heightAboveHorizon(*iss, atlanta, at(5, 30, 0)), 0.0);
}

TEST_F(SatellitePasses, ThroughTheObjectsSplineThePassIsTheSame) {
    // The object model keeps a spline in front of every orbit; the pass found through it differs from the
    // propagator's by seconds.
    std::shared_ptr<Orbit> spline = OrbitSpline::forMovingObject(orbit);
    fakes::Satellite splined(earth, spline);
    const double from = at(4, 50, 0);
    auto direct = appearancesFrom(from, from + 0.02, atlanta, 0.0, *iss, *orbit, from);
    auto viaSpline = appearancesFrom(from, from + 0.02, atlanta, 0.0, splined, *spline, from);
    ASSERT_EQ(direct.size(), 1u);
    ASSERT_EQ(viaSpline.size(), 1u);
    EXPECT_NEAR(viaSpline[0].t_appear, direct[0].t_appear, 12.0 / 86400);
    EXPECT_NEAR(viaSpline[0].t_disappear, direct[0].t_disappear, 12.0 / 86400);
    EXPECT_NEAR(viaSpline[0].max_elevation, direct[0].max_elevation, 0.05 * kDeg);
}
