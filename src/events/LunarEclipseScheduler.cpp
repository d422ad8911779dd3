#include "events/LunarEclipseScheduler.h"

#include <cmath>

#include "astro/AstroObject.h"
#include "astro/LunarEclipseCircumstances.h"
#include "astro/RootSearch.h"
#include "events/LunarEclipseAlert.h"
#include "foundation/Logger.h"
#include "foundation/Solve.h"
#include "foundation/Time.h"

namespace orvella {

namespace {
constexpr double kFiveSeconds = 5.7870370370370366e-05;
constexpr double kOneSecond = 1.0 / 86400.0;
constexpr double kSearchHalfWidth = 0.25; // days
constexpr double kSynodicMonthDays = 29.530589;
} // namespace

LunarEclipseScheduler& LunarEclipseScheduler::shared() {
    static LunarEclipseScheduler instance;
    return instance;
}

double LunarEclipseScheduler::greatestPhaseNear(double fullMoon) {
    // The Moon passes the shadow's axis within a few hours of opposition in longitude, and the umbral
    // magnitude has a single maximum there.
    auto negativeUmbral = [](double x) { return -lunarEclipseUmbralMagnitude(x).magnitude; };
    return bracketedMinimum(negativeUmbral, fullMoon - kSearchHalfWidth, fullMoon + kSearchHalfWidth,
                            kOneSecond)
        .x;
}

double LunarEclipseScheduler::fullMoonFrom(double t) {
    for (int step = 0; step < 29; ++step) {
        double f = fullMoonAngleAtTime(t);
        if (std::abs(f) < 1e-4) return t;
        double slope = (fullMoonAngleAtTime(t + 1e-6) - fullMoonAngleAtTime(t - 1e-6)) / 2e-6;
        double dt = -f / slope;
        if (!std::isfinite(dt)) return kNoDate;
        if (std::abs(dt) < kFiveSeconds) return t + dt;
        if (std::abs(dt) > 14) dt = std::copysign(14.0, dt);
        t += dt;
    }
    return kNoDate;
}

AlertList LunarEclipseScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList LunarEclipseScheduler::calculateNotificationsAt(double now) {
    AlertList eclipses;
    // The Moon comes from a feed and its record may have been left out: the eclipses are left out too.
    if (!homePlanet() || !theMoon()) {
        ORV_LOG_ERROR(std::string(kNoLunarEclipsesMessage));
        return eclipses;
    }
    const double end = now + calculationTimespan();
    double t = now;
    while (true) {
        double fullMoon = fullMoonFrom(t);
        if (fullMoon > end) break;
        if (fullMoon > now) {
            const double tMax = greatestPhaseNear(fullMoon);
            if (lunarEclipsePenumbralMagnitude(tMax).magnitude > 0) {
                if (std::optional<LunarEclipse> eclipse = lunarEclipseAtFullMoon(tMax)) {
                    auto alert = std::make_shared<LunarEclipseAlert>(*eclipse);
                    alert->topic = "moon.eclipse";
                    eclipses.push_back(std::move(alert));
                }
            }
        }
        t = fullMoon + kSynodicMonthDays;
    }
    return eclipses;
}

} // namespace orvella
