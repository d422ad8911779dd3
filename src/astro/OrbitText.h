#pragma once
// Number texts shared by the orbits' descriptions.

#include <string>

namespace orvella::orbittext {

// The shortest decimal text that reads back as the same double, whole numbers with one decimal place
// ("365.256363004", "2451545.0", "1e+16").
std::string shortestDecimal(double value);

} // namespace orvella::orbittext
