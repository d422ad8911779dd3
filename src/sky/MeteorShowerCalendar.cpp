/*
 * Reduces dates to day numbers on per-use anchors and tests activity seasons against them. It also
 * finds the next peak for the list order, locates each year's peak instants by solving for the
 * Sun's longitude, and moves a peak to its evening notification time.
 */
#include "sky/MeteorShowerCalendar.h"

#include <cmath>
#include <numbers>

#include "foundation/Solve.h"

namespace orvella::meteorcalendar {

double activityDayNumber(double julianDate) {
    const double days = julianDate - kActivityEpoch;
    // The floor keeps the result non-negative for dates before the epoch: days = -1 gives about
    // 364.26.
    return days - kSiderealYear * std::floor(days / kSiderealYear);
}

bool isActive(double startDay, double endDay, double julianDate) {
    const double d = activityDayNumber(julianDate);
    // Example of a season across the turn of the year: start 350 and end 10 is active at day 360
    // and at day 5, but not at day 100.
    if (endDay < startDay) return d > startDay || d < endDay;
    return startDay < d && d < endDay;
}

double displayJulianDate(double dayNumber) {
    return kDisplayEpoch + dayNumber;
}

double nextPeakJulianDate(double peakDay, double julianDate) {
    const double first = kListEpoch + peakDay;
    return first + kSiderealYear * std::ceil((julianDate - first) / kSiderealYear);
}

double wrapAngle(double x) {
    const double twoPi = 2 * std::numbers::pi;
    double y = x + std::numbers::pi;
    y -= twoPi * std::floor(y / twoPi);
    return y - std::numbers::pi;
}

std::vector<double> yearlyPeaks(double solarLongitude, double from, double to,
                                const SolarLongitudeFunction& solarLongitudeAt) {
    std::vector<double> peaks;
    if (solarLongitude == 0 || !solarLongitudeAt) return peaks;
    double w = solarLongitude / (2 * std::numbers::pi) * kSiderealYear + kMarchEquinox2018;
    w += kSiderealYear * std::ceil((from - w) / kSiderealYear);
    auto difference = [&](double t) { return wrapAngle(solarLongitudeAt(t) - solarLongitude); };
    while (w < to) {
        auto refined = orvella::solve(difference, w, 0.0, 30);
        if (!refined) break;
        w = *refined;
        peaks.push_back(w);
        w += kSiderealYear;
    }
    return peaks;
}

double notificationJulianDate(double peak, double utcOffsetSeconds) {
    const double a = -utcOffsetSeconds / 86400.0 + 0.5 + 0.875;
    const double q = a - std::floor(a);
    // With offset 0, a = 1.375 and q = 0.375, so the result is the nearest Julian date ending in
    // .375. For example, peak 2460000.2 gives round(2459999.825) + 0.375 = 2460000.375.
    return q + std::round(peak - q);
}

} // namespace orvella::meteorcalendar
