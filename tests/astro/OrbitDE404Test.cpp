#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro/DE404Theory.h"
#include "astro/OrbitDE404.h"
#include "foundation/Time.h"

namespace orvella {
namespace {

TEST(Orbit, BaseIsABodyAtRest) {
    Orbit orbit;
    EXPECT_EQ(orbit.positionAtTime(2451545.0), Vec3d(0, 0, 0));
    EXPECT_EQ(orbit.velocityAtTime(2460000.0), Vec3d(0, 0, 0));
    EXPECT_EQ(orbit.orbitType(), "?");
    EXPECT_EQ(orbit.orbitalPeriod(), std::nullopt);
    EXPECT_EQ(&orbit.precise(), &orbit);
    EXPECT_TRUE(std::isnan(orbit.eccentricity()));
    EXPECT_TRUE(std::isnan(orbit.meanMotion()));
    EXPECT_EQ(orbit.inclination(), 0.0);
    EXPECT_EQ(orbit.epoch(), 0.0);
    EXPECT_EQ(orbit.summaryDataFields(), (std::vector<Orbit::DataField>{{"Class", "?"}}));
    auto section = orbit.detailsSectionAtTime(2451545.0);
    EXPECT_FALSE(section.title);
    EXPECT_TRUE(section.entries.empty());
}

TEST(OrbitDE404, MoonIsTheLunarTheoryPrecessedToJ2000) {
    const double t = 2460400.25;
    OrbitDE404 moon(OrbitDE404::kMoonIndex);
    double tt = utToTT(t);
    Vec3d expected = lunarPosition(tt).rectangular;
    precessVector(expected, 1, tt);
    Vec3d got = moon.positionAtTime(t);
    EXPECT_EQ(got, expected);
    EXPECT_NEAR(got.length(), 0.0026, 0.0002);
    // The time scale matters: TT differs from UT by about a minute, the Moon moves ~0.5" per second.
    EXPECT_GT((got - lunarPosition(t).rectangular).length(), 1e-7);
}

TEST(OrbitDE404, EarthIsTheBarycentreOffsetAwayFromTheMoon) {
    const double t = 2451545.0;
    OrbitDE404 earth(OrbitDE404::kEarthIndex);
    OrbitDE404 moon(OrbitDE404::kMoonIndex);
    Vec3d barycentre = planetHeliocentricPosition(2, utToTT(t));
    Vec3d offset = earth.positionAtTime(t) - barycentre;
    Vec3d toMoon = moon.positionAtTime(t);
    EXPECT_NEAR((offset + toMoon * 0.01214398779977472).length(), 0, 1e-15);
    EXPECT_LT(offset.dot(toMoon), 0);
}

TEST(OrbitDE404, PlanetsUseTheirSeries) {
    const double t = 2455000.5;
    for (int index = 1; index <= 9; ++index) {
        if (index == 3) continue;
        OrbitDE404 orbit(index);
        EXPECT_EQ(orbit.positionAtTime(t), planetHeliocentricPosition(index - 1, utToTT(t))) << index;
    }
}

TEST(OrbitDE404, PeriodsDescriptionAndTheSun) {
    OrbitDE404 earth(3);
    EXPECT_EQ(earth.orbitalPeriod(), 365.256363004);
    EXPECT_EQ(earth.description(), "<DE404 orbit, index = 3, orbitalPeriod = 365.256363004>");
    EXPECT_NEAR(earth.maxMotion(), 2 * M_PI / 365.256363004, 1e-15);
    EXPECT_EQ(OrbitDE404(10).orbitalPeriod(), 27.321661);

    OrbitDE404 sun(0);
    EXPECT_EQ(sun.positionAtTime(2451545.0), Vec3d(0, 0, 0));
    EXPECT_EQ(sun.orbitalPeriod(), 0.0);
    EXPECT_EQ(sun.maxMotion(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(sun.description(), "<DE404 orbit, index = 0, orbitalPeriod = 0.0>");
    // Keeps the base behaviour elsewhere.
    EXPECT_EQ(earth.velocityAtTime(2451545.0), Vec3d(0, 0, 0));
    EXPECT_TRUE(std::isnan(earth.eccentricity()));

    // A record's period replaces the built-in one; a body number without a theory stays at the origin.
    OrbitDE404 fromRecord(4, 700.0);
    EXPECT_EQ(fromRecord.orbitalPeriod(), 700.0);
    EXPECT_EQ(OrbitDE404(42, 1.0).positionAtTime(2451545.0), Vec3d(0, 0, 0));
}

TEST(OrbitDE404DeathTest, IndexOutsideTheTheoryStops) {
    EXPECT_DEATH(OrbitDE404(11), "outside 0...10");
    EXPECT_DEATH(OrbitDE404(-1), "outside 0...10");
}

} // namespace
} // namespace orvella
