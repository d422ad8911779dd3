// The built-in planet and moon files checked against published ephemerides and ERFA.
#include <gtest/gtest.h>

#include <cmath>

#include <erfa.h>

#include "TestSupport.h"
#include "astro/Orbit.h"
#include "astro/OrbitCodable.h"
#include "astro/Rotator.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "sky/MovingObjectCodable.h"

using namespace orvella;
using orvella::test::fixturePath;
using orvella::test::readTextFile;

namespace {

constexpr double kArcsec = M_PI / (180 * 3600);

std::vector<MovingObjectCodable> records(const char* name) {
    return *DecodedAsteroidsFile::decode(*readFile(*bundleResource(name, "json"))).objects;
}

struct Moment {
    double utc;   // Julian date, UTC (taken as UT)
    double tt[2]; // the same moment in TT, two-part
};

Moment moment(int y, int m, int d, double fraction) {
    double u1, u2, a1, a2, t1, t2;
    eraDtf2d("UTC", y, m, d, 0, 0, 0.0, &u1, &u2);
    u2 += fraction;
    eraUtctai(u1, u2, &a1, &a2);
    eraTaitt(a1, a2, &t1, &t2);
    return {u1 + u2, {t1, t2}};
}

const Moment kMoments[] = {moment(2000, 1, 1, 0.5), moment(2012, 6, 6, 0.125), moment(2024, 3, 20, 0.75),
                           moment(2026, 12, 14, 0.0)};

double angleBetween(const Vec3d& a, const Vec3d& b) {
    return std::atan2(a.cross(b).length(), a.dot(b));
}

} // namespace

// Geocentric directions and distances of the planets and the Moon against the Swiss Ephemeris, which
// is compressed from JPL's DE431 (tests/fixtures/solar-system/geocentric.json, written by
// tools/data/make_selftest.py).
TEST(SolarSystemFiles, PlanetsAndMoonMatchJplWithinTenArcseconds) {
    const auto planets = records("planets");
    const auto moon = records("moons").front();
    const auto earth = makeOrbit(*planets[2].orbit);
    const auto reference = nlohmann::json::parse(readTextFile(fixturePath("solar-system/geocentric.json")));
    ASSERT_GE(reference.size(), 32u);
    for (const auto& entry : reference) {
        const std::string id = entry["orvella_id"];
        const double t = entry["jd"];
        const Vec3d expected(entry["geocentric"][0], entry["geocentric"][1], entry["geocentric"][2]);
        Vec3d got;
        if (id == "m301") {
            ASSERT_EQ(moon.names->uniqueId, id);
            got = makeOrbit(*moon.orbit)->positionAtTime(t);
        } else {
            const auto& planet = planets[std::stoi(id.substr(1)) - 1];
            ASSERT_EQ(planet.names->uniqueId, id);
            got = makeOrbit(*planet.orbit)->positionAtTime(t) - earth->positionAtTime(t);
        }
        EXPECT_LT(angleBetween(got, expected), 10 * kArcsec) << id << " at " << t;
        EXPECT_NEAR(got.length() / expected.length(), 1, 1e-5) << id << " at " << t;
    }
}

// The Earth's spin angle is the mean sidereal time (ERFA eraGmst82) to within an arcsecond.
TEST(SolarSystemFiles, EarthTurnsWithMeanSiderealTime) {
    const auto rotator = makeRotator(records("planets")[2].rotator);
    for (const Moment& m : kMoments) {
        const Vec3d x = rotator->spinMatrixAtTime(m.utc) * Vec3d(1, 0, 0);
        const double spin = std::atan2(x.y(), x.x());
        const double difference = std::remainder(spin - eraGmst82(m.utc, 0), 2 * M_PI);
        EXPECT_LT(std::fabs(difference), 1 * 15 * kArcsec) << m.utc; // a second of time
    }
}

// Mean elements on each moon's Laplace plane, rotated to the ecliptic, must keep the orbit near its
// planet's equator: the orbit pole of Io and of Titan lies within a degree of the planet's pole, and
// Triton's orbit is retrograde (pole more than 90 degrees from Neptune's).
TEST(SolarSystemFiles, MoonOrbitsLieInTheirLaplacePlanes) {
    const auto moons = records("moons");
    const auto planets = records("planets");
    auto orbitPole = [](const MovingObjectCodable& moon) {
        const auto orbit = makeOrbit(*moon.orbit);
        const double t = 2451545.0;
        const double quarter = *orbit->orbitalPeriod() / 4;
        return orbit->positionAtTime(t).cross(orbit->positionAtTime(t + quarter)).normalized();
    };
    auto planetPole = [&](int n) {
        return makeRotator(planets[n - 1].rotator)->tiltMatrixAtTime(2451545.0) * Vec3d(0, 0, 1);
    };
    auto find = [&](const std::string& id) {
        for (const auto& m : moons)
            if (m.names->uniqueId == id) return m;
        throw std::runtime_error(id);
    };
    EXPECT_LT(angleBetween(orbitPole(find("m501")), planetPole(5)), M_PI / 180);
    EXPECT_LT(angleBetween(orbitPole(find("m606")), planetPole(6)), M_PI / 180);
    EXPECT_GT(angleBetween(orbitPole(find("m801")), planetPole(8)), M_PI / 2);
    // Mean motion kept: Io's period is JPL's 1.769 days.
    EXPECT_NEAR(*makeOrbit(*find("m501").orbit)->orbitalPeriod(), 1.769, 0.001);
}
