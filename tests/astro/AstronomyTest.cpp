#include <cmath>

#include <gtest/gtest.h>

#include "SolarSystemFixture.h"
#include "astro/Astronomy.h"
#include "astro/LimitingMagnitude.h"
#include "astro/ObserverPosition.h"

using namespace orvella;

namespace {

constexpr double kDeg = M_PI / 180;

Vec3d radec(double raDegrees, double decDegrees) {
    const double ra = raDegrees * kDeg, dec = decDegrees * kDeg;
    return Vec3d(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec));
}

Vec3d directionOf(const Mat4d& m, const Vec4d& v) {
    const Vec4d r = m.transform(v);
    return Vec3d(r[0], r[1], r[2]);
}

// A point of light far away in a fixed direction.
class FixedStar : public AstroObject {
public:
    FixedStar(Vec3d direction, double magnitude) : direction(direction), magnitude(magnitude) {}
    Vec3d positionAtTime(double) const override { return direction * 25.0; }
    std::optional<std::string> uniqueId() const override { return "star"; }
    std::string description() const override { return "star"; }
    double apparentMagnitudeAtTime(const Vec3d&, double) const override { return magnitude; }
    Vec3d direction;
    double magnitude;
};

} // namespace

// RA and Dec in degrees of a unit vector.
static Vec2d raDecOf(const Vec3d& v) {
    double ra = std::atan2(v[1], v[0]) / kDeg;
    if (ra < 0) ra += 360;
    return Vec2d(ra, std::asin(v[2]) / kDeg);
}

// The IAU galactic frame in J2000 coordinates: north galactic pole RA 192.85948, Dec 27.12825 degrees;
// centre (l = 0, b = 0) RA 266.40510, Dec -28.93617 degrees. The matrix is built on the ICRS values of
// the pole (192.859508, 27.128336), which lie 0.3 arcseconds from these: both directions agree within half
// an arcsecond.
TEST(GalacticMatrix, PoleAndCentre) {
    const Mat4d& g = galacticMatrix();
    const double halfArcsecond = 0.5 / 3600 * kDeg;
    EXPECT_LT(directionOf(g, Vec4d(0, 0, 1, 0)).angle(radec(192.85948, 27.12825)), halfArcsecond);
    EXPECT_LT(directionOf(g, Vec4d(1, 0, 0, 0)).angle(radec(266.40510, -28.93617)), halfArcsecond);
    // The centre is made exactly perpendicular to the pole; the pole is mapped exactly.
    EXPECT_NEAR(directionOf(g, Vec4d(1, 0, 0, 0)).dot(directionOf(g, Vec4d(0, 0, 1, 0))), 0.0, 1e-15);
    EXPECT_LT((directionOf(g, Vec4d(0, 0, 1, 0)) - radec(192.859508, 27.128336)).length(), 1e-9);
    EXPECT_EQ(g.transform(Vec4d(0, 0, 0, 1)), Vec4d(0, 0, 0, 1));
    // l = 90, b = 0 lies in Cygnus: RA 318.0044, Dec 48.3298 degrees.
    const Vec2d cygnus = raDecOf(directionOf(g, Vec4d(0, 1, 0, 0)));
    EXPECT_NEAR(cygnus[0], 318.0044, 1e-3);
    EXPECT_NEAR(cygnus[1], 48.3298, 1e-3);
    // The transpose takes equatorial directions back.
    const Vec3d p = radec(192.859508, 27.128336);
    EXPECT_NEAR(g.transposed().transform(Vec4d(p[0], p[1], p[2], 0))[2], 1.0, 1e-9);
    EXPECT_EQ(&galacticMatrix(), &g);
}

struct Visibility : fakes::SolarSystem {};

TEST_F(Visibility, IsTheLimitingMagnitudeAtTheObjectsPlaceMinusItsMagnitude) {
    // Atlanta, 2009 April 30, 5h UT: a first-magnitude star at the zenith and one 20 degrees up in the
    // east, seen through more air.
    Location atlanta(33.7489954 * kDeg, -84.3879824 * kDeg, earth);
    const double t = 2454951.5 + 5.0 / 24;
    const Mat3d h = atlanta.horizonMatrixAtTime(t);
    FixedStar overhead(h.row(2), 1.0);
    const double zenith = Astronomy::visibilityWithCelestialObject(overhead, atlanta, t);
    EXPECT_NEAR(zenith, limitingMagnitudeAtSkyPosition(atlanta, t, 0, 90 * kDeg, 25, 60) - 1.0, 1e-3);
    EXPECT_GT(zenith, 4.0);

    const Vec3d east = (h.row(0) * 0 - h.row(1) * std::cos(20 * kDeg) + h.row(2) * std::sin(20 * kDeg));
    FixedStar low(east, 1.0);
    const double lowMargin = Astronomy::visibilityWithCelestialObject(low, atlanta, t);
    EXPECT_NEAR(lowMargin, limitingMagnitudeAtSkyPosition(atlanta, t, 90 * kDeg, 20 * kDeg, 25, 60) - 1.0,
                1e-3);
    EXPECT_LT(lowMargin, zenith);

    // Below the horizon there is still a value (no horizon test).
    FixedStar below(-h.row(2), 1.0);
    EXPECT_TRUE(std::isfinite(Astronomy::visibilityWithCelestialObject(below, atlanta, t)));
}
