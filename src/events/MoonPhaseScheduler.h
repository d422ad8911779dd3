#pragma once
// The four principal phases of the Moon over the next twelve weeks, one notification each.

#include <memory>
#include <vector>

#include "events/NotificationScheduler.h"
#include "events/Phase.h"

namespace orvella {

class MoonPhaseScheduler : public NotificationScheduler {
public:
    static MoonPhaseScheduler& shared();

    std::string title() const override { return "Moon Phases"; }
    std::string thumbnail() const override { return "moons"; }
    std::string topic() const override { return "moon.phase"; }
    double recalculationInterval() const override { return 28.0; }
    double calculationTimespan() const override { return 84.0; }
    std::string className() const override { return "MoonPhaseScheduler"; }

    // The phases from a week ago to 84 days ahead; those already past are returned too.
    AlertList calculateNotifications() override;
    AlertList calculateNotificationsAt(double now);

    // The principal phases from the first quarter-lunation at or after start (Julian dates, UT) up to and
    // including the first one at or after end.
    static std::vector<std::shared_ptr<Phase>> phases(const std::string& topic, double start, double end);

    // The instant (Julian ephemeris day, TT) of the phase with lunation number k (a multiple of 1/4 from
    // the new moon of 2000 January 6: .0 new moon, .25 first quarter, .5 full moon, .75 last quarter).
    static double phaseJDE(double k);
};

} // namespace orvella
