#include "astro/BrightnessCalculatorDiffuseSphere.h"

#include <cmath>
#include <numbers>

#include "astro/AstroObject.h"
#include "astro/BrightnessDecodable.h"

namespace orvella {

std::shared_ptr<BrightnessCalculatorDiffuseSphere>
BrightnessCalculatorDiffuseSphere::fromDecodable(const BrightnessDecodable& record) {
    return std::make_shared<BrightnessCalculatorDiffuseSphere>(record.H.value_or(100.0));
}

double BrightnessCalculatorDiffuseSphere::magnitudeFor(double r, double delta, double alpha) const {
    if (r * r < 0.001) return H + 5 * std::log10(delta);
    constexpr double pi = std::numbers::pi;
    double p = (std::sin(alpha) + (pi - alpha) * std::cos(alpha)) / pi;
    if (!(p > 0)) return kNoMagnitude;
    return H + 2.5 * std::log10(delta * delta * r * r / p);
}

double BrightnessCalculatorDiffuseSphere::magnitude(const AstroObject& object, const Vec3d& observer,
                                                    double t) {
    Vec3d position = object.positionAtTime(t);
    auto light = object.illuminator();
    Vec3d source = light ? light->positionAtTime(t) : Vec3d();
    PhaseGeometry g = phaseGeometry(position, observer, source);
    return magnitudeFor(g.r, g.delta, g.alpha);
}

} // namespace orvella
