#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SolarSystemFakes.h"
#include "astro/LimitingMagnitude.h"
#include "astro/ObserverPosition.h"

using namespace orvella;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Inputs in the function's order; defaults: a moonless night at latitude 45, target at the zenith.
struct Inputs {
    double AM = 180, ZM = 120, RM = 90, ZS = 150, RS = 90, RH = 60, TE = 25, LA = 45, HT = 0, M = 1, Y = 2000,
           SN = 1, Z = 0;
    SkyLimitingMagnitudeDetails details() const {
        return skyLimitingMagnitudeDetails(AM, ZM, RM, ZS, RS, RH, TE, LA, HT, M, Y, SN, Z);
    }
    double magnitude() const { return skyLimitingMagnitude(AM, ZM, RM, ZS, RS, RH, TE, LA, HT, M, Y, SN, Z); }
};

// Horizon direction (north, west, up) of an azimuth and altitude in degrees.
Vec3d horizonDirection(double azimuthDeg, double altitudeDeg) {
    const double az = azimuthDeg * kDeg, alt = altitudeDeg * kDeg;
    return Vec3d(std::cos(az) * std::cos(alt), -std::sin(az) * std::cos(alt), std::sin(alt));
}

} // namespace

TEST(LimitingMagnitude, ReferenceValues) {
    const Inputs night;
    const SkyLimitingMagnitudeDetails d = night.details();
    EXPECT_NEAR(d.extinction, 0.2603, 5e-5);
    EXPECT_NEAR(d.skyBrightness, 67.86, 0.005);
    EXPECT_NEAR(d.limitingMagnitude, 6.248, 5e-4);

    Inputs drier = night;
    drier.RH = 50;
    drier.TE = 15;
    EXPECT_NEAR(drier.magnitude(), 6.277, 5e-4);

    Inputs fullMoon = night;
    fullMoon.AM = 0;
    fullMoon.ZM = 45;
    fullMoon.RM = 60;
    fullMoon.Z = 30;
    EXPECT_NEAR(fullMoon.magnitude(), 3.898, 5e-4);

    Inputs daytime = night;
    daytime.ZS = 80;
    EXPECT_NEAR(daytime.magnitude(), -3.392, 5e-4);
}

TEST(LimitingMagnitude, MoonlightCountsOnlyWhileTheMoonIsUp) {
    Inputs set;
    set.AM = 0;
    set.RM = 60;
    set.ZM = 90;
    Inputs noMoon = set;
    noMoon.ZM = 150;
    EXPECT_DOUBLE_EQ(set.magnitude(), noMoon.magnitude());
    Inputs rising = set;
    rising.ZM = 89.9;
    EXPECT_LT(rising.magnitude(), set.magnitude() - 0.1);
}

TEST(LimitingMagnitude, SouthernSeasonSignAtTheEquator) {
    // At latitude 0 the aerosol season takes the southern sign.
    Inputs equator;
    equator.LA = 0;
    Inputs south = equator;
    south.LA = -1e-9;
    Inputs north = equator;
    north.LA = 1e-9;
    EXPECT_NEAR(equator.magnitude(), south.magnitude(), 1e-9);
    EXPECT_GT(std::fabs(equator.magnitude() - north.magnitude()), 0.05);
}

TEST(LimitingMagnitude, TargetOnTheSunOrMoonIsBlinding) {
    Inputs onSun;
    onSun.RS = 0;
    EXPECT_EQ(onSun.magnitude(), -INFINITY);
    Inputs onMoon;
    onMoon.ZM = 45;
    onMoon.RM = 0;
    EXPECT_EQ(onMoon.magnitude(), -INFINITY);
}

TEST(LimitingMagnitude, FromTheGeometryOfSunAndMoon) {
    // Full Moon 45 degrees up in the north, the Sun straight opposite; target 60 degrees up in the south.
    SkyGeometry sky;
    sky.observerPosition = Vec3d(1, 2, 3);
    sky.moonPosition = sky.observerPosition + horizonDirection(0, 45) * 0.3;
    sky.sunPosition = sky.observerPosition - horizonDirection(0, 45) * 7.0;
    sky.horizonMatrix = Mat3d::identity();
    sky.latitude = 45 * kDeg;
    // 2000 January 1, 0h: year 2000.0, month 1.
    const double t = 2451544.5;
    const double expected = skyLimitingMagnitude(0, 45, 75, 135, 105, 60, 25, 45, 0, 1, 2000, 1, 30);
    EXPECT_NEAR(limitingMagnitudeAtSkyPosition(sky, t, 180 * kDeg, 60 * kDeg, 25, 60), expected, 1e-9);

    // The horizon frame's second axis points west: a target in the east on the Moon is blinding.
    sky.moonPosition = sky.observerPosition + horizonDirection(90, 30);
    EXPECT_EQ(limitingMagnitudeAtSkyPosition(sky, t, 90 * kDeg, 30 * kDeg, 15, 50), -INFINITY);

    // Half a year on: month 7.
    const double later = t + 365.24219 / 2;
    sky.moonPosition = sky.observerPosition + horizonDirection(0, 45) * 0.3;
    EXPECT_NEAR(limitingMagnitudeAtSkyPosition(sky, later, 180 * kDeg, 60 * kDeg, 25, 60),
                skyLimitingMagnitude(0, 45, 75, 135, 105, 60, 25, 45, 0, 7, 2000.5, 1, 30), 1e-8);
}

struct LimitingMagnitudeForAnObserver : fakes::SolarSystem {};

TEST_F(LimitingMagnitudeForAnObserver, DarkAtNightAndBrightByDay) {
    // Atlanta, 2009 April 30: at 5h UT (1 a.m. local time, the crescent Moon set) the zenith shows stars
    // of magnitude 5 to 6 through the spring haze of the model; at 17h UT (local noon) only the brightest
    // objects.
    Location atlanta(33.7489954 * kDeg, -84.3879824 * kDeg, earth);
    const double night = 2454951.5 + 5.0 / 24, noon = 2454951.5 + 17.0 / 24;
    const double dark = limitingMagnitudeAtSkyPosition(atlanta, night, 0, 90 * kDeg, 25, 60);
    EXPECT_GT(dark, 5.0);
    EXPECT_LT(dark, 6.5);
    EXPECT_LT(limitingMagnitudeAtSkyPosition(atlanta, noon, 0, 90 * kDeg, 25, 60), -2.0);

    const SkyGeometry sky = skyGeometryAtTime(atlanta, night);
    EXPECT_EQ(sky.observerPosition, observerPositionAtTime(atlanta, night));
    EXPECT_EQ(sky.moonPosition, moon->positionAtTime(night));
    EXPECT_EQ(sky.latitude, atlanta.latitude);
    EXPECT_EQ(sky.horizonMatrix, atlanta.horizonMatrixAtTime(night));
}
