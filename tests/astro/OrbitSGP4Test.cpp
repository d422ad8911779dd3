#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "SolarSystemFixture.h"
#include "astro/OrbitCodable.h"
#include "astro/OrbitSGP4.h"
#include "foundation/Logger.h"

using namespace orvella;
using fakes::kLyPerAU;
using fakes::kLyPerKm;

namespace {

constexpr double kKmPerAU = kLyPerAU / kLyPerKm;

// The International Space Station, 2018 July 3 (skyfield 1.45 test suite, test_earth_satellites.py,
// Debian python3-skyfield), with the JPL HORIZONS geocentric position it is checked against there.
const std::string kIss1 = "1 25544U 98067A   18184.80969102  .00001614  00000-0  31745-4 0  9993";
const std::string kIss2 = "2 25544  51.6414 295.8524 0003435 262.6267 204.2868 15.54005638121106";

struct OrbitSGP4Test : fakes::SolarSystem {};

} // namespace

// HORIZONS: 2018 July 4 0h TDB (69.184 s after 0h UTC), X = 2.633404251158200e-5,
// Y = 1.015087620439817e-5, Z = 3.544778677556393e-5 AU on ICRF axes. The orbit leaves out nutation and
// the equation of the equinoxes (TEME is taken as the mean equator of date), worth about a kilometre.
TEST_F(OrbitSGP4Test, MatchesHorizonsOnJ2000Axes) {
    OrbitSGP4 orbit(kIss1, kIss2);
    const double t = 2458303.5 - 69.184 / 86400.0;
    const Vec3d horizons(2.633404251158200e-5, 1.015087620439817e-5, 3.544778677556393e-5);
    const Vec3d p = orbit.positionAtTime(t);
    EXPECT_LT((p - horizons).length() * kKmPerAU, 2.0);
    // Without the precession from the equator of date the station would be tens of km off.
    const Vec3d teme = *orbit.sgp4()->getDeltaAtTime(t);
    EXPECT_GT((teme - horizons).length() * kKmPerAU, 20.0);
}

TEST_F(OrbitSGP4Test, AtEpochIsTheTiltTimesThePropagatorsPosition) {
    OrbitSGP4 orbit(kIss1, kIss2);
    const double t = *orbit.epoch();
    EXPECT_NEAR(t, 2458303.30969102, 1e-8);
    const Vec3d expected = earth->rot->tiltMatrixAtTime(t) * *SGP4(kIss1, kIss2).getDeltaAtTime(t);
    EXPECT_EQ(orbit.positionAtTime(t), expected);
}

TEST_F(OrbitSGP4Test, ElementsAreTheMeanElementsAtEpoch) {
    OrbitSGP4 orbit(kIss1, kIss2);
    // A 400 km orbit: about 6780 km, in light-years rather than AU.
    EXPECT_NEAR(*orbit.semiMajorAxis(), 7.17e-10, 0.02e-10);
    EXPECT_NEAR(*orbit.inclination(), 51.6414 * M_PI / 180, 1e-12);
    EXPECT_NEAR(*orbit.meanAnomaly(), 204.2868 * M_PI / 180, 1e-12);
    orbit.positionAtTime(*orbit.epoch() + 3);
    EXPECT_NEAR(*orbit.meanAnomaly(), 204.2868 * M_PI / 180, 1e-12);
    EXPECT_NEAR(*orbit.orbitalPeriod() * 1440, 1440 / 15.54005638, 0.2);
    EXPECT_NEAR(orbit.meanMotion(), 2 * M_PI / *orbit.orbitalPeriod(), 1e-12);
    EXPECT_EQ(orbit.eccentricity(), 0.0003435);
    // The base behaviour stays: no velocity of its own, no periapsis.
    EXPECT_EQ(orbit.velocityAtTime(*orbit.epoch()), Vec3d(0, 0, 0));
    EXPECT_EQ(orbit.orbitType(), "?");
}

TEST_F(OrbitSGP4Test, ADecayedElementSetStillHasAPeriod) {
    // Mean motion 16.5 revolutions a day and heavy drag: the orbit decays within days.
    OrbitSGP4 orbit("1 25544U 98067A   18184.80969102  .09001614  00000-0  31745-1 0  9993",
                    "2 25544  51.6414 295.8524 0003435 262.6267 204.2868 16.50005638121106");
    orbit.positionAtTime(*orbit.epoch() + 60); // numbers or no position, never a failure
    EXPECT_NEAR(*orbit.orbitalPeriod() * 1440, 1440 / 16.50005638, 0.2);
}

// A propagation that fails (the propagator writes no position, or the date is past its five-year span)
// leaves the satellite nowhere, never at the Earth's centre.
TEST_F(OrbitSGP4Test, AFailedPropagationIsNoPosition) {
    OrbitSGP4 broken("1 33334U 78066F   06174.85818871  .00000620  00000-0  10000-3 0  6809",
                     "2 33334  68.4714 236.1303 5602877 123.7484 302.5767  0.00001000 67521");
    OrbitSGP4 iss(kIss1, kIss2);
    const std::pair<const OrbitSGP4*, double> failures[] = {
        {&broken, *broken.epoch()},
        {&iss, *iss.epoch() + SGP4::kMaxPropagationDays + 1},
        {&iss, *iss.epoch() - SGP4::kMaxPropagationDays - 1},
    };
    for (const auto& [orbit, t] : failures)
        EXPECT_FALSE(Orbit::isPresent(orbit->positionAtTime(t))) << t;
    EXPECT_TRUE(Orbit::isPresent(iss.positionAtTime(*iss.epoch() + SGP4::kMaxPropagationDays - 1)));
}

TEST(OrbitSGP4Record, MakeOrbitBuildsASatelliteOrbit) {
    OrbitCodable record = OrbitCodable::decode(nlohmann::json{
        {"className", "OrbitSGP4"}, {"line1", kIss1}, {"line2", kIss2}, {"eccentricity", 0.5}});
    std::shared_ptr<Orbit> orbit = makeOrbit(record);
    auto sgp4 = std::dynamic_pointer_cast<OrbitSGP4>(orbit);
    ASSERT_TRUE(sgp4);
    EXPECT_EQ(sgp4->eccentricity(), 0.0003435);
}

TEST(OrbitSGP4Record, LinesThatAreNotAnElementSetGiveNoOrbitAndAnError) {
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    const std::vector<nlohmann::json> records = {
        {{"className", "OrbitSGP4"}},
        {{"className", "OrbitSGP4"}, {"line1", kIss1.substr(0, 40)}, {"line2", kIss2}},
        {{"className", "OrbitSGP4"}, {"line1", kIss1}, {"line2", kIss2 + "  12345678"}},
        {{"className", "OrbitSGP4"},
         {"line1", kIss1},
         {"line2", "2 25544  51.6414 295.85x4 0003435 262.6267 "
                   "204.2868 15.54005638121106"}},
    };
    for (const auto& json : records)
        EXPECT_EQ(makeOrbit(OrbitCodable::decode(json)), nullptr) << json.dump();
    Logger::shared().setOutput(&std::cerr);
    EXPECT_NE(log.str().find("No satellite orbit: "), std::string::npos) << log.str();
    EXPECT_THROW(OrbitSGP4("", ""), ElementSetError);
}
