#pragma once
// Solar eclipses visible from the observer's place in the next ten years: every new moon at which the
// discs of the Sun and the Moon come close is examined for the observer, and eclipses whose greatest
// phase happens with the Sun below the horizon are left out.

#include <optional>

#include "astro/Location.h"
#include "events/NotificationScheduler.h"
#include "events/SolarEclipse.h"

namespace orvella {

class SolarEclipseScheduler : public NotificationScheduler {
public:
    static SolarEclipseScheduler& shared();

    std::string title() const override { return "Solar Eclipses"; }
    std::string thumbnail() const override { return "totalSolarEclipse"; }
    std::string topic() const override { return "sun.eclipse"; }
    double recalculationInterval() const override { return 1826.21095; }
    double calculationTimespan() const override { return 3652.4219; }
    std::string className() const override { return "SolarEclipseScheduler"; }
    std::vector<std::string> observedBroadcasts() const override { return {"locationChanged"}; }

    // In time order; all of them SolarEclipse.
    AlertList calculateNotifications() override;
    AlertList calculateNotificationsAt(double now);

    // ---- geometry (the engine's registered Sun, Earth and Moon) ----
    // The signed angle about the ecliptic pole between the Sun's direction and the Moon's, seen from the
    // Earth; zero at new moon.
    static double newMoonAngleAtTime(double t);
    // The new moon reached by Newton steps from t, or nothing when 29 steps do not settle.
    static std::optional<double> newMoonFrom(double t);

    struct Discs {
        double separation = 0; // between the centres, radians
        double sunRadius = 0;
        double moonRadius = 0;
    };
    // The discs as the observer sees them at t, the Moon where it was one light time earlier.
    static Discs sunMoonDiscs(const Location& observer, double t);
    // The eclipse at the observer near a new moon, or nothing.
    static std::optional<SolarEclipse> localCircumstances(const Location& observer, double newMoon);
};

} // namespace orvella
