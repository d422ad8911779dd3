#include "events/SolarEclipse.h"

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "foundation/Localization.h"
#include "sky/MovingObject.h"

namespace orvella {

std::string SolarEclipse::typeString() const {
    switch (type) {
    case Class::annular:
        return localizedString("Annular Solar Eclipse");
    case Class::total:
        return localizedString("Total Solar Eclipse");
    case Class::partial:
        break;
    }
    return localizedString("Partial Solar Eclipse");
}

std::string SolarEclipse::body() const {
    const char* text =
        "A partial eclipse occurs when the moon blocks a portion of the sun. The partial eclipse "
        "will happen between {T1} and {T2}. The maximum eclipse will occur at {TMAX}.";
    if (type == Class::annular) {
        text = "An annular eclipse occurs when the moon blocks a portion of the sun. As a result, the sun "
               "appears as a ring at maximum eclipse. The annular eclipse phase will happen between {T2} and "
               "{T3}. The partial eclipse will happen between {T1} and {T4}.";
    } else if (type == Class::total) {
        text =
            "A total eclipse occurs when the moon blocks the entire sun. The total eclipse phase will happen "
            "between {T2} and {T3}, with maximum eclipse at {TMAX}. The partial eclipse will happen between "
            "{T1} and {T4}.";
    }
    auto formatter = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    auto time = [&](double t) { return formatter->stringFromJulianDate(t); };
    return fillPlaceholders(
        localizedString(text),
        {{"T1", time(t1)}, {"T2", time(t2)}, {"T3", time(t3)}, {"T4", time(t4)}, {"TMAX", time(tMax)}});
}

PicturePtr SolarEclipse::icon() const {
    auto sun = CelestialObject::findByUniqueId(targetId());
    if (!sun) return nullptr;
    const Location& observer = *Location::current();
    return sun->renderImage(false, Vec2d(96, 96), observerPositionAtTime(observer, tMax),
                            observer.zenithAtTime(tMax), tMax);
}

std::string SolarEclipse::description() const {
    return "<SolarEclipse type=" + typeString() + " tMax=" + dateDescription(dateFromJulianDate(tMax)) + ">";
}

} // namespace orvella
