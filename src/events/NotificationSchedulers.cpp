#include "events/NotificationSchedulers.h"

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
struct Registry {
    std::mutex lock;
    std::vector<NotificationScheduler*> members{
        &ReminderScheduler::shared(),      &MoonPhaseScheduler::shared(),    &MeteorShowerScheduler::shared(),
        &SeasonScheduler::shared(),        &LunarEclipseScheduler::shared(), &SolarEclipseScheduler::shared(),
        &PlanetaryEventScheduler::shared()};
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

} // namespace orvella
