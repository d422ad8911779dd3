#include "platform/LocationAuthorization.h"

#include <mutex>

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace orvella {

namespace {

std::mutex& serviceLock() {
    static std::mutex lock;
    return lock;
}

std::optional<LocationAuthorizationStatus>& serviceStatus() {
    static std::optional<LocationAuthorizationStatus> status;
    return status;
}

std::optional<LocationAuthorizationStatus> storedAnswer() {
    auto stored = UserDefaults::standard().integerValue(LocationAuthorization::storedAnswerKey());
    if (!stored || *stored < 1 || *stored > 4) return std::nullopt;
    return LocationAuthorizationStatus(*stored);
}

void broadcast() {
    NotificationCenter::shared().post(LocationAuthorization::changedNotification(),
                                      Value(int(LocationAuthorization::status())));
}

} // namespace

LocationAuthorizationStatus LocationAuthorization::status() {
    {
        std::lock_guard guard(serviceLock());
        if (auto refused = serviceStatus()) return *refused;
    }
    return storedAnswer().value_or(LocationAuthorizationStatus::notDetermined);
}

LocationAuthorizationStatus LocationAuthorization::answer() {
    return storedAnswer().value_or(LocationAuthorizationStatus::notDetermined);
}

void LocationAuthorization::setAnswer(LocationAuthorizationStatus answer) {
    if (answer == LocationAuthorizationStatus::notDetermined)
        UserDefaults::standard().remove(storedAnswerKey());
    else
        UserDefaults::standard().set(storedAnswerKey(), Value(int(answer)));
    broadcast();
}

void LocationAuthorization::setServiceStatus(std::optional<LocationAuthorizationStatus> status) {
    if (status && isAuthorized(*status)) status.reset(); // the service can refuse, not grant
    if (status == LocationAuthorizationStatus::notDetermined) status.reset();
    {
        std::lock_guard guard(serviceLock());
        if (serviceStatus() == status) return;
        serviceStatus() = status;
    }
    broadcast();
}

} // namespace orvella
