#pragma once
// A burst of test notifications, one a minute for the coming hour, to watch the whole notification path
// on a device. In the registry only while the remote debug switch is on; off by default even then.

#include "events/NotificationScheduler.h"

namespace orvella {

class DebugScheduler : public NotificationScheduler {
public:
    static DebugScheduler& shared();

    std::string title() const override { return "Debugging"; }
    std::string thumbnail() const override { return "AppIcon"; }
    std::string topic() const override { return "test"; }
    double recalculationInterval() const override { return 1.0 / 24; }
    double calculationTimespan() const override { return 1.0 / 24; }
    bool enabledByDefault() const override { return false; }
    // The switch has always been stored under the module-qualified class name.
    std::string className() const override { return "OrvellaPlus.DebugScheduler"; }

    AlertList calculateNotifications() override;
    AlertList calculateNotificationsAt(double now);
};

} // namespace orvella
