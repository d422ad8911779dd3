#include "astro/BrightnessCalculatorSaturn.h"

#include <cmath>
#include <numbers>

#include "astro/AstroObject.h"

namespace orvella {

double BrightnessCalculatorSaturn::magnitudeFor(const PhaseGeometry& g, const std::optional<Vec3d>& pole) {
    double beta = 0;
    if (pole) {
        double e = g.o.angle(*pole) - std::numbers::pi / 2;
        double eSun = g.s.angle(*pole) - std::numbers::pi / 2;
        if (e * eSun > 0) beta = std::sqrt(e * eSun);
    }
    double a = g.alphaDegrees();
    double sinBeta = std::sin(beta);
    return 5 * std::log10(g.r * g.delta) - 8.914 - 1.825 * sinBeta + 0.026 * a -
           0.378 * sinBeta * std::exp(-2.25 * a);
}

double BrightnessCalculatorSaturn::magnitude(const AstroObject& object, const Vec3d& observer, double t) {
    auto g = phaseGeometry(object, observer, t);
    if (!g) return kNoMagnitude;
    return magnitudeFor(*g, bodyPoleAtJ2000(object));
}

} // namespace orvella
