#include "events/NotificationSchedulers.h"

#include <algorithm>
#include <mutex>

#include "events/ISSNotificationScheduler.h"
#include "events/LunarEclipseScheduler.h"
#include "events/MeteorShowerScheduler.h"
#include "events/MoonPhaseScheduler.h"
#include "events/PlanetaryEventScheduler.h"
#include "events/ReminderScheduler.h"
#include "events/SeasonScheduler.h"
#include "events/SolarEclipseScheduler.h"

namespace orvella {

namespace {
std::vector<NotificationScheduler*> builtInMembers() {
    return {&ReminderScheduler::shared(),      &MoonPhaseScheduler::shared(),
            &MeteorShowerScheduler::shared(),  &SeasonScheduler::shared(),
            &LunarEclipseScheduler::shared(),  &SolarEclipseScheduler::shared(),
            &PlanetaryEventScheduler::shared()};
}

struct Registry {
    std::mutex lock;
    std::vector<NotificationScheduler*> members = builtInMembers();
    bool completed = false;
};

Registry& registry() {
    static Registry instance;
    return instance;
}
} // namespace

std::vector<NotificationScheduler*> notificationSchedulers() {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.members;
}

void startNotificationSchedulers(NotificationScheduler* debugScheduler) {
    Registry& r = registry();
    {
        std::lock_guard guard(r.lock);
        if (!r.completed) {
            if (debugScheduler) r.members.push_back(debugScheduler);
            r.members.insert(r.members.begin(), &ISSNotificationScheduler::shared());
            r.completed = true;
        }
    }
    for (NotificationScheduler* scheduler : notificationSchedulers())
        scheduler->startup();
}

void addNotificationScheduler(NotificationScheduler* scheduler) {
    if (!scheduler) return;
    Registry& r = registry();
    bool started = false;
    {
        std::lock_guard guard(r.lock);
        if (std::find(r.members.begin(), r.members.end(), scheduler) != r.members.end()) return;
        r.members.push_back(scheduler);
        started = r.completed;
    }
    if (started) scheduler->startup();
}

void resetNotificationSchedulers() {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.members = builtInMembers();
    r.completed = false;
}

} // namespace orvella
