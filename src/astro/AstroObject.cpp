#include "astro/AstroObject.h"

#include <mutex>

namespace orvella {

Mat3d AstroObject::surfaceMatrix() const {
    auto shape = shapeMatrix();
    if (!shape) return Mat3d::identity();
    return shape->inverse().transposed().inverse();
}

namespace {
struct HomePlanetSlot {
    std::mutex lock;
    std::shared_ptr<AstroObject> planet;
};
HomePlanetSlot& homeSlot() {
    static HomePlanetSlot slot;
    return slot;
}
} // namespace

std::shared_ptr<AstroObject> homePlanet() {
    std::lock_guard guard(homeSlot().lock);
    return homeSlot().planet;
}

void setHomePlanet(std::shared_ptr<AstroObject> planet) {
    std::lock_guard guard(homeSlot().lock);
    homeSlot().planet = std::move(planet);
}

} // namespace orvella
