#include "events/PlanetaryEventScheduler.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

#include "astro/Astronomy.h"
#include "astro/ObserverPosition.h"
#include "events/Alert.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "sky/MovingObject.h"

namespace orvella {

namespace {
constexpr double kTwilightAltitude = -0.15707963267948966; // -9 degrees

const char* const kWesternText =
    "Greatest western elongation can be the best time to view the inner planets.  "
    "They appear farthest from the glare of the sun just before sunrise.";
const char* const kEasternText =
    "Greatest eastern elongation can be the best time to view the inner planets.  "
    "They appear farthest from the glare of the sun just after sunset.";
const char* const kOppositionText =
    "Opposition is the best time to view the outer planets.  They are closer to "
    "Earth, brighter, and visible all night.";
const char* const kPoorlyPlaced = "Unfortunately, your location makes viewing very difficult.";

std::string emojiOf(CelestialObject& planet) {
    if (auto* moving = dynamic_cast<MovingObject*>(&planet)) {
        if (auto symbol = moving->symbol(); symbol && !symbol->empty()) return *symbol;
    }
    return "\U0001F31F";
}
} // namespace

PlanetaryEventScheduler& PlanetaryEventScheduler::shared() {
    static PlanetaryEventScheduler instance;
    return instance;
}

std::vector<PlanetaryEventScheduler::EventDescription>
PlanetaryEventScheduler::eventDescriptions(const PlanetaryEventCoefficients& c) {
    const char* east = "Greatest Eastern Elongation";
    const char* west = "Greatest Western Elongation";
    return {
        {"Mercury", east, "p1", c.mercury.greatestEasternElongation, EventType::easternElongation},
        {"Mercury", west, "p1", c.mercury.greatestWesternElongation, EventType::westernElongation},
        {"Venus", east, "p2", c.venus.greatestEasternElongation, EventType::easternElongation},
        {"Venus", west, "p2", c.venus.greatestWesternElongation, EventType::westernElongation},
        {"Mars", "Opposition", "p4", c.mars.opposition, EventType::opposition},
        {"Jupiter", "Opposition", "p5", c.jupiter.opposition, EventType::opposition},
        {"Saturn", "Opposition", "p6", c.saturn.opposition, EventType::opposition},
        {"Uranus", "Opposition", "p7", c.uranus.opposition, EventType::opposition},
        {"Neptune", "Opposition", "p8", c.neptune.opposition, EventType::opposition},
    };
}

double PlanetaryEventScheduler::nearestLocalClockTime(double jd, double hour) {
    Date date = dateFromJulianDate(jd);
    std::time_t t =
        static_cast<std::time_t>(std::floor(date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate));
    std::tm local{};
    localtime_r(&t, &local);
    double fraction = date.secondsSinceReferenceDate - std::floor(date.secondsSinceReferenceDate);
    double c = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    double x = (hour * 3600 - c + 43200) / 86400;
    double offset = (x - std::floor(x)) * 86400 - 43200;
    return jd + offset / 86400;
}

AlertPtr PlanetaryEventScheduler::makeAlert(EventType type, CelestialObject& planet, CelestialObject* sun,
                                            const Location& observer, double t) {
    std::string name;
    std::string body;
    double start = 0;
    // An opposition and a poorly placed elongation are announced at a fixed hour of the clock, not at a
    // moment of their own.
    bool dateOnly = true;
    if (type == EventType::opposition) {
        name = planet.name() + " " + localizedString("Opposition");
        body = localizedString(kOppositionText);
        start = nearestLocalClockTime(t, 10.5);
    } else {
        bool eastern = type == EventType::easternElongation;
        name = planet.name() + " " +
               localizedString(eastern ? "Greatest Eastern Elongation" : "Greatest Western Elongation");
        body = localizedString(eastern ? kEasternText : kWesternText);
        double dayStart = julianDate(startOfDay(dateFromJulianDate(t)));
        double dayEnd = julianDate(startOfNextDay(dateFromJulianDate(t)));
        double twilight = kNoDate;
        if (sun) {
            twilight = eastern ? sun->setTimeAtLocation(observer, kTwilightAltitude, dayStart, dayEnd)
                               : sun->riseTimeAtLocation(observer, kTwilightAltitude, dayStart, dayEnd);
        }
        bool poorlyPlaced = twilight == kNoDate || !std::isfinite(twilight);
        if (!poorlyPlaced) {
            Vec3d toPlanet = planet.positionAtTime(twilight) - observerPositionAtTime(observer, twilight);
            poorlyPlaced = observer.horizontalCoordinates(toPlanet, twilight)[1] < 0 ||
                           Astronomy::visibilityWithCelestialObject(planet, observer, twilight) < 0;
        }
        if (poorlyPlaced) {
            body += "\n" + localizedString(kPoorlyPlaced);
            start = nearestLocalClockTime(t, 18);
        } else {
            start = twilight;
            dateOnly = false;
        }
    }
    auto alert =
        std::make_shared<Alert>(name, emojiOf(planet), name, body, "planetaryEvents",
                                dateFromJulianDate(start), std::nullopt, planet.uniqueId(), std::nullopt);
    alert->_dateOnly = dateOnly;
    return alert;
}

AlertList PlanetaryEventScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList PlanetaryEventScheduler::calculateNotificationsAt(double now) {
    const Location& observer = *Location::current();
    if (!observer.isValid()) {
        ORV_LOG_INFO("Location invalid");
        return {};
    }
    std::shared_ptr<CelestialObject> sun = CelestialObject::findByUniqueId("s0");
    AlertList alerts;
    for (const EventDescription& d : eventDescriptions(planetaryEventCoefficients())) {
        std::shared_ptr<CelestialObject> planet = CelestialObject::findByUniqueId(d.targetId);
        if (!planet || !d.coefficients) continue;
        std::vector<double> times;
        try {
            times = d.coefficients->eventTimes(now, calculationTimespan());
        } catch (const std::invalid_argument& e) {
            // A date that is no date refuses every row alike: say so once.
            ORV_LOG_ERROR(std::string(e.what()) + " (" + d.targetId + ")");
            if (!std::isfinite(now)) return {};
            continue;
        }
        for (double t : times)
            alerts.push_back(makeAlert(d.type, *planet, sun.get(), observer, t));
    }
    return alerts;
}

} // namespace orvella
