#pragma once
// Equinoxes and solstices of the next year and a half, each named after the season that begins in the
// observer's hemisphere. Recalculated every half year and at once when the observer moves.

#include "events/NotificationScheduler.h"

namespace orvella {

class SeasonScheduler : public NotificationScheduler {
public:
    static SeasonScheduler& shared();

    std::string title() const override { return "Seasons"; }
    std::string thumbnail() const override { return "leaf"; }
    std::string topic() const override { return "seasons"; }
    double recalculationInterval() const override { return 182.621095; }
    double calculationTimespan() const override { return 547.863285; }
    std::string className() const override { return "SeasonScheduler"; }
    std::vector<std::string> observedBroadcasts() const override { return {"locationChanged"}; }

    AlertList calculateNotifications() override;
    // The events strictly between now and now + 547.863285 days (Julian dates, UT), in time order.
    AlertList calculateNotificationsAt(double now);

    // The instant (Julian ephemeris day, TT) of event k of a year: 0 March equinox, 1 June solstice,
    // 2 September equinox, 3 December solstice.
    static double eventJDE(int year, int k);
};

} // namespace orvella
