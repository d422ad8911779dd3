#include "platform/LocationManager.h"

#include "foundation/SharedSlot.h"

namespace orvella {

namespace {
SharedSlot<LocationManager>& slot() {
    static SharedSlot<LocationManager> s(std::make_shared<FixedLocationManager>());
    return s;
}
} // namespace

LocationManager& LocationManager::shared() {
    return *slot().get();
}

void LocationManager::setShared(std::shared_ptr<LocationManager> manager) {
    // Nothing puts the stand-in back: there is always a manager to ask.
    slot().set(manager ? std::move(manager) : std::make_shared<FixedLocationManager>());
}

} // namespace orvella
