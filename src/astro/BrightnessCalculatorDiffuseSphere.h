#pragma once
// A Lambertian sphere of absolute magnitude H: m = H + 2.5 log10(delta^2 r^2 / p(alpha)), with the phase
// function p(alpha) = (sin alpha + (pi - alpha) cos alpha) / pi. Artificial satellites use it.

#include <memory>

#include "astro/BrightnessCalculator.h"

namespace orvella {

struct BrightnessDecodable;

class BrightnessCalculatorDiffuseSphere : public BrightnessCalculator {
public:
    explicit BrightnessCalculatorDiffuseSphere(double H) : H(H) {}

    // H of the record, 100 when absent.
    static std::shared_ptr<BrightnessCalculatorDiffuseSphere>
    fromDecodable(const BrightnessDecodable& record);

    double H;

    // The light source is the illuminator, or the Sun at the origin for a body without one.
    double magnitude(const AstroObject& object, const Vec3d& observer, double t) override;
    double absoluteMagnitude() const override { return H; }

    // The law for a known geometry: r and delta in AU, alpha in radians. Within about 0.03 AU of the light
    // source (r^2 < 0.001) the phase term is left out; a body seen exactly against the light (no lit part
    // in view) has no magnitude (99).
    double magnitudeFor(double r, double delta, double alpha) const;
};

} // namespace orvella
