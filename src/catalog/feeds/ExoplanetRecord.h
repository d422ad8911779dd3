#pragma once
// One row of the exoplanet database, as the exoplanet feed hands it to the object model.

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "foundation/Vec.h"

namespace orvella {

struct ExoplanetRecord {
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    Vec3d position; // light-years, Sun at the origin
    bool distanceKnown = false;
    double mass_m_J = kNaN;   // Jupiter masses
    double radius_r_J = kNaN; // Jupiter radii
    double orbitalPeriod_d = kNaN;
    double semiMajorAxis_au = kNaN;
    double eccentricity = kNaN;
    double inclination_deg = kNaN;
    std::string detectionMethod = "-";
    double periastronTime_JD = kNaN;
    std::string commonName = "-";
    std::string discoveryDate = "-";
    std::string exoplanetEncyclopediaLink;
    std::string exoplanetDataExplorerLink;
    double msini_m_J = kNaN;   // Jupiter masses
    double temperature = kNaN; // kelvin
    std::optional<std::string> properName;
};

} // namespace orvella
