#include "events/LunarEclipseAlert.h"

#include <cstdio>

#include "astro/AstroObject.h"
#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "sky/CelestialObject.h"

namespace orvella {

std::string LunarEclipseAlert::name() const {
    switch (type) {
    case Class::total:
        return localizedString("Total Lunar Eclipse");
    case Class::partial:
        return localizedString("Partial Lunar Eclipse");
    case Class::penumbral:
        break;
    }
    return localizedString("Penumbral Lunar Eclipse");
}

std::string LunarEclipseAlert::body() const {
    const char* text = "The Earth will cast a penumbral shadow on the moon. The penumbral eclipse will occur "
                       "between {TP1} and {TP4}.";
    if (type == Class::total) {
        text = "The Earth will cast a shadow that completely covers the moon. The total eclipse will occur "
               "between {TU2} and {TU3}, with a maximum at {TMAX}.  The partial eclipse will occur between "
               "{TU1} and {TU4}.";
    } else if (type == Class::partial) {
        text = "The Earth will cast a shadow that partially covers the moon. The eclipse will occur between "
               "{TU1} and {TU2}, with a maximum of {UMAG} at {TMAX}.";
    }
    auto formatter = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    auto time = [&](double t) { return formatter->stringFromJulianDate(t); };
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.0f%%", uMag * 100);
    return fillPlaceholders(localizedString(text), {{"TMAX", time(tMax)},
                                                    {"TU1", time(tU1)},
                                                    // A partial eclipse has no second contact: its partial
                                                    // phase ends at the fourth.
                                                    {"TU2", time(type == Class::partial ? tU4 : tU2)},
                                                    {"TU3", time(tU3)},
                                                    {"TU4", time(tU4)},
                                                    {"TP1", time(tP1)},
                                                    {"TP4", time(tP4)},
                                                    {"UMAG", std::string(percent)}});
}

Date LunarEclipseAlert::startDate() const {
    return dateFromJulianDate(type == Class::penumbral ? tP1 : tU1);
}

std::optional<Date> LunarEclipseAlert::endDate() const {
    return dateFromJulianDate(type == Class::penumbral ? tP4 : tU4);
}

PicturePtr LunarEclipseAlert::icon() const {
    auto moon = CelestialObject::findByUniqueId(targetId());
    if (!moon) return nullptr;
    const Location& observer = *Location::current();
    return moon->renderImage(false, Vec2d(96, 96), observerPositionAtTime(observer, tMax),
                             observer.zenithAtTime(tMax), tMax);
}

std::optional<std::string> LunarEclipseAlert::targetId() const {
    auto moon = theMoon();
    return moon ? moon->uniqueId() : std::nullopt;
}

} // namespace orvella
