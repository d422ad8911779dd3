#pragma once
// Makes a zone the system's time zone of the test process (TZ) while it lives and puts the previous value
// back: local times follow the system's zone.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "foundation/Time.h"
#include "foundation/Value.h"

namespace orvella::test {

// A UTC moment (the Gregorian calendar) as a date.
inline Date utcDate(int year, int month, int day, int hour, int minute = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    return Date{double(timegm(&parts)) - kUnixSecondsAtReferenceDate};
}

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

} // namespace orvella::test
