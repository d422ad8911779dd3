#include "foundation/SystemTimeZone.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <typeinfo>

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include "foundation/Time.h"

namespace orvella {

namespace {

// The part of a zoneinfo path after the zoneinfo folder ("posix/" and "right/" trees included), or
// nothing when the path is not under one.
std::string zoneOfPath(const std::string& path) {
    const std::string folder = "zoneinfo/";
    const auto at = path.rfind(folder);
    if (at == std::string::npos) return {};
    std::string zone = path.substr(at + folder.size());
    for (const char* tree : {"posix/", "right/"})
        if (zone.rfind(tree, 0) == 0) zone.erase(0, std::string(tree).size());
    return zone;
}

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

// The system's offset and daylight flag at a Unix time in whole seconds.
struct Local {
    bool valid = false;
    int offset = 0; // seconds east of UTC
    bool daylight = false;
    std::string abbreviation;
};

Local localAt(double unixSeconds) {
    Local result;
    if (!std::isfinite(unixSeconds) || std::fabs(unixSeconds) > 1e15) return result;
    const std::time_t t = std::time_t(std::floor(unixSeconds));
    std::tm parts{};
    if (!localtime_r(&t, &parts)) return result;
    result.valid = true;
    result.offset = int(parts.tm_gmtoff);
    result.daylight = parts.tm_isdst > 0;
    if (parts.tm_zone) result.abbreviation = parts.tm_zone;
    return result;
}

// Splits the total offset at an instant into ICU's raw (standard) and daylight parts, in milliseconds:
// the standard offset is the one in force at the nearest time of year without daylight saving.
void splitOffset(double unixSeconds, const Local& local, int32_t& raw, int32_t& daylight) {
    if (!local.daylight) {
        raw = local.offset * 1000;
        daylight = 0;
        return;
    }
    int standard = local.offset - 3600;
    constexpr double kMonth = 30 * 86400.0;
    for (int k = 1; k <= 12; ++k) {
        bool found = false;
        for (double sign : {-1.0, 1.0}) {
            const Local other = localAt(unixSeconds + sign * k * kMonth);
            if (other.valid && !other.daylight) {
                standard = other.offset;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    raw = standard * 1000;
    daylight = (local.offset - standard) * 1000;
}

// Days from 1970-01-01 to a proleptic Gregorian date (month 1-12).
long long daysFromCivil(long long year, int month, int day) {
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// An ICU zone that asks the C library for every offset, so ICU follows the system's zone rules.
class OperatingSystemTimeZone final : public icu::TimeZone {
public:
    explicit OperatingSystemTimeZone(const icu::UnicodeString& id) : icu::TimeZone(id) {}
    OperatingSystemTimeZone(const OperatingSystemTimeZone&) = default;

    icu::TimeZone* clone() const override { return new OperatingSystemTimeZone(*this); }
    static UClassID getStaticClassID() {
        static char id = 0;
        return &id;
    }
    UClassID getDynamicClassID() const override { return getStaticClassID(); }

    // The older interface: a date in fields of local standard time, taken here as local wall time.
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t, int32_t millis,
                      UErrorCode& status) const override {
        const long long y = era == 0 ? 1 - year : year; // era 0 is BC
        const double local = double(daysFromCivil(y, month + 1, day)) * 86400000.0 + millis;
        int32_t raw = 0, daylight = 0;
        getOffset(local, true, raw, daylight, status);
        return raw + daylight;
    }
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, int32_t, UErrorCode& status) const override {
        return getOffset(era, year, month, day, dayOfWeek, millis, status);
    }

    void getOffset(UDate date, UBool local, int32_t& raw, int32_t& daylight, UErrorCode& ec) const override {
        raw = daylight = 0;
        if (U_FAILURE(ec)) return;
        const double seconds = std::floor(date / 1000.0);
        if (!local) {
            const Local at = localAt(seconds);
            if (at.valid) splitOffset(seconds, at, raw, daylight);
            return;
        }
        // A wall time: the offsets a day before and after are the candidates. A time that occurs twice
        // (clocks turned back) is taken as the later one; a time that never occurs (clocks turned forward)
        // is read with the offset before the change. ICU's own zones do the same by default.
        const Local before = localAt(seconds - 86400), after = localAt(seconds + 86400);
        if (!before.valid || !after.valid) return;
        const double early = seconds - before.offset, late = seconds - after.offset;
        const Local atEarly = localAt(early), atLate = localAt(late);
        const bool earlyFits = atEarly.valid && atEarly.offset == before.offset;
        const bool lateFits = atLate.valid && atLate.offset == after.offset;
        if (!earlyFits && !lateFits) {
            // Skipped: the offset before the change, whatever is in force at the instant it gives.
            splitOffset(seconds - 86400, before, raw, daylight);
            return;
        }
        const double utc = earlyFits && lateFits ? std::max(early, late) : earlyFits ? early : late;
        const Local chosen = localAt(utc);
        if (chosen.valid) splitOffset(utc, chosen, raw, daylight);
    }

    void setRawOffset(int32_t) override {}
    int32_t getRawOffset() const override {
        int32_t raw = 0, daylight = 0;
        UErrorCode status = U_ZERO_ERROR;
        getOffset(icu::Calendar::getNow(), false, raw, daylight, status);
        return raw;
    }
    UBool useDaylightTime() const override {
        const double now = std::floor(icu::Calendar::getNow() / 1000.0);
        for (int month = 0; month < 12; month += 3)
            if (localAt(now + month * 30 * 86400.0).daylight) return true;
        return false;
    }
    UBool inDaylightTime(UDate date, UErrorCode& status) const override {
        if (U_FAILURE(status)) return false;
        return localAt(std::floor(date / 1000.0)).daylight;
    }
    // Every such zone follows the same rules: the system's.
    UBool hasSameRules(const icu::TimeZone& other) const override {
        return typeid(other) == typeid(OperatingSystemTimeZone);
    }
};

} // namespace

namespace {

std::string readSystemTimeZoneName() {
    if (const char* tz = std::getenv("TZ")) {
        std::string name = tz;
        if (name.empty()) return "UTC"; // the C library's reading of an empty TZ
        if (name[0] == ':') name.erase(0, 1);
        if (!name.empty() && name[0] == '/') {
            const std::string zone = zoneOfPath(name);
            if (!zone.empty()) return zone;
        }
        if (!name.empty()) return name;
    }
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/etc/localtime", error);
    if (!error) {
        const std::string zone = zoneOfPath(target.string());
        if (!zone.empty()) return zone;
    }
    std::ifstream file("/etc/timezone");
    std::string line;
    if (file && std::getline(file, line)) return trimmed(line);
    return {};
}

} // namespace

std::string systemTimeZoneName() {
    // Read again only when TZ changes: every formatter and calendar asks.
    struct Cache {
        std::mutex lock;
        bool valid = false;
        std::optional<std::string> tz;
        std::string name;
    };
    static Cache* cache = new Cache(); // lives for the process
    const char* tz = std::getenv("TZ");
    const std::optional<std::string> now = tz ? std::optional<std::string>(tz) : std::nullopt;
    std::lock_guard guard(cache->lock);
    if (!cache->valid || cache->tz != now) {
        cache->name = readSystemTimeZoneName();
        cache->tz = now;
        cache->valid = true;
    }
    return cache->name;
}

std::string utcOffsetName(int seconds) {
    if (seconds == 0) return "UTC";
    const int magnitude = std::abs(seconds);
    const int hours = magnitude / 3600, minutes = magnitude % 3600 / 60;
    std::string name = std::string("UTC") + (seconds < 0 ? "-" : "+") + std::to_string(hours);
    if (minutes) name += (minutes < 10 ? ":0" : ":") + std::to_string(minutes);
    return name;
}

ZoneOffset systemZoneOffset(Date date) {
    const Local at = localAt(date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate);
    ZoneOffset result;
    result.seconds = at.offset;
    result.daylight = at.daylight;
    // Zones without an abbreviation of their own carry their offset as one ("+05"): named as an offset.
    const bool named =
        !at.abbreviation.empty() && std::isalpha(static_cast<unsigned char>(at.abbreviation[0]));
    result.abbreviation = named ? at.abbreviation : utcOffsetName(at.offset);
    return result;
}

std::optional<int> icuZoneOffset(const std::string& zone, Date date) {
    std::unique_ptr<icu::TimeZone> named(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    if (!named) return std::nullopt;
    icu::UnicodeString id, unknown;
    named->getID(id);
    icu::TimeZone::getUnknown().getID(unknown);
    if (id == unknown) return std::nullopt;
    int32_t raw = 0, daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    named->getOffset((date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate) * 1000.0, false, raw,
                     daylight, status);
    if (U_FAILURE(status)) return std::nullopt;
    return (raw + daylight) / 1000;
}

std::unique_ptr<icu::TimeZone> makeSystemIcuTimeZone() {
    std::string name = systemTimeZoneName();
    if (name.empty()) name = "UTC";
    return std::make_unique<OperatingSystemTimeZone>(icu::UnicodeString::fromUTF8(name));
}

} // namespace orvella
