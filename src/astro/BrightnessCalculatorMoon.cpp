#include "astro/BrightnessCalculatorMoon.h"

#include <cmath>

#include "astro/AstroObject.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Units.h"

namespace orvella {

namespace {
// The square of 384 399 km in square light-years.
constexpr double kMeanDistanceSquared = 1.6508786778119627e-15;
} // namespace

double BrightnessCalculatorMoon::magnitudeFor(double d2, double alpha) {
    return -12.774 + alpha * (1.9227 + alpha * (-0.5856 + alpha * 0.2765)) +
           2.5 * std::log10(d2 / kMeanDistanceSquared);
}

double BrightnessCalculatorMoon::magnitude(const AstroObject& object, const Vec3d& observer, double t) {
    auto g = phaseGeometry(object, observer, t);
    if (!g) return kNoMagnitude;
    double d = g->delta * units::auInLy;
    return magnitudeFor(d * d, g->alpha);
}

std::vector<ObjectDetailsDelegate::Entry>
BrightnessCalculatorMoon::detailEntries(const AstroObject& object, const Vec3d& observer, double t) {
    return {apparentMagnitudeEntry(object, observer, t),
            entry(localizedString("H"), fixedDecimalString(2, absoluteMagnitude()))};
}

} // namespace orvella
