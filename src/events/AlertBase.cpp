#include "events/AlertBase.h"

#include <cmath>
#include <ctime>

#include "foundation/Fatal.h"
#include "foundation/Time.h"

namespace orvella {

std::string AlertBase::name() const {
    fatal("Need to override name()");
}

std::string AlertBase::title() const {
    fatal("Need to override title()");
}

std::string AlertBase::body() const {
    fatal("Need to override body()");
}

Date AlertBase::startDate() const {
    fatal("Need to override startDate()");
}

std::optional<Date> AlertBase::endDate() const {
    fatal("Need to override endDate()");
}

std::optional<std::string> AlertBase::targetId() const {
    fatal("Need to override targetId()");
}

std::string AlertBase::Id() const {
    return topic + "-" + dateDescription(startDate());
}

int AlertBase::compare(const AlertBase& other) const {
    double a = startDate().secondsSinceReferenceDate;
    double b = other.startDate().secondsSinceReferenceDate;
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string dateDescription(Date date) {
    // Seconds since 1970; the fraction is dropped towards the past.
    double unix = std::floor(date.secondsSinceReferenceDate) + kUnixSecondsAtReferenceDate;
    if (!std::isfinite(unix)) return "?";
    std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return text;
}

} // namespace orvella
