#include "events/ISSNotificationScheduler.h"

#include <numbers>

#include "astro/Location.h"
#include "astro/SatellitePasses.h"
#include "events/SatelliteAppearanceAlert.h"
#include "foundation/Logger.h"
#include "sky/MovingObject.h"

namespace orvella {

ISSNotificationScheduler& ISSNotificationScheduler::shared() {
    static ISSNotificationScheduler instance;
    return instance;
}

AlertList ISSNotificationScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList ISSNotificationScheduler::calculateNotificationsAt(double now) {
    MovingObjectPtr iss = MovingObject::satelliteForCOSPAR("1998-067A");
    if (!iss || !iss->orbit) {
        ORV_LOG_INFO("ISS not found");
        return {};
    }
    auto location = Location::current();
    if (!readyToPredict(*iss->orbit, *location, now)) {
        ORV_LOG_ERROR("ISS orbit is out of date");
        return {};
    }
    AlertList alerts;
    for (const SatelliteAppearance& pass : appearancesFrom(now, now + calculationTimespan(), *location,
                                                           std::numbers::pi / 3, *iss, *iss->orbit, now)) {
        auto alert = std::make_shared<SatelliteAppearanceAlert>(pass);
        alert->topic = "iss.sightings";
        alerts.push_back(std::move(alert));
    }
    return alerts;
}

} // namespace orvella
