#include "screens/DetailsFormatting.h"

#include <cmath>
#include <cstdio>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "foundation/Time.h"

namespace orvella::details {

std::string format(const char* pattern, double x) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, x);
    return buffer;
}

Vec3d observerPositionAt(double t) {
    auto location = Location::current();
    return location ? observerPositionAtTime(*location, t) : Vec3d();
}

std::string wholeDegrees(double radians) {
    if (!std::isfinite(radians)) return "?";
    long degrees = std::lround(radians * 180 / M_PI);
    return std::to_string(degrees) + "\u00B0";
}

std::string azimuthDegrees(double radians) {
    if (!std::isfinite(radians)) return "?";
    long degrees = std::lround(radians * 180 / M_PI) % 360;
    if (degrees < 0) degrees += 360;
    return std::to_string(degrees) + "\u00B0";
}

double julianDateOfNow() {
    return julianDateNow();
}

} // namespace orvella::details
