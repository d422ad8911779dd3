#pragma once
// The peaks of the strong annual meteor showers (zenithal hourly rate above 14) in the next eighteen
// months. Each shower computes its own peak times and texts.

#include "events/NotificationScheduler.h"

namespace orvella {

class MeteorShowerScheduler : public NotificationScheduler {
public:
    static MeteorShowerScheduler& shared();

    std::string title() const override { return "Meteor Showers"; }
    std::string thumbnail() const override { return "meteorShowerStrongThumb"; }
    std::string topic() const override { return "meteorShowers"; }
    double recalculationInterval() const override { return 182.621095; }
    double calculationTimespan() const override { return 547.863285; }
    std::string className() const override { return "MeteorShowerScheduler"; }

    // Grouped by shower in list order, in time order within a shower.
    AlertList calculateNotifications() override;
    AlertList calculateNotificationsAt(double now);
};

} // namespace orvella
