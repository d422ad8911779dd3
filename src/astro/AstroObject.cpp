#include "astro/AstroObject.h"

#include <mutex>

namespace orvella {

Mat3d AstroObject::surfaceMatrix() const {
    auto shape = shapeMatrix();
    if (!shape) return Mat3d::identity();
    return shape->inverse().transposed().inverse();
}

Mat3d AstroObject::orbitalFrameAtTime(double t) const {
    Vec3d r = orbitalPositionAtTime(t).normalized();
    Vec3d v = orbitalVelocityAtTime(t);
    Vec3d along = (v - r * v.dot(r)).normalized();
    return Mat3d::withRows(along, r.cross(along), r);
}

namespace {
struct Registry {
    std::mutex lock;
    std::shared_ptr<AstroObject> home, moon, sun;
    ObjectLookup lookup;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

std::shared_ptr<AstroObject> homePlanet() {
    std::lock_guard guard(registry().lock);
    return registry().home;
}

void setHomePlanet(std::shared_ptr<AstroObject> planet) {
    std::lock_guard guard(registry().lock);
    registry().home = std::move(planet);
}

std::shared_ptr<AstroObject> theMoon() {
    std::lock_guard guard(registry().lock);
    return registry().moon;
}

void setTheMoon(std::shared_ptr<AstroObject> moon) {
    std::lock_guard guard(registry().lock);
    registry().moon = std::move(moon);
}

std::shared_ptr<AstroObject> theSun() {
    std::lock_guard guard(registry().lock);
    return registry().sun;
}

void setTheSun(std::shared_ptr<AstroObject> sun) {
    std::lock_guard guard(registry().lock);
    registry().sun = std::move(sun);
}

std::shared_ptr<AstroObject> findByUniqueId(const std::string& id) {
    ObjectLookup lookup;
    {
        std::lock_guard guard(registry().lock);
        lookup = registry().lookup;
    }
    return lookup ? lookup(id) : nullptr;
}

void setObjectLookup(ObjectLookup lookup) {
    std::lock_guard guard(registry().lock);
    registry().lookup = std::move(lookup);
}

} // namespace orvella
