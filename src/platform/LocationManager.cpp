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
    slot().set(std::move(manager));
}

} // namespace orvella
