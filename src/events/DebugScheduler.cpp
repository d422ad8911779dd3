#include "events/DebugScheduler.h"

#include "events/Alert.h"
#include "foundation/Time.h"

namespace orvella {

DebugScheduler& DebugScheduler::shared() {
    static DebugScheduler instance;
    return instance;
}

AlertList DebugScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList DebugScheduler::calculateNotificationsAt(double now) {
    const double end = now + calculationTimespan();
    const double step = 0.0006944444444444444;
    auto formatter = DateFormatter::withStyles(DateFormatter::Style::shortStyle, DateFormatter::Style::full);
    AlertList alerts;
    for (int k = 0; now + k * step < end; ++k) {
        double t = now + k * step;
        alerts.push_back(std::make_shared<Alert>(
            "Test Alert", "\U0001F41E", "Test Alert", formatter->stringFromJulianDate(t), "test",
            dateFromJulianDate(t), std::nullopt, std::nullopt, std::nullopt));
    }
    return alerts;
}

} // namespace orvella
