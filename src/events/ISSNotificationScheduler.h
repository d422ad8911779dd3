#pragma once
// Visible passes of the space station over the observer in the next seven days whose highest visible
// point reaches 60 degrees. Recalculated at once when the satellite feed is refreshed or the observer
// moves.

#include "events/NotificationScheduler.h"

namespace orvella {

class ISSNotificationScheduler : public NotificationScheduler {
public:
    static ISSNotificationScheduler& shared();

    std::string title() const override { return "ISS"; }
    std::string thumbnail() const override { return "iss"; }
    std::string topic() const override { return "iss.sightings"; }
    double recalculationInterval() const override { return 3.5; }
    double calculationTimespan() const override { return 7.0; }
    // The switch has always been stored under the module-qualified class name.
    std::string className() const override { return "OrvellaPlus.ISSNotificationScheduler"; }
    std::vector<std::string> observedBroadcasts() const override {
        return {"satelliteDataDidChange", "locationChanged"};
    }

    // In time order; all of them SatelliteAppearanceAlert.
    AlertList calculateNotifications() override;
    AlertList calculateNotificationsAt(double now);
};

} // namespace orvella
