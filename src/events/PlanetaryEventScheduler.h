#pragma once
// Greatest elongations of Mercury and Venus and oppositions of Mars to Neptune in the next 364 days. An
// elongation is announced at the observer's twilight on its day (with a warning when the planet will be
// poorly placed), an opposition at 10:30 local time.

#include <optional>

#include "astro/Location.h"
#include "astro/PlanetaryEventCoefficients.h"
#include "events/NotificationScheduler.h"
#include "sky/CelestialObject.h"

namespace orvella {

class PlanetaryEventScheduler : public NotificationScheduler {
public:
    enum class EventType { westernElongation = 0, easternElongation = 1, opposition = 2 };

    struct EventDescription {
        std::string objectName;
        std::string eventName;
        std::string targetId;
        std::optional<PlanetaryEventCoefficients::Coefficients> coefficients;
        EventType type;
    };

    static PlanetaryEventScheduler& shared();

    std::string title() const override { return "Planetary Events"; }
    std::string thumbnail() const override { return "planets"; }
    std::string topic() const override { return "planetaryEvents"; }
    double recalculationInterval() const override { return 91.0; }
    double calculationTimespan() const override { return 364.0; }
    // The switch has always been stored under the module-qualified class name.
    std::string className() const override { return "OrvellaPlus.PlanetaryEventScheduler"; }

    // Grouped by description, in time order within each.
    AlertList calculateNotifications() override;
    AlertList calculateNotificationsAt(double now);

    // The nine events announced, in order.
    static std::vector<EventDescription> eventDescriptions(const PlanetaryEventCoefficients& table);

    // The alert of one event of the planet at t (Julian date, UT); the Sun may be missing, which leaves
    // an elongation without twilight.
    static AlertPtr makeAlert(EventType type, CelestialObject& planet, CelestialObject* sun,
                              const Location& observer, double t);

    // The instant nearest to jd (within 12 hours) at which the device's clock reads the hour.
    static double nearestLocalClockTime(double jd, double hour);
};

} // namespace orvella
