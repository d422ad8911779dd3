#include "astro/OrbitText.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "foundation/NumberFormat.h"
#include "foundation/Time.h"

namespace orvella::orbittext {

namespace {

constexpr double kLightYearsPerAU = 1.581250740982066e-5;

// Rounds to n significant digits.
double roundSignificant(double value, int n) {
    if (value == 0 || !std::isfinite(value)) return value;
    double magnitude = std::floor(std::log10(std::fabs(value)));
    double scale = std::pow(10.0, n - 1 - magnitude);
    return std::round(value * scale) / scale;
}

} // namespace

std::string localized(std::string_view key) {
    return std::string(key);
}

std::string shortestDecimal(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string distance(double lightYears, int significantFigures) {
    if (std::fabs(lightYears) < 0.1) {
        return formatSharedNumber(roundSignificant(lightYears / kLightYearsPerAU, significantFigures)) +
               " AU";
    }
    return formatSharedNumber(roundSignificant(lightYears, significantFigures)) + " ly";
}

std::string duration(double days) {
    if (std::fabs(days) >= 365.25) return formatSharedNumber(roundSignificant(days / 365.25, 4)) + " years";
    return formatSharedNumber(roundSignificant(days, 4)) + " days";
}

std::string angle(double radians, int significantDigits) {
    return formatSharedNumber(roundSignificant(radians * 180.0 / std::numbers::pi, significantDigits)) + "°";
}

std::string largeNumber(double value, int significantDigits) {
    return formatSharedNumber(roundSignificant(value, significantDigits));
}

std::string date(double jd, const DateFormatter& formatter) {
    return formatter.stringFromJulianDate(jd);
}

} // namespace orvella::orbittext
