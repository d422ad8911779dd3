#pragma once
// The computer's time zone, as the operating system knows it. Local times follow the system's zone rules
// (its tzdata), not the older copy of the rules that ICU carries: the offset of every instant comes from
// the C library (localtime_r), and ICU formats and does calendar arithmetic in a zone built on that.

#include <memory>
#include <optional>
#include <string>

#include <unicode/uversion.h>

#include "foundation/Value.h"

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace orvella {

// The name of the system's zone ("Europe/London"): the TZ environment variable (without a leading ":" or
// the zoneinfo folder of a path), else what /etc/localtime links to, else the first line of
// /etc/timezone. Empty when none of them names a zone.
std::string systemTimeZoneName();

// The system zone at one instant.
struct ZoneOffset {
    int seconds = 0;          // local time minus UTC
    bool daylight = false;    // daylight-saving time is in force
    std::string abbreviation; // the zone's own ("CET", "AEDT"), else "UTC+5", "UTC-2", "UTC+5:30"
};
ZoneOffset systemZoneOffset(Date date);

// "UTC", "UTC+5", "UTC-2", "UTC+5:30" for an offset in seconds (a minus sign, not a hyphen, is left to
// fonts: plain ASCII here).
std::string utcOffsetName(int seconds);

// The offset in seconds of a named zone at an instant by ICU's own zone data (which may be older than
// the system's: use it to compare zones with each other, not to show times); nothing for a name ICU does
// not know.
std::optional<int> icuZoneOffset(const std::string& zone, Date date);

// An ICU zone whose offsets are the system's at every instant (ICU's own data may be older than the
// system's), named after the system zone. What "the user's time zone" means for every formatter.
std::unique_ptr<U_ICU_NAMESPACE::TimeZone> makeSystemIcuTimeZone();

} // namespace orvella
