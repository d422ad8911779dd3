#include "events/SeasonScheduler.h"

#include <array>
#include <cmath>

#include "astro/Location.h"
#include "events/Alert.h"
#include "events/MeeusTables.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"

namespace orvella {

namespace {
constexpr double kDegree = 0.017453292519943295;
constexpr double kTropicalYear = 365.24217;

struct SeasonNaming {
    const char* name;
    const char* emoji;
    const char* icon;
    const char* body;
};

const std::array<SeasonNaming, 4> kNamings = {{
    {"Spring Equinox", "\U0001F331", "leaf",
     "The spring equinox will take place at {TIME}. Day and night will be almost exactly twelve hours long "
     "everywhere in the world."},
    {"Summer Solstice", "\U0001F31E", "weather-sunny",
     "The summer solstice will take place at {TIME}. This is the longest day of the year, and the shortest "
     "night in your hemisphere."},
    {"Autumn Equinox", "\U0001F342", "leaf-fall",
     "The autumn equinox will take place at {TIME}. Day and night will be almost exactly twelve hours long "
     "everywhere in the world."},
    {"Winter Solstice", "\u2744", "snowflake",
     "The winter solstice will take place at {TIME}. This is the shortest day of the year, and the longest "
     "night in your hemisphere."},
}};

// The Sun is star 0 of the catalogue.
const char* const kSunId = "s0";
} // namespace

SeasonScheduler& SeasonScheduler::shared() {
    static SeasonScheduler instance;
    return instance;
}

double SeasonScheduler::eventJDE(int year, int k) {
    const auto& coefficients = year < 1000 ? meeus::kSeasonMeanA[k] : meeus::kSeasonMeanB[k];
    double y = year < 1000 ? year / 1000.0 : (year - 2000) / 1000.0;
    double jde0 = 0;
    for (int i = 4; i >= 0; --i)
        jde0 = jde0 * y + coefficients[i];
    double t = (jde0 - 2451545.0) / 36525.0;
    double w = (35999.373 * t - 2.47) * kDegree;
    double dLambda = 1 + 0.0334 * std::cos(w) + 0.0007 * std::cos(2 * w);
    double s = 0;
    for (const auto& term : meeus::kSeasonTerms)
        s += term.a * std::cos((term.b + term.c * t) * kDegree);
    return jde0 + 0.00001 * s / dLambda;
}

AlertList SeasonScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList SeasonScheduler::calculateNotificationsAt(double now) {
    double end = now + calculationTimespan();
    int firstYear = static_cast<int>(std::floor((now - 1721057.5) / kTropicalYear));
    int endYear = static_cast<int>(std::ceil((end - 1721057.5) / kTropicalYear));
    std::array<std::string, 4> bodies;
    for (int i = 0; i < 4; ++i)
        bodies[i] = localizedString(kNamings[i].body);
    double latitude = Location::current()->latitude;
    auto formatter =
        DateFormatter::withStyles(DateFormatter::Style::shortStyle, DateFormatter::Style::shortStyle);
    AlertList alerts;
    for (int year = firstYear; year < endYear; ++year) {
        for (int k = 0; k < 4; ++k) {
            double t = ttToUT(eventJDE(year, k));
            if (!(now < t && t < end)) continue;
            int naming = latitude < 0 ? (k ^ 2) : k;
            const SeasonNaming& n = kNamings[naming];
            std::string body =
                fillPlaceholders(bodies[naming], {{"TIME", formatter->stringFromJulianDate(t)}});
            std::string name = localizedString(n.name);
            alerts.push_back(std::make_shared<Alert>(name, n.emoji, name, body, "seasons",
                                                     dateFromJulianDate(t), std::nullopt, kSunId, n.icon));
        }
    }
    return alerts;
}

} // namespace orvella
