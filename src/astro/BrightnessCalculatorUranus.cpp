#include "astro/BrightnessCalculatorUranus.h"

#include <cmath>

#include "astro/AstroObject.h"

namespace orvella {

namespace {
constexpr double kDegree = 0.017453292519943295;
} // namespace

double BrightnessCalculatorUranus::magnitudeFor(const PhaseGeometry& g, const std::optional<Vec3d>& pole) {
    double phi = 0;
    if (pole)
        phi = (std::fabs(g.o.angle(*pole) / kDegree - 90) + std::fabs(g.s.angle(*pole) / kDegree - 90)) / 2;
    double a = g.alphaDegrees();
    return 5 * std::log10(g.r * g.delta) - 7.11 - 0.00084 * phi + 0.006587 * a + 0.0001045 * a * a;
}

double BrightnessCalculatorUranus::magnitude(const AstroObject& object, const Vec3d& observer, double t) {
    auto g = phaseGeometry(object, observer, t);
    if (!g) return kNoMagnitude;
    return magnitudeFor(*g, bodyPoleAtJ2000(object));
}

} // namespace orvella
