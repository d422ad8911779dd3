#pragma once
// Small helpers of the details pages: printf-style numbers and the observer's place now.

#include <optional>
#include <string>

#include "foundation/Vec.h"

namespace orvella::details {

// printf with one number, as the C library writes it in the current locale.
std::string format(const char* pattern, double x);

// The observer's scene position (light-years) at the Julian date: the observer's body plus the offset
// from its centre; the origin without a current location.
Vec3d observerPositionAt(double t);

// An angle in whole degrees ("47°").
std::string wholeDegrees(double radians);
// An azimuth in whole degrees from north through east, 0° to 359° (due north is 0°).
std::string azimuthDegrees(double radians);

// The device clock as a Julian date.
double julianDateOfNow();

} // namespace orvella::details
