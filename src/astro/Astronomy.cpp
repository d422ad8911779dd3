#include "astro/Astronomy.h"

#include <cmath>

#include "astro/LimitingMagnitude.h"
#include "astro/ObserverPosition.h"

namespace orvella {

namespace {

Vec3d unitVector(double rightAscension, double declination) {
    return Vec3d(std::cos(declination) * std::cos(rightAscension),
                 std::cos(declination) * std::sin(rightAscension), std::sin(declination));
}

} // namespace

double Astronomy::visibilityWithCelestialObject(AstroObject& object, const Location& location, double t) {
    const Vec3d p = object.positionAtTime(t);
    const Vec3d o = observerPositionAtTime(location, t);
    const Vec2d horizontal = location.horizontalCoordinates(p - o, t);
    const double limit =
        limitingMagnitudeAtSkyPosition(location, t, horizontal[0], horizontal[1], 25.0, 60.0);
    return limit - object.apparentMagnitudeAtTime(o, t);
}

const Mat4d& galacticMatrix() {
    // The IAU galactic pole and centre in J2000 coordinates (RA 192.85948, Dec 27.12825 degrees;
    // RA 266.40510, Dec -28.93617 degrees); x is made exactly perpendicular to the pole.
    static const Mat4d matrix = [] {
        const Vec3d z = unitVector(3.366033408376344, 0.47347878378730845);
        const Vec3d c = unitVector(4.649646139104746, -0.5050315266832701);
        const Vec3d x = c.projectedOntoPlane(z).normalized();
        const Vec3d y = z.cross(x);
        return Mat4d::fromColumns({x, y, z, Vec3d(0, 0, 0)});
    }();
    return matrix;
}

} // namespace orvella
