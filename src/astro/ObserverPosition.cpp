#include "astro/ObserverPosition.h"

namespace orvella {

Vec3d observerPositionAtTime(const Location& location, double t) {
    Vec3d parent = location.parent ? location.parent->positionAtTime(t) : Vec3d(0, 0, 0);
    return parent + location.positionAtTime(t);
}

} // namespace orvella
