#include "foundation/DescribeUnits.h"

#include <cmath>

#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Units.h"

namespace orvella {

namespace {

bool isUS(MeasurementSystem s) {
    return s == MeasurementSystem::usCustomary;
}

} // namespace

std::string DescribeUnits::distance(double ly) {
    return distance(ly, 4);
}

std::string DescribeUnits::distance(double ly, int n) {
    return distance(ly, n, currentMeasurementSystem());
}

std::string DescribeUnits::distance(double d, int n, MeasurementSystem system) {
    if (d == units::noDistance) return "-";
    if (d > units::au250InLy) return largeNumberString(n, d) + " " + localizedString("ly");
    std::string k = isUS(system) ? largeNumberString(n, d / units::miInLy) + " mi"
                                 : largeNumberString(n, d / units::kmInLy) + " km";
    if (d > units::au0_1InLy)
        return largeNumberString(n, d / units::auInLy) + " " + localizedString("AU") + " (" + k + ")";
    return k;
}

std::string DescribeUnits::distanceDetailed(double ly, const NumberFormatter& formatter) {
    return distanceDetailed(ly, formatter, currentMeasurementSystem());
}

std::string DescribeUnits::distanceDetailed(double d, const NumberFormatter& formatter,
                                            MeasurementSystem system) {
    double value;
    const char* unit;
    if (!(std::fabs(d) < 1)) {
        value = d;
        unit = "ly";
    } else if (isUS(system)) {
        value = d / units::miInLy;
        unit = "mi";
    } else {
        value = d / units::kmInLy;
        unit = "km";
    }
    return formatter.string(value).value_or("-") + " " + unit;
}

std::string DescribeUnits::speed(double v, const NumberFormatter& formatter) {
    return speed(v, formatter, currentMeasurementSystem());
}

std::string DescribeUnits::speed(double v, const NumberFormatter& formatter, MeasurementSystem system) {
    if (isUS(system)) return formatter.string(v / units::miPerSecondInLyPerDay).value_or("-") + " mi/s";
    return formatter.string(v / units::kmPerSecondInLyPerDay).value_or("-") + " km/s";
}

AttributedString DescribeUnits::mass(double m, const NumberFormatter& formatter,
                                     const std::optional<TextAttributes>& attributes) {
    return mass(m, formatter, attributes, currentMeasurementSystem());
}

AttributedString DescribeUnits::mass(double m, const NumberFormatter& formatter,
                                     const std::optional<TextAttributes>& attributes,
                                     MeasurementSystem system) {
    double value = isUS(system) ? m / units::lbInEarthMasses : m / units::kgInEarthMasses;
    const char* unit = isUS(system) ? "lbs" : "kg";
    TextAttributes attrs = attributes.value_or(TextAttributes{});
    attrs.font = Font::system(17);
    AttributedString out;
    if (auto number = formatter.attributedStringForObjectValue(Value(value), attrs))
        out = *number;
    else
        out = AttributedString("-", attrs);
    out.append(std::string(" ") + unit, attrs);
    return out;
}

std::string DescribeUnits::dimensions(const NumberFormatter& formatter, double a, double b, double c) {
    return distanceDetailed(2 * a, formatter) + " \u2a2f " + distanceDetailed(2 * b, formatter) + " \u2a2f " +
           distanceDetailed(2 * c, formatter);
}

} // namespace orvella
