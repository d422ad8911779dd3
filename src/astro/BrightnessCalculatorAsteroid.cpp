#include "astro/BrightnessCalculatorAsteroid.h"

#include <cmath>

#include "foundation/Formatting.h"
#include "foundation/Localization.h"

namespace orvella {

double BrightnessCalculatorAsteroid::magnitudeFor(double r, double delta, double alpha) const {
    double u = std::tan(alpha / 2);
    double phi1 = std::exp(-3.33 * std::pow(u, 0.63));
    double phi2 = std::exp(-1.87 * std::pow(u, 1.22));
    return H0 + 5 * std::log10(delta) + 5 * std::log10(r) - 2.5 * std::log10(Ga * phi2 + (1 - Ga) * phi1);
}

double BrightnessCalculatorAsteroid::magnitude(const AstroObject& object, const Vec3d& observer, double t) {
    auto g = phaseGeometry(object, observer, t);
    if (!g) return kNoMagnitude;
    return magnitudeFor(g->r, g->delta, g->alpha);
}

std::vector<ObjectDetailsDelegate::Entry>
BrightnessCalculatorAsteroid::detailEntries(const AstroObject& object, const Vec3d& observer, double t) {
    return {apparentMagnitudeEntry(object, observer, t), illuminatedFractionEntry(object, observer, t),
            entry(localizedString("H0"), fixedDecimalString(2, H0)),
            entry(localizedString("Ga"), fixedDecimalString(2, Ga))};
}

} // namespace orvella
