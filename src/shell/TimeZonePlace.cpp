#include "shell/TimeZonePlace.h"

#include <algorithm>
#include <cmath>

#include "astro/Location.h"
#include "astro/ZoneNote.h"
#include "catalog/City.h"
#include "catalog/Connection.h"
#include "foundation/Logger.h"
#include "foundation/SystemTimeZone.h"
#include "platform/Translate.h"
#include "platform/ZoneTable.h"
#include "sky/SearchText.h"

namespace orvella {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// About a kilometre on the Earth, as a central angle.
constexpr double kSamePlaceAngle = 1.0 / 6371;

double centralAngle(double lat1, double lon1, double lat2, double lon2) {
    const double h = std::pow(std::sin((lat2 - lat1) / 2), 2) +
                     std::cos(lat1) * std::cos(lat2) * std::pow(std::sin((lon2 - lon1) / 2), 2);
    return 2 * std::asin(std::sqrt(std::min(1.0, h)));
}

// The most populous city of that name (folded for searching), in one of the countries when any are
// given, within about 100 km of a point when one is given.
std::optional<City> cityNamed(Connection& db, const std::string& name,
                              const std::vector<std::string>& countries,
                              const std::optional<NamedPlace>& near) {
    const std::string folded = foldForSearch(name);
    if (folded.empty()) return std::nullopt;
    for (const City& city : City::search(db, folded, Translate::translateLanguage())) {
        if (foldForSearch(city.name) != folded) continue;
        if (!countries.empty() &&
            std::find(countries.begin(), countries.end(), city.country_code) == countries.end())
            continue;
        if (near &&
            centralAngle(near->latitude * kRadiansPerDegree, near->longitude * kRadiansPerDegree,
                         city.latitude * kRadiansPerDegree, city.longitude * kRadiansPerDegree) > 0.016)
            continue;
        return city;
    }
    return std::nullopt;
}

} // namespace

std::optional<NamedPlace> placeOfTimeZone(const std::string& zone, const ZoneTable& zones,
                                          Connection* cities) {
    if (auto place = zones.place(zone)) {
        NamedPlace named{place->cityName(), place->latitude, place->longitude};
        if (cities)
            if (auto city = cityNamed(*cities, place->cityName(), place->countries, named))
                named.name = city->name;
        return named;
    }
    // Without the system's table: a zone named after a city ("Area/City"), found in the city database.
    const auto slash = zone.rfind('/');
    if (!cities || slash == std::string::npos || zone.rfind("Etc/", 0) == 0) return std::nullopt;
    std::string name = zone.substr(slash + 1);
    for (char& c : name)
        if (c == '_') c = ' ';
    if (auto city = cityNamed(*cities, name, {}, std::nullopt))
        return NamedPlace{city->name, city->latitude, city->longitude};
    return std::nullopt;
}

void startFromTimeZonePlace(bool placeStored) {
    const std::string zone = systemTimeZoneName();
    auto cities = City::openDatabase();
    const auto place = placeOfTimeZone(zone, systemZoneTable(), cities.get());
    auto location = Location::current();
    if (!place) {
        if (!placeStored)
            ORV_LOG_INFO("No place stored, and the time zone " + (zone.empty() ? "(none)" : zone) +
                         " has no place: starting at latitude 0, longitude 0");
        return;
    }
    const double latitude = place->latitude * kRadiansPerDegree,
                 longitude = place->longitude * kRadiansPerDegree;
    if (!placeStored) {
        location->setWithLongitude(longitude, latitude);
        location->setName(place->name);
        ORV_LOG_INFO("No place stored: starting from " + place->name + ", the place of the time zone " +
                     zone);
    } else if (centralAngle(location->latitude, location->longitude, latitude, longitude) < kSamePlaceAngle) {
        location->setName(place->name);
    }
}

} // namespace orvella
