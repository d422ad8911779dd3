#include "events/SatelliteAppearanceAlert.h"

#include <cstdio>
#include <numbers>

#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "sky/CelestialObject.h"

namespace orvella {

namespace {
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
const char* const kBody =
    "{SATELLITE_NAME} will pass over your location between {START_TIME} and {END_TIME}.  "
    "It will reach a maximum elevation of {MAX_ELEVATION} above the horizon, and a maximum "
    "brightness of {MAX_BRIGHTNESS}.";

std::optional<std::string> timeText(double jd) {
    if (!std::isfinite(jd) || jd == kNoDate) return std::nullopt;
    return SatelliteAppearanceAlert::appearanceTimeFormatter().stringFromJulianDate(jd);
}
} // namespace

std::optional<std::string> SatelliteAppearanceAlert::satelliteName() const {
    auto object = CelestialObject::findByUniqueId(objectId);
    if (!object) return std::nullopt;
    return object->name();
}

std::string SatelliteAppearanceAlert::name() const {
    return satelliteName().value_or("") + " " + localizedString("appearance");
}

std::string SatelliteAppearanceAlert::title() const {
    return satelliteName().value_or("");
}

std::string SatelliteAppearanceAlert::body() const {
    auto satellite = satelliteName();
    if (!satellite) return {};
    char elevation[32];
    std::snprintf(elevation, sizeof elevation, "%.0f\u00B0", max_elevation * kDegreesPerRadian);
    return fillPlaceholders(localizedString(kBody),
                            {{"SATELLITE_NAME", satellite},
                             {"START_TIME", timeText(t_appear)},
                             {"END_TIME", timeText(t_disappear)},
                             {"MAX_ELEVATION", std::string(elevation)},
                             {"MAX_BRIGHTNESS", fixedDecimalString(1, max_brightness) + "m"}});
}

std::string SatelliteAppearanceAlert::description() const {
    auto satellite = satelliteName();
    if (!satellite) return {};
    auto start = DateFormatter::withPattern("yyyy-MM-dd hh:mm:ss", "", "");
    auto end = DateFormatter::withPattern("hh:mm:ss", "", "");
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, " max_elev = %g deg max_mag = %gm prom = %gm",
                  max_elevation * kDegreesPerRadian, max_brightness, prominence);
    return *satellite + " " + start->stringFromJulianDate(t_appear) + "-" +
           end->stringFromJulianDate(t_disappear) + numbers;
}

const DateFormatter& SatelliteAppearanceAlert::appearanceTimeFormatter() {
    static const auto formatter =
        DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    return *formatter;
}

} // namespace orvella
