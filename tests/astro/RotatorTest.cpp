#include <cmath>
#include <numbers>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "astro/RotatorCodable.h"
#include "foundation/DecodingError.h"

using namespace orvella;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kE = 0.409092804222135;

void expectNear(const Vec3d& a, const Vec3d& b, double tol = 1e-12) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << a.description() << " vs " << b.description();
}
void expectNear(const Mat3d& a, const Mat3d& b, double tol = 1e-12) {
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tol) << a.description() << "\nvs\n" << b.description();
}
std::shared_ptr<Rotator> make(const char* text) {
    return makeRotator(RotatorCodable::fromJson(nlohmann::json::parse(text)));
}
} // namespace

TEST(Rotator, BaseClass) {
    Rotator r;
    EXPECT_EQ(r.tiltMatrixAtTime(2451545), Mat3d::identity());
    EXPECT_EQ(r.spinMatrixAtTime(2451545), Mat3d::identity());
    EXPECT_EQ(r.axisAtTime(0), Vec3d(0, 0, 1));
    EXPECT_FALSE(r.axisIsKnown());
    EXPECT_TRUE(std::isnan(r.rotationPeriod()));
    EXPECT_FALSE(r.known);
}

TEST(Rotator, UniformSpin) {
    RotatorFixedAxis r(2451000.5, 2.0, Vec3d(0, 0, 1));
    expectNear(r.spinMatrixAtTime(2451000.5), Mat3d::identity());
    expectNear(r.spinMatrixAtTime(2451001.0) * Vec3d(1, 0, 0), Vec3d(0, 1, 0));
    // Before the zero date the angle still lies in [0, 2 pi): three quarters of a turn.
    expectNear(r.spinMatrixAtTime(2451000.0) * Vec3d(1, 0, 0), Vec3d(0, -1, 0));
}

TEST(RotatorCodable, FixedAxisDefaultsAndEclipticPoles) {
    auto r = std::dynamic_pointer_cast<RotatorFixedAxis>(make(R"({"className": "RotatorFixedAxis"})"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::isnan(r->rotationPeriod()));
    EXPECT_EQ(r->rotationZeroDate, 2455200.5);
    EXPECT_EQ(r->axis, Vec3d(0, 0, 1));
    EXPECT_EQ(r->tiltMatrix, Mat3d::identity());
    EXPECT_TRUE(r->axisIsKnown());
    EXPECT_EQ(r->description(), "<RotatorFixedAxis axis=(0, 0, 1) t0=2455200.5 axisKnown=true>");

    auto pole = make(R"({"className": "RotatorFixedAxis", "eclipticPole": [0, 90]})");
    expectNear(pole->axisAtTime(0), Vec3d(0, -std::sin(kE), std::cos(kE)));
    expectNear(pole->tiltMatrixAtTime(0).column(0), Vec3d(1, 0, 0));
    auto side = make(R"({"className": "RotatorFixedAxis", "eclipticPole": [90, 0]})");
    expectNear(side->axisAtTime(0), Vec3d(0, std::cos(kE), std::sin(kE)));
}

TEST(RotatorCodable, De404AndSpiceDefaults) {
    auto de = std::dynamic_pointer_cast<RotatorDE404>(make(R"({"className": "RotatorDE404"})"));
    ASSERT_TRUE(de);
    EXPECT_EQ(de->rotationalPeriod, 0);
    EXPECT_EQ(de->rotationZeroDate, 0);
    auto sp = std::dynamic_pointer_cast<RotatorSpice>(make(R"({"className": "RotatorSpice"})"));
    ASSERT_TRUE(sp);
    EXPECT_TRUE(sp->poleRA.empty() && sp->polePM.empty() && sp->nutPrecAngles.empty());
    EXPECT_FALSE(sp->isUsable());
}

TEST(RotatorCodable, DecodingErrorsAndRoundTrip) {
    EXPECT_THROW(RotatorCodable::fromJson(nlohmann::json::parse(R"({"rotationPeriod": 1})")), DecodingError);
    EXPECT_THROW(RotatorCodable::fromJson(nlohmann::json::parse(R"({"className": "RotatorWobbly"})")),
                 DecodingError);
    EXPECT_THROW(RotatorCodable::fromJson(
                     nlohmann::json::parse(R"({"className": "RotatorDE404", "rotationalPeriod": "1"})")),
                 DecodingError);
    auto j = nlohmann::json::parse(
        R"({"className": "RotatorSpice", "poleRA": [1, 2], "nutPrecAngles": [[1, 2], [3, 4]]})");
    EXPECT_EQ(RotatorCodable::fromJson(j).toJson().dump(),
              R"({"className":"RotatorSpice","nutPrecAngles":[[1.0,2.0],[3.0,4.0]],"poleRA":[1.0,2.0]})");
    EXPECT_EQ(makeRotator(std::nullopt), nullptr);
}

TEST(RotatorSpice, PoleAndPrimeMeridian) {
    RotatorSpice s({0, 0}, {kPi / 2, 0}, {0, 2 * kPi}, {}, {}, {}, {});
    expectNear(s.tiltMatrixAtTime(2451545), rotationZ(kPi / 2));
    EXPECT_DOUBLE_EQ(s.rotationPeriod(), 1.0);
    expectNear(s.spinMatrixAtTime(2451545.25), rotationZ(kPi / 2));

    // Amplitude lists shorter than the angle list use only their own length.
    RotatorSpice n({0, 0}, {kPi / 2, 0}, {0, 2 * kPi}, {0.1}, {}, {}, {{kPi / 2, 0}, {kPi / 2, 0}});
    expectNear(n.tiltMatrixAtTime(2451545), rotationZ(kPi / 2 + 0.1));
    // An amplitude list longer than the angle list is not read past its end: the model is unusable.
    RotatorSpice bad({0, 0}, {kPi / 2, 0}, {0, 1}, {0.1, 0.2}, {}, {}, {{0, 0}});
    EXPECT_FALSE(bad.isUsable());
    EXPECT_EQ(bad.tiltMatrixAtTime(2451545), Mat3d::identity());
}

// The Earth's pole from the IAU elements (RA 0 - 0.641 T deg, Dec 90 - 0.557 T deg) agrees with the
// precession of the mean equator that the Earth's own model applies.
TEST(RotatorDE404, TiltFollowsPrecession) {
    RotatorDE404 earth(2451545.0, 0.99726956633);
    double t = 2451545.0 + 36525.0; // J2100
    Vec3d axis = earth.axisAtTime(t);
    double deg = kPi / 180;
    double ra = -0.641 * deg, dec = (90 - 0.557) * deg;
    expectNear(axis, Vec3d(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)), 2e-5);
    expectNear(earth.tiltMatrixAtTime(2451545.0), Mat3d::identity(), 1e-12);
}
