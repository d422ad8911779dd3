#pragma once
// The place of the computer's time zone and the zone of the observer's place.
//
// A first start has no stored place: the sky starts over the place of the system's time zone (the
// principal location tzdata gives the zone, named after the zone's city as the city database names
// it), and only a zone without a place (UTC) leaves the observer at 0° N 0° E. Local times are the
// computer's: when the observer's place lies in another zone, the screens that show times say in which
// zone they are.

#include <optional>
#include <string>

#include "astro/ZoneNote.h"
#include "foundation/Value.h"

namespace orvella {

class Connection;
class Location;
class ZoneTable;

struct NamedPlace {
    std::string name;
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
};

// The place of a zone: its coordinates from the zone table, named as the city database names the zone's
// city in one of the zone's countries (else by the zone's own name); a zone the table lacks, by its
// city in the database. Nothing for a zone without a place ("UTC", "Etc/GMT-3").
std::optional<NamedPlace> placeOfTimeZone(const std::string& zone, const ZoneTable& zones,
                                          Connection* cities);

// Start-up, after the stored place was read: without one (`placeStored` false) the observer is put at the
// place of the system's zone; a stored place that is that place gets its name again.
void startFromTimeZonePlace(bool placeStored);

} // namespace orvella
