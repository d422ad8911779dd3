#pragma once
// A flaring satellite: a diffuse sphere plus one specular reflection per mirror-like surface. The
// apparent magnitude is the brighter of the diffuse body and the best-aligned mirror.

#include <memory>
#include <vector>

#include "astro/BrightnessCalculatorDiffuseSphere.h"
#include "astro/FlareVector.h"

namespace orvella {

class BrightnessCalculatorDiffuseSphereWithFlares : public BrightnessCalculatorDiffuseSphere {
public:
    explicit BrightnessCalculatorDiffuseSphereWithFlares(double H) : BrightnessCalculatorDiffuseSphere(H) {}

    // H of the record (100 when absent) and its flare vectors in order. The record's list was checked
    // when the record was read.
    static std::shared_ptr<BrightnessCalculatorDiffuseSphereWithFlares>
    fromDecodable(const BrightnessDecodable& record);

    std::vector<std::shared_ptr<FlareVector>> _flareVectors;

    // min(diffuse magnitude, best flare), never above 99.
    double magnitude(const AstroObject& object, const Vec3d& observer, double t) override;
    std::vector<std::shared_ptr<FlareVector>> flareVectors() const override { return _flareVectors; }

    // The flare's magnitude for a mirror misaligned by angle theta (radians) between its normal and the
    // Sun-observer bisector, with the satellite at `distanceKm` and elongation (radians) from the Sun.
    static double flareMagnitude(double theta, double elongation, double distanceKm);
    // The loss (magnitudes) of a reflection x degrees off the mirror's axis.
    static double offAxisLoss(double xDegrees);
};

} // namespace orvella
