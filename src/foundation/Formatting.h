#pragma once
// Text for the numbers users read: angles, latitudes and longitudes, right ascension and declination,
// large numbers with scale words, periods, magnitudes, temperatures and compass directions. Numbers are
// written in the current locale (Locale.h); words go through localizedString (Localization.h).

#include <optional>
#include <string>
#include <vector>

#include "foundation/Vec.h"

namespace orvella {

// The eight sky names ("northern sky" ...) or the sixteen abbreviations ("N", "NNE" ...), translated,
// starting at north and going east.
std::vector<std::string> compassPointNames(bool sixteen);
// The name nearest to the azimuth (radians from north through east); nothing for no or a non-finite azimuth.
std::optional<std::string> compassPointName(std::optional<double> azimuth, bool sixteen);

// Degrees ("°") above one degree, else arcminutes ("'") above one arcminute, else arcseconds ("\""), with
// n significant digits; nothing for no angle.
std::optional<std::string> angleString(std::optional<double> radians, int significantDigits);
// The absolute angle with 5 significant digits, a blank and the translated "N"/"S" or "E"/"W".
std::string latitudeString(double radians);
std::string longitudeString(double radians);

// n significant digits (at most 2 fraction digits) in the localisation locale; above 1e9 and 1e6 divided
// and followed by the translated "billion" or "million".
std::string largeNumberString(int significantDigits, double x);

// A period in days as years, days, hours, minutes and seconds ("1y 2d 3h"), each part only when above
// zero, with the translated " (retrograde)" for negative periods. "-" for a period that is not finite.
std::string durationString(double days);

// Exactly n fraction digits; "?" when the number cannot be written.
std::string fixedDecimalString(int decimals, double x);

// "05h 34m 31.9s"; empty for a value that is not finite.
std::string raString(double radians);
// "+23° 26' 21.4\"", clamped to ±90°; zero is written with "-". Empty for a value that is not finite.
std::string decString(double radians);
// Right ascension and declination of a direction, joined by two blanks.
std::string raDecString(const Vec3d& direction);

// A magnitude with its sign and two decimals ("%+0.2f") in the user's locale; "-" for not a number.
std::string signedMagnitudeString(double m);

// The parts with the separator between them.
std::string joinStrings(const std::vector<std::string>& parts, const std::string& separator);

// "273 K", a line break, "0 °C" (3 significant digits each).
std::string temperatureString(double kelvin);

} // namespace orvella
