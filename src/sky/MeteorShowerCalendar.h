#pragma once
// The date arithmetic of the annual meteor showers.
//
// A shower's start, peak and end are day numbers: days (fractions allowed) from 1 January, 0h UT, of
// an unnamed common year, compared with dates reduced modulo the sidereal year. Each use has its own
// anchor: activity counts from 1 January 2010, the shown dates from 1 January 2001 and the list order from
// 1 January 2000 (a leap year, so the list's peak of a day number after February falls about 0.74 days
// before the shown date; the order of the showers among themselves is the same). The yearly peak instants
// come from the Sun's ecliptic longitude instead.

#include <functional>
#include <optional>
#include <vector>

namespace orvella {

namespace meteorcalendar {

inline constexpr double kSiderealYear = 365.256363004; // days
inline constexpr double kActivityEpoch = 2455197.5;    // 1 January 2010, 0h UT
inline constexpr double kDisplayEpoch = 2451910.5;     // 1 January 2001, 0h UT (the reference date)
inline constexpr double kListEpoch = 2451544.5;        // 1 January 2000, 0h UT
inline constexpr double kMarchEquinox2018 = 2458198.177083;

// The activity day number of a Julian date, in [0, kSiderealYear).
double activityDayNumber(double julianDate);

// Active strictly between the start and end day numbers; a season with endDay < startDay runs across
// the turn of the year. startDay == endDay is never active.
bool isActive(double startDay, double endDay, double julianDate);

// The instant that a day number is shown as: the reference date plus the day number, as a Julian date
// (formatted in the device's time zone by the caller).
double displayJulianDate(double dayNumber);

// The first peak of day number `peakDay` not before `julianDate` as the list orders them:
// 2451544.5 + peakDay + k sidereal years for a whole k.
double nextPeakJulianDate(double peakDay, double julianDate);

// The Sun's ecliptic longitude (radians) at a Julian date: supplied by the caller (the home planet's
// solar longitude), since the object model does not own a solar theory.
using SolarLongitudeFunction = std::function<double(double julianDate)>;

// x + pi reduced to [0, 2 pi), less pi: an angle difference in [-pi, pi).
double wrapAngle(double x);

// The Julian dates from `from` (inclusive) to `to` (exclusive) at which the Sun's longitude equals
// `solarLongitude` (radians), one per year: a first guess from the March equinox of 2018 moved by
// whole sidereal years, refined by Newton steps (at most 30, tolerance 1e-5 rad, difference step
// 1e-5 day). A zero longitude gives no dates; a year that does not converge ends the list.
std::vector<double> yearlyPeaks(double solarLongitude, double from, double to,
                                const SolarLongitudeFunction& solarLongitudeAt);

// 21:00 local time of the night nearest the peak `peak` (Julian date), for a time zone that is
// `utcOffsetSeconds` ahead of UT at the peak; halves round away from zero.
double notificationJulianDate(double peak, double utcOffsetSeconds);

} // namespace meteorcalendar

} // namespace orvella
