// The built-in Earth turned and tilted at dates far from the present, against ERFA with the program's own
// Delta-T (tests/fixtures/solar-system/sidereal-time.json, written by tools/data/make_sidereal_time.py):
// the Greenwich mean sidereal time of IAU 2006, fixed directions in observers' horizons, and a fixed
// direction's rise, transit and set. A spin that keeps the rate of J2000 leaves out the precession's
// growing term in right ascension: 55' at 3000 BC, 9.7' at 44 BC, 2.3' at AD 2999.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "astro/Location.h"
#include "foundation/Time.h"
#include "sky/ConstellationID.h"
#include "sky/MovingObject.h"

using namespace orvella;
using namespace orvella::test;
using nlohmann::json;

namespace {

constexpr double kArcsec = kDeg / 3600;
constexpr double kTwoPi = 2 * M_PI;

// A direction fixed on the J2000 axes, at no meaningful distance.
class FixedDirection : public CelestialObject {
public:
    explicit FixedDirection(const Vec3d& direction) : direction_(direction) {}
    std::string name() const override { return "fixed direction"; }
    Vec3d positionAtTime(double) const override { return direction_; }
    bool distanceIsMeaningful() const override { return false; }

private:
    Vec3d direction_;
};

Vec3d direction(const json& c) {
    const double ra = c["ra"].get<double>() * kDeg, dec = c["dec"].get<double>() * kDeg;
    return Vec3d(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec));
}

class EarthRotation : public ::testing::Test {
protected:
    void SetUp() override {
        openFixtureStars();
        boundaryFrame_ = ConstellationID::inverseBoundaryEpochMatrix();
        MovingObject::resetAll();
        MovingObject::loadPlanets();
        ASSERT_TRUE(MovingObject::homePlanet());
    }
    void TearDown() override {
        MovingObject::resetAll();
        ConstellationID::setInverseBoundaryEpochMatrix(boundaryFrame_);
    }
    Location place(const json& c) const {
        return Location(c["lat"].get<double>() * kDeg, c["lon"].get<double>() * kDeg,
                        MovingObject::homePlanet());
    }

    const json reference = json::parse(readTextFile(fixturePath("solar-system/sidereal-time.json")));
    TempHome home;
    Mat3d boundaryFrame_;
};

} // namespace

// The spin angle is eraGmst06 within a tenth of a second of time at every century from 3000 BC to AD 3000.
TEST_F(EarthRotation, SpinIsTheMeanSiderealTimeAtEveryDate) {
    const auto rotator = MovingObject::homePlanet()->rotator();
    ASSERT_GE(reference["siderealTime"].size(), 60u);
    for (const json& c : reference["siderealTime"]) {
        const double t = c["jd"];
        // The reference took TT with the built-in table's value for the date.
        ASSERT_EQ(deltaTSeconds(t), c["deltaT"].get<double>()) << t;
        const Vec3d x = rotator->spinMatrixAtTime(t) * Vec3d(1, 0, 0);
        const double difference = std::remainder(std::atan2(x.y(), x.x()) - c["gmst"].get<double>(), kTwoPi);
        EXPECT_LT(std::fabs(difference) / kTwoPi * 86400, 0.1) << t;
    }
}

// Fixed directions in the horizons of 0 N 0 E, Rome and Sydney at 12:00 UT on 3000 BC January 1, 44 BC
// March 15 and AD 2999 December 31: altitude and azimuth within 10" (the azimuth as an arc, along the
// altitude's circle). What remains is the difference of the two precession models, up to 9" at 3000 BC.
TEST_F(EarthRotation, FixedDirectionsStandWhereErfaPutsThem) {
    ASSERT_GE(reference["stars"].size(), 40u);
    for (const json& c : reference["stars"]) {
        const std::string label = c["label"];
        const double t = c["jd"];
        const Vec2d h = place(c).horizontalCoordinates(direction(c), t);
        const double altitude = c["altitude"].get<double>() * kDeg;
        EXPECT_LT(std::fabs(h[1] - altitude), 10 * kArcsec) << label;
        const double azimuth = std::remainder(h[0] - c["azimuth"].get<double>() * kDeg, kTwoPi);
        EXPECT_LT(std::fabs(azimuth) * std::cos(altitude), 10 * kArcsec) << label;
    }
}

// The horizon searches turn the Earth with the same sidereal time: a fixed direction's rise, transit and set
// (geometric altitude 0) from 0 N 0 E on 3000 BC January 1 within a second of the reference.
TEST_F(EarthRotation, RiseTransitAndSetFollowTheSiderealTime) {
    const json& c = reference["events"];
    FixedDirection star(direction(c));
    const Location here = place(c);
    const double start = c["start"], end = c["end"];
    const double second = 1 / 86400.0;
    EXPECT_NEAR(star.riseTimeAtLocation(here, start, end), c["rise"].get<double>(), second);
    EXPECT_NEAR(star.transitTimeAtLocation(here, start, end), c["transit"].get<double>(), second);
    EXPECT_NEAR(star.setTimeAtLocation(here, start, end), c["set"].get<double>(), second);
}
