#include "foundation/Formatting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/Locale.h"
#include "foundation/Localization.h"
#include "foundation/NumberFormatter.h"

namespace orvella {

namespace {

constexpr double kOneDegree = 0.017453292519943295;
constexpr double kOneArcminute = 0.0002908882086657216;
constexpr double kOneArcsecond = 4.84813681109536e-6;
constexpr double kOneHourOfRA = 0.2617993877991494;
constexpr double kYear = 365.256363004;

const std::vector<std::string> kEightNames{"northern sky",     "northeastern sky", "eastern sky",
                                           "southeastern sky", "southern sky",     "southwestern sky",
                                           "western sky",      "northwestern sky"};
const std::vector<std::string> kSixteenNames{"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                             "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

std::string field(const NumberFormatter& f, double x) {
    return f.string(x).value_or("-");
}

// Splits a non-negative count of units into whole parts of 60 and the tenths left over, rounded to the
// tenth that is written, so a rest that rounds up to 60.0 is carried into the minute (and on into the hour
// or degree) rather than shown as 60.0.
struct Sexagesimal {
    long long whole;   // hours or degrees
    long long minutes; // 0..59
    double seconds;    // 0.0..59.9, a whole number of tenths
};

Sexagesimal sexagesimal(double units, double unitsPerWhole) {
    auto tenths = static_cast<long long>(std::llround(units / unitsPerWhole * 36000.0));
    return {tenths / 36000, tenths / 600 % 60, double(tenths % 600) / 10.0};
}

} // namespace

std::vector<std::string> compassPointNames(bool sixteen) {
    return localizedStrings(sixteen ? kSixteenNames : kEightNames);
}

std::optional<std::string> compassPointName(std::optional<double> azimuth, bool sixteen) {
    if (!azimuth || !std::isfinite(*azimuth)) return std::nullopt;
    auto names = compassPointNames(sixteen);
    auto n = static_cast<long long>(names.size());
    long long i = std::llround(*azimuth / (2 * std::numbers::pi / double(n)));
    long long index = ((i % n) + n) % n;
    return names[std::size_t(index)];
}

std::optional<std::string> angleString(std::optional<double> radians, int significantDigits) {
    if (!radians) return std::nullopt;
    double x = *radians;
    NumberFormatter f = NumberFormatter::withSignificantDigits(significantDigits);
    double value;
    const char* unit;
    if (std::fabs(x) > kOneDegree) {
        value = x / kOneDegree;
        unit = "°";
    } else if (std::fabs(x) > kOneArcminute) {
        value = x / kOneArcminute;
        unit = "'";
    } else {
        value = x / kOneArcsecond;
        unit = "\"";
    }
    return f.string(value).value_or("?") + unit;
}

std::string latitudeString(double radians) {
    return angleString(std::fabs(radians), 5).value_or("?") + " " + localizedString(radians < 0 ? "S" : "N");
}

std::string longitudeString(double radians) {
    return angleString(std::fabs(radians), 5).value_or("?") + " " + localizedString(radians < 0 ? "W" : "E");
}

std::string largeNumberString(int significantDigits, double x) {
    NumberFormatter f(NumberFormatter::Style::decimal, localisationLocale());
    f.setMaximumSignificantDigits(significantDigits);
    f.setUsesSignificantDigits(true);
    f.setMaximumFractionDigits(2);
    f.setUsesGroupingSeparator(true);
    if (x > 1e9) return field(f, x / 1e9) + " " + localizedString("billion");
    if (x > 1e6) return field(f, x / 1e6) + " " + localizedString("million");
    return field(f, x);
}

std::string durationString(double days) {
    if (!std::isfinite(days)) return "-";
    double a = std::fabs(days);
    double years = std::floor(a / kYear);
    a -= years * kYear;
    // The rest is rounded to the whole second that is written before it is split, so 59.6 seconds carry
    // into the minute instead of reading "60s".
    auto seconds = static_cast<long long>(std::llround(a * 86400.0));
    long long d = seconds / 86400, h = seconds / 3600 % 24, m = seconds / 60 % 60, s = seconds % 60;

    NumberFormatter f = NumberFormatter::withDecimalPlaces(0);
    std::string out;
    if (years > 0) out += field(f, years) + localizedString("y");
    if (d > 0) out += " " + field(f, double(d)) + localizedString("d");
    if (h > 0) out += " " + field(f, double(h)) + localizedString("h");
    if (m > 0) out += " " + field(f, double(m)) + localizedString("m");
    if (s > 0) out += " " + field(f, double(s)) + localizedString("s");
    if (days < 0) out += " (" + localizedString("retrograde") + ")";
    return out;
}

std::string fixedDecimalString(int decimals, double x) {
    NumberFormatter f = NumberFormatter::withDecimalPlaces(decimals);
    f.setMinimumFractionDigits(decimals);
    f.setPlusSign("+");
    return f.string(x).value_or("?");
}

std::string raString(double radians) {
    if (!std::isfinite(radians)) return "";
    double a = radians - std::floor(radians / (2 * std::numbers::pi)) * 2 * std::numbers::pi;
    Sexagesimal hms = sexagesimal(a, kOneHourOfRA);
    hms.whole %= 24; // 23h 59m 59.96s rounds to 00h 00m 00.0s
    return field(twoDigitFormatter(), double(hms.whole)) + "h " +
           field(twoDigitFormatter(), double(hms.minutes)) + "m " + field(secondsFormatter(), hms.seconds) +
           "s";
}

std::string decString(double radians) {
    if (!std::isfinite(radians)) return "";
    double dec = std::clamp(radians, -std::numbers::pi / 2, std::numbers::pi / 2);
    Sexagesimal dms = sexagesimal(std::fabs(dec), kOneDegree);
    const char* sign = dec > 0 ? "+" : "-";
    return sign + field(twoDigitFormatter(), double(dms.whole)) + "° " +
           field(twoDigitFormatter(), double(dms.minutes)) + "' " + field(secondsFormatter(), dms.seconds) +
           "\"";
}

std::string raDecString(const Vec3d& v) {
    double r = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    return raString(std::atan2(v.y(), v.x())) + "  " + decString(std::asin(v.z() / r));
}

std::string temperatureString(double kelvin) {
    NumberFormatter f = NumberFormatter::withSignificantDigits(3);
    return f.string(kelvin).value_or("") + " K\n" + f.string(kelvin - 273.15).value_or("") + " °C";
}

std::string signedMagnitudeString(double m) {
    if (std::isnan(m)) return "-";
    if (std::isinf(m)) return m > 0 ? "+inf" : "-inf";
    NumberFormatter f(NumberFormatter::Style::decimal);
    f.setMinimumFractionDigits(2);
    f.setMaximumFractionDigits(2);
    f.setUsesGroupingSeparator(false);
    return (std::signbit(m) ? "-" : "+") + f.string(std::fabs(m)).value_or("?");
}

std::string joinStrings(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace orvella
