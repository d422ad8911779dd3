#include "events/MeteorShowerScheduler.h"

#include "events/Alert.h"
#include "foundation/Time.h"
#include "sky/MeteorShower.h"

namespace orvella {

MeteorShowerScheduler& MeteorShowerScheduler::shared() {
    static MeteorShowerScheduler instance;
    return instance;
}

AlertList MeteorShowerScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList MeteorShowerScheduler::calculateNotificationsAt(double now) {
    AlertList alerts;
    for (const auto& shower : MeteorShower::meteorShowers()) {
        if (!(shower->frequency > 14)) continue;
        for (const AlertRecord& record : shower->appearancesFrom(now, now + calculationTimespan())) {
            alerts.push_back(std::make_shared<Alert>(record));
        }
    }
    return alerts;
}

} // namespace orvella
