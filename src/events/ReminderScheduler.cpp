#include "events/ReminderScheduler.h"

#include <algorithm>
#include <cmath>

#include "astro/ObserverPosition.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "foundation/Formatting.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/Translate.h"
#include "sky/MovingObject.h"

namespace orvella {

namespace {
constexpr double kDegree = 0.017453292519943295;
const double kOffsets[] = {28, 56, 112, 365.24219, 730.48438, 1460.96876};

Vec3d directionFrom(CelestialObject& object, const Vec3d& observer, double t) {
    return object.positionAtTime(t) - observer;
}
} // namespace

ReminderScheduler& ReminderScheduler::shared() {
    static ReminderScheduler instance;
    return instance;
}

std::string ReminderScheduler::joinedNameList(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    if (names.size() == 1) return names[0];
    std::string text = names[0];
    for (size_t i = 1; i + 1 < names.size(); ++i)
        text += ", " + names[i];
    return text + " and " + names.back();
}

std::string ReminderScheduler::arrangementSentence(const std::vector<std::string>& names, double azimuth,
                                                   double altitude) {
    std::string height = altitude < 30 * kDegree ? "low " : (altitude >= 60 * kDegree ? "high " : "");
    return joinedNameList(names) + (names.size() >= 2 ? " are together " : " is bright ") + height +
           "in the " + compassPointName(azimuth, false).value_or("");
}

std::optional<double> ReminderScheduler::darkTimeFrom(double t, CelestialObject& sun,
                                                      const Location& observer) {
    for (int i = 1; i <= 11; ++i) {
        Vec3d toSun = directionFrom(sun, observerPositionAtTime(observer, t), t);
        if (observer.horizontalCoordinates(toSun, t)[1] < -6 * kDegree) return t;
        t += i / 24.0;
    }
    ORV_LOG_INFO("It's daytime");
    return std::nullopt;
}

std::vector<ReminderScheduler::Arrangement>
ReminderScheduler::arrangements(const std::vector<std::shared_ptr<CelestialObject>>& candidates,
                                const CelestialObject* moon, const Location& observer, double t) {
    struct Seen {
        std::shared_ptr<CelestialObject> object;
        Vec3d direction;
        Vec2d horizontal;
        double magnitude;
    };
    Vec3d o = observerPositionAtTime(observer, t);
    std::vector<Seen> qualifying;
    for (const auto& candidate : candidates) {
        if (!candidate) continue;
        Vec3d d = directionFrom(*candidate, o, t);
        Vec2d h = observer.horizontalCoordinates(d, t);
        double m = candidate->apparentMagnitudeAtTime(o, t);
        if (h[1] > 5 * kDegree && m < 2) qualifying.push_back({candidate, d, h, m});
    }
    std::vector<Arrangement> result;
    for (size_t i = 0; i < qualifying.size(); ++i) {
        const Seen& seed = qualifying[i];
        Arrangement a{{seed.object}, seed.magnitude, seed.horizontal};
        for (size_t j = 0; j < qualifying.size(); ++j) {
            if (j == i) continue;
            const Seen& other = qualifying[j];
            double c =
                seed.direction.dot(other.direction) / (seed.direction.length() * other.direction.length());
            if (std::acos(std::clamp(c, -1.0, 1.0)) < 10 * kDegree) {
                a.objects.push_back(other.object);
                a.m = -2.5 * std::log10(std::pow(10.0, -a.m / 2.5) + std::pow(10.0, -other.magnitude / 2.5));
            }
        }
        if (a.objects.size() == 1 && a.objects[0].get() == moon) continue;
        result.push_back(std::move(a));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Arrangement& a, const Arrangement& b) { return a.m < b.m; });
    return result;
}

std::vector<std::shared_ptr<CelestialObject>> ReminderScheduler::candidates() {
    std::vector<std::shared_ptr<CelestialObject>> list;
    for (const auto& planet : MovingObject::planets())
        list.push_back(planet);
    if (auto moon = MovingObject::moon()) list.push_back(moon);
    for (int i = 1; i <= 14; ++i) {
        if (auto star = CelestialObject::findByUniqueId("s" + std::to_string(i))) list.push_back(star);
    }
    if (auto database = deepSkyObjectDatabase()) {
        for (const auto& record : database->getAllObjects(std::string("M"))) {
            if (auto object = std::dynamic_pointer_cast<CelestialObject>(record)) list.push_back(object);
        }
    }
    return list;
}

std::shared_ptr<Alert> ReminderScheduler::createReminderAlertAt(double t) {
    const auto current = Location::current();
    if (!current || !current->isValid()) {
        ORV_LOG_INFO("Invalid location.");
        return nullptr;
    }
    const Location& observer = *current;
    auto sun = CelestialObject::findByUniqueId("s0");
    if (!sun) return nullptr;
    std::optional<double> dark = darkTimeFrom(t, *sun, observer);
    if (!dark) return nullptr;
    MovingObjectPtr moon = MovingObject::moon();
    std::vector<Arrangement> found = arrangements(candidates(), moon.get(), observer, *dark);
    if (found.empty()) return nullptr;
    const Arrangement& best = found.front();
    std::vector<std::string> names;
    for (const auto& object : best.objects)
        names.push_back(object->name());
    std::string sentence =
        arrangementSentence(names, best.horizontalCoordinates[0], best.horizontalCoordinates[1]);
    return std::make_shared<Alert>(sentence, "\U0001F30C", "Tonight", sentence, "reminder",
                                   dateFromJulianDate(*dark), std::nullopt, best.objects.front()->uniqueId(),
                                   std::nullopt);
}

AlertList ReminderScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList ReminderScheduler::calculateNotificationsAt(double now) {
    if (Translate::translateLanguage().substr(0, 2) != "en") return {};
    AlertList alerts;
    for (double offset : kOffsets) {
        auto alert = createReminderAlertAt(now + offset);
        if (!alert) {
            ORV_LOG_INFO("Got nil");
            return alerts;
        }
        alerts.push_back(alert);
    }
    return alerts;
}

} // namespace orvella
