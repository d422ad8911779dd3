#pragma once
// The lunar eclipses of the next two years, wherever the Moon stands for the observer.

#include "events/NotificationScheduler.h"

namespace orvella {

class LunarEclipseScheduler : public NotificationScheduler {
public:
    static LunarEclipseScheduler& shared();

    // Logged as an error when the Earth or the Moon is not loaded; no eclipses are given then.
    static constexpr const char* kNoLunarEclipsesMessage =
        "Lunar eclipses are left out: the Earth and the Moon are not both loaded";

    std::string title() const override { return "Lunar Eclipses"; }
    std::string thumbnail() const override { return "lunarEclipse"; }
    std::string topic() const override { return "moon.eclipse"; }
    double recalculationInterval() const override { return 365.24219; }
    double calculationTimespan() const override { return 730.48438; }
    std::string className() const override { return "LunarEclipseScheduler"; }

    // In time order; all of them LunarEclipseAlert. None without the Earth and the Moon.
    AlertList calculateNotifications() override;
    AlertList calculateNotificationsAt(double now);

    // The full moon found by Newton steps from t (Julian dates), or kNoDate when 29 steps do not settle.
    static double fullMoonFrom(double t);
    // The time of the greatest umbral magnitude within six hours of that full moon, to a second.
    static double greatestPhaseNear(double fullMoon);
};

} // namespace orvella
