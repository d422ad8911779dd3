#pragma once
// Texts of the orbit summaries and detail rows: labels, numbers, distances, durations, angles and
// dates, gathered here so that every orbit formats them the same way.

#include <string>
#include <string_view>

namespace orvella {
class DateFormatter;
}

namespace orvella::orbittext {

// The label in the user's language.
std::string localized(std::string_view key);

// The shortest decimal text that reads back as the same double, whole numbers with one decimal place
// ("365.256363004", "2451545.0", "1e+16").
std::string shortestDecimal(double value);

// A distance given in light-years, with a fitting unit, to the given significant figures.
std::string distance(double lightYears, int significantFigures);
// A time span given in days.
std::string duration(double days);
// An angle given in radians, in degrees, to the given significant digits.
std::string angle(double radians, int significantDigits);
// A plain number to the given significant digits.
std::string largeNumber(double value, int significantDigits);
// A Julian date through the formatter.
std::string date(double jd, const DateFormatter& formatter);

} // namespace orvella::orbittext
