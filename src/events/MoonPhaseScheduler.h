#pragma once
// The four principal phases of the Moon over the next twelve weeks, one notification each.

#include <memory>
#include <vector>

#include "events/NotificationScheduler.h"
#include "events/Phase.h"
#include "sky/LunarPhase.h"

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

    // Every principal phase from start on (the first one at or after start, Julian dates, UT) up to and
    // including the first one at or after end.
    static std::vector<std::shared_ptr<Phase>> phases(const std::string& topic, double start, double end);

    // The type and instant (Julian date, UT) of the phase with lunation number k. Every list of phases,
    // the notifications' and the lunar calendar's, takes its instants from here.
    static PrincipalPhase principalPhase(double k);
    // The lunation number of the first principal phase at or after t (Julian date, UT).
    static double lunationAtOrAfter(double t);
    // The lunation number of the principal phase nearest in time to t (Julian date, UT); of two equally
    // near, the later.
    static double lunationNearest(double t);

    // The instant (Julian ephemeris day, TT) of the phase with lunation number k (a multiple of 1/4 from
    // the new moon of 2000 January 6: .0 new moon, .25 first quarter, .5 full moon, .75 last quarter).
    static double phaseJDE(double k);
};

} // namespace orvella
