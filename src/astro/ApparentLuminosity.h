#pragma once
// The brightness (on the 10^(-m/2.5) scale) of a fixed object at the observer.

#include <cmath>

#include "astro/LuminosityAt1LightYear.h"

namespace orvella {

struct ApparentLuminosity {
    double value = 0;

    ApparentLuminosity() = default;
    explicit ApparentLuminosity(double value) : value(value) {}
    // The luminosity at one light-year divided by the square of the distance in light-years.
    ApparentLuminosity(LuminosityAt1LightYear luminosity, double distance)
        : value(luminosity.value / (distance * distance)) {}

    // -2.5 log10(value).
    double magnitude() const { return -2.5 * std::log10(value); }

    friend bool operator==(const ApparentLuminosity&, const ApparentLuminosity&) = default;
};

} // namespace orvella
