#include "platform/LocalNotificationCenter.h"

#include <mutex>

namespace orvella {

namespace {
std::mutex& centerLock() {
    static std::mutex lock;
    return lock;
}
std::shared_ptr<LocalNotificationCenter>& centerSlot() {
    static std::shared_ptr<LocalNotificationCenter> center;
    return center;
}
} // namespace

std::shared_ptr<LocalNotificationCenter> LocalNotificationCenter::current() {
    std::lock_guard guard(centerLock());
    return centerSlot();
}

void LocalNotificationCenter::setCurrent(std::shared_ptr<LocalNotificationCenter> center) {
    std::lock_guard guard(centerLock());
    centerSlot() = std::move(center);
}

} // namespace orvella
