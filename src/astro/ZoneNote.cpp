#include "astro/ZoneNote.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "astro/Location.h"
#include "foundation/SystemTimeZone.h"
#include "foundation/Time.h"
#include "platform/ZoneTable.h"

namespace orvella {

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
} // namespace

const ZoneTable& systemZoneTable() {
    static const ZoneTable* table = new ZoneTable(); // read once, kept for the run
    return *table;
}

std::optional<std::string> otherZoneNote(const Location& observer, Date date) {
    // The zone of a place changes only when the place or the system's zone does: kept between frames.
    struct Cache {
        std::mutex lock;
        double latitude = NAN, longitude = NAN;
        std::string tz;
        std::optional<ZonePlace> placeZone;
        std::string systemZone, systemCanonical;
    };
    static Cache* cache = new Cache(); // lives for the run
    std::lock_guard guard(cache->lock);
    const char* tz = std::getenv("TZ");
    const std::string tzValue = tz ? std::string("=") + tz : std::string();
    if (observer.latitude != cache->latitude || observer.longitude != cache->longitude ||
        tzValue != cache->tz) {
        cache->latitude = observer.latitude;
        cache->longitude = observer.longitude;
        cache->tz = tzValue;
        cache->placeZone = systemZoneTable().nearest(observer.latitude / kRadiansPerDegree,
                                                     observer.longitude / kRadiansPerDegree);
        cache->systemZone = systemTimeZoneName();
        const auto systemPlace = systemZoneTable().place(cache->systemZone);
        cache->systemCanonical = systemPlace ? systemPlace->zone : cache->systemZone;
    }
    if (!cache->placeZone || cache->placeZone->zone == cache->systemCanonical) return std::nullopt;
    // Two zones compared by one set of rules (ICU's): the same offset at that moment is the same local time.
    const ZoneOffset computer = systemZoneOffset(date);
    const std::optional<int> there = icuZoneOffset(cache->placeZone->zone, date);
    const int here = icuZoneOffset(cache->systemZone, date).value_or(computer.seconds);
    if (there && *there == here) return std::nullopt;
    return computer.abbreviation;
}

std::string withZoneNote(std::string shown, const Location& observer, Date date) {
    if (shown.empty() || shown == "-") return shown;
    if (auto zone = otherZoneNote(observer, date)) shown += " " + *zone;
    return shown;
}

std::string withZoneNote(std::string shown, const Location& observer, double julianDate) {
    return withZoneNote(std::move(shown), observer, dateFromJulianDate(julianDate));
}

} // namespace orvella
