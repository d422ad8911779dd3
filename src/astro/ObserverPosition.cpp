#include "astro/ObserverPosition.h"

namespace orvella {

Vec3d observerPositionAtTime(const Location& location, double t) {
    Vec3d parent = location.parent ? location.parent->positionAtTime(t) : Vec3d(0, 0, 0);
    return parent + location.positionAtTime(t);
}

double lightTimeDays(const Vec3d& from, const Vec3d& to) {
    return (to - from).length() / kLightYearsPerLightDay;
}

Vec3d lightTimePositionAtTime(const AstroObject& body, const Vec3d& observer, double t) {
    return lightTimePositionAtTime(body, body.positionAtTime(t), observer, t);
}

Vec3d lightTimePositionAtTime(const AstroObject& body, const Vec3d& geometric, const Vec3d& observer,
                              double t) {
    return body.positionAtTime(t - lightTimeDays(geometric, observer));
}

} // namespace orvella
