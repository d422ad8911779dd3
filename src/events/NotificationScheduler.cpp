#include "events/NotificationScheduler.h"

#include "platform/DefaultsAccess.h"
#include "platform/UserDefaults.h"

namespace orvella {

namespace {
std::mutex& starterLock() {
    static std::mutex lock;
    return lock;
}
NotificationScheduler::UpdatePassStarter& starterSlot() {
    static NotificationScheduler::UpdatePassStarter starter;
    return starter;
}
} // namespace

NotificationScheduler::~NotificationScheduler() = default;

bool NotificationScheduler::isEnabled() const {
    std::lock_guard guard(lock_);
    return isEnabled_;
}

void NotificationScheduler::setIsEnabled(bool enabled) {
    {
        std::lock_guard guard(lock_);
        isEnabled_ = enabled;
    }
    UserDefaults::standard().set(enabledKey(), Value(enabled));
    startUpdatePass({});
}

void NotificationScheduler::startup() {
    bool enabled = boolForKey(enabledKey(), enabledByDefault());
    {
        std::lock_guard guard(lock_);
        isEnabled_ = enabled;
    }
    UserDefaults::standard().set(enabledKey(), Value(enabled));
    startUpdatePass({});
    std::vector<ObserverToken> tokens;
    for (const std::string& name : observedBroadcasts()) {
        tokens.emplace_back(NotificationCenter::shared().addObserver(
            name, [this](const std::string&, const Value&) { dataChanged(); }));
    }
    std::lock_guard guard(lock_);
    observers_ = std::move(tokens);
}

void NotificationScheduler::dataChanged() {
    startUpdatePass({topic()});
}

void NotificationScheduler::setUpdatePassStarter(UpdatePassStarter starter) {
    std::lock_guard guard(starterLock());
    starterSlot() = std::move(starter);
}

void NotificationScheduler::startUpdatePass(const std::vector<std::string>& forcedTopics) {
    UpdatePassStarter starter;
    {
        std::lock_guard guard(starterLock());
        starter = starterSlot();
    }
    if (starter) starter(forcedTopics);
}

} // namespace orvella
