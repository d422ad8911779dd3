#pragma once
// Which zone the shown times are in. Local times are the computer's (the system's zone rules): when the
// observer's place lies in another zone, every screen that shows a time of day names the computer's zone
// after it ("6:12 AM GMT"), so a time is not read as the place's own.

#include <optional>
#include <string>

#include "foundation/Value.h"

namespace orvella {

class Location;
class ZoneTable;

// The system's zone table, read once and kept for the run.
const ZoneTable& systemZoneTable();

// The computer's zone at a date ("CET", "UTC+5") when the observer's place lies in another zone (the zone
// of the nearest zone place, with other offsets), else nothing.
std::optional<std::string> otherZoneNote(const Location& observer, Date date);

// A time of day as shown, followed by the computer's zone when the observer's place lies in another; an
// empty text or "-" (no time) stays as it is.
std::string withZoneNote(std::string shown, const Location& observer, Date date);
std::string withZoneNote(std::string shown, const Location& observer, double julianDate);

} // namespace orvella
