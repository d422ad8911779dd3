#include "platform/LocationManager.h"

#include <mutex>

namespace orvella {

namespace {
struct Slot {
    std::mutex lock;
    std::shared_ptr<LocationManager> manager = std::make_shared<FixedLocationManager>();
};
Slot& slot() {
    static Slot s;
    return s;
}
} // namespace

LocationManager& LocationManager::shared() {
    std::lock_guard guard(slot().lock);
    return *slot().manager;
}

void LocationManager::setShared(std::shared_ptr<LocationManager> manager) {
    std::lock_guard guard(slot().lock);
    slot().manager = std::move(manager);
}

} // namespace orvella
