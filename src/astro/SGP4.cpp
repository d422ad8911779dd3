#include "astro/SGP4.h"

#include <cmath>
#include <numbers>
#include <string>

#include "astro/Sgp4Propagator.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

constexpr double kLightYearsPerKm = 1.0570008340246156e-13;
constexpr double kLightYearsPerAU = 1.581250740982066e-5;
// The Earth's equatorial radius of WGS-84, in which the record's semi-major axis is counted.
constexpr double kEarthRadiusKm = 6378.137;

} // namespace

SGP4::SGP4(std::string_view line1, std::string_view line2)
    : satrec_(twoLineElementsToSatrec(line1, line2, ' ', kGravityWgs84)) {}

std::optional<Vec3d> SGP4::getDeltaAtTime(double t) {
    if (!(std::abs(t - satrec_.jdsatepoch) <= kMaxPropagationDays)) {
        if (!warnedOutOfRange_) {
            warnedOutOfRange_ = true;
            ORV_LOG_WARNING("Element set of catalogue number " + std::to_string(satrec_.satnum) +
                            " is too far from its epoch at JD " + std::to_string(t) + "; no position");
        }
        return std::nullopt;
    }
    const double tsince = (t - satrec_.jdsatepoch) * 1440.0;
    Vec3d r, v;
    if (sgp4Propagate(kGravityWgs84, satrec_, tsince, r, v) == kSgp4ErrorSemiLatusRectum) return std::nullopt;
    return r * (kLightYearsPerKm / kLightYearsPerAU);
}

double SGP4::semiMajorAxis() const {
    return satrec_.a * kEarthRadiusKm * kLightYearsPerKm;
}

double SGP4::orbitalPeriod() const {
    return 2.0 * std::numbers::pi / (satrec_.no * 1440.0);
}

} // namespace orvella
