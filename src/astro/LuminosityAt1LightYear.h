#pragma once
// The brightness (on the 10^(-m/2.5) scale) a fixed object would have seen from one light-year away.

#include <cmath>
#include <compare>

namespace orvella {

struct LuminosityAt1LightYear {
    double value = 0;

    // -2.5 log10(value / (10 pc in ly)^2).
    double absoluteMagnitude() const { return -2.5 * std::log10(value / 1063.7797628258138); }

    friend bool operator==(const LuminosityAt1LightYear&, const LuminosityAt1LightYear&) = default;
    friend auto operator<=>(const LuminosityAt1LightYear&, const LuminosityAt1LightYear&) = default;
};

} // namespace orvella
