#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "LogCapture.h"
#include "SolarSystemFixture.h"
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
    EXPECT_NEAR(d.extinction, 0.3711, 5e-5);
    EXPECT_NEAR(d.skyBrightness, 61.27, 0.005);
    EXPECT_NEAR(d.limitingMagnitude, 6.190, 5e-4);

    Inputs drier = night;
    drier.RH = 50;
    drier.TE = 15;
    EXPECT_NEAR(drier.magnitude(), 6.228, 5e-4);

    Inputs fullMoon = night;
    fullMoon.AM = 0;
    fullMoon.ZM = 45;
    fullMoon.RM = 60;
    fullMoon.Z = 30;
    EXPECT_NEAR(fullMoon.magnitude(), 3.753, 5e-4);

    Inputs daytime = night;
    daytime.ZS = 80;
    EXPECT_NEAR(daytime.magnitude(), -3.879, 5e-4);
}

// Schaefer's program VISLIMIT (B. E. Schaefer, "Astronomical Computing", Sky & Telescope, May 1998) run
// on the inputs written into its listing: no Moon, no Sun (both 180 degrees down), 40 % humidity, 15 C,
// latitude 30, 1000 m, February 1998, normal sight. The seasonal aerosol term is 1 + 0.33 sin(RA) with
// the hemisphere's sign, and twilight dims with the target's own airmass.
TEST(LimitingMagnitude, SchaeferListingCases) {
    Inputs listing;
    listing.ZM = listing.RM = listing.ZS = listing.RS = 180;
    listing.RH = 40;
    listing.TE = 15;
    listing.LA = 30;
    listing.HT = 1000;
    listing.M = 2;
    listing.Y = 1998;
    struct Case {
        double Z, M, LA, ZS, RS, K, B, limit;
    };
    const Case cases[] = {
        {0, 2, 30, 180, 180, 0.2191, 52.43, 6.42},  // the listing at the zenith
        {45, 2, 30, 180, 180, 0.2191, 59.42, 6.27}, // at 45 degrees
        {80, 2, 30, 180, 180, 0.2191, 55.20, 5.39}, // 10 degrees above the horizon
        {0, 6, 30, 180, 180, 0.2551, 50.72, 6.40},  // June: aerosols 1.33 times the mean
        {0, 2, -30, 180, 180, 0.2406, 51.40, 6.41}, // the southern hemisphere in its summer
        {60, 2, 30, 100, 90, 0.2191, 12710, 3.61},  // twilight, the Sun 10 degrees down
    };
    for (const Case& c : cases) {
        Inputs in = listing;
        in.Z = c.Z;
        in.M = c.M;
        in.LA = c.LA;
        in.ZS = c.ZS;
        in.RS = c.RS;
        const SkyLimitingMagnitudeDetails d = in.details();
        EXPECT_NEAR(d.extinction, c.K, 5e-4) << "Z " << c.Z << " M " << c.M << " LA " << c.LA;
        EXPECT_NEAR(d.skyBrightness, c.B, c.B * 1e-3) << "Z " << c.Z << " ZS " << c.ZS;
        EXPECT_NEAR(d.limitingMagnitude, c.limit, 0.01) << "Z " << c.Z << " M " << c.M << " ZS " << c.ZS;
    }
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
    EXPECT_NEAR(limitingMagnitudeAtSkyPosition(sky, t, 180 * kDeg, 60 * kDeg, 25, 60), expected, 1e-8);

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

// A moons feed can leave the Moon out: the sky is then one without moonlight, with a logged error (once
// while the Moon stays missing, as the event searches ask thousands of times), where the program used to
// stop.
TEST_F(LimitingMagnitudeForAnObserver, WithoutTheMoonTheSkyHasNoMoonlight) {
    Location atlanta(33.7489954 * kDeg, -84.3879824 * kDeg, earth);
    // 2009 May 8, 5h UT: the Moon one day before full, 38 degrees up in the south-east.
    const double night = 2454959.5 + 5.0 / 24;
    const double moonlit = limitingMagnitudeAtSkyPosition(atlanta, night, 0, 90 * kDeg, 25, 60);

    setTheMoon(nullptr);
    test::LogCapture log;
    const SkyGeometry sky = skyGeometryAtTime(atlanta, night);
    EXPECT_FALSE(sky.moonPosition);
    EXPECT_EQ(sky.sunPosition, sun->positionAtTime(night));
    const double moonless = limitingMagnitudeAtSkyPosition(atlanta, night, 0, 90 * kDeg, 25, 60);
    // The same sky as with a Moon below the horizon.
    SkyGeometry below = sky;
    below.moonPosition = sky.observerPosition - sky.horizonMatrix.transposed() * Vec3d(0, 0, 1);
    EXPECT_NEAR(moonless, limitingMagnitudeAtSkyPosition(below, night, 0, 90 * kDeg, 25, 60), 1e-9);
    EXPECT_GT(moonless, moonlit + 1.0);
    EXPECT_EQ(log.count("[error]"), 1) << log.text();
    EXPECT_EQ(log.count(kNoMoonlightMessage), 1) << log.text();

    // Back again, the Moon lights the sky; missing once more, it is logged once more.
    setTheMoon(moon);
    EXPECT_EQ(limitingMagnitudeAtSkyPosition(atlanta, night, 0, 90 * kDeg, 25, 60), moonlit);
    setTheMoon(nullptr);
    skyGeometryAtTime(atlanta, night);
    EXPECT_EQ(log.count(kNoMoonlightMessage), 2) << log.text();
}
