#pragma once
// The Moon: a cubic in the phase angle (radians) scaled by the distance from the observer,
// m = -12.774 + 1.9227 a - 0.5856 a^2 + 0.2765 a^3 + 5 log10(d / 384399 km).

#include "astro/BrightnessCalculator.h"

namespace orvella {

class BrightnessCalculatorMoon : public BrightnessCalculator {
public:
    // 99 without illuminator.
    double magnitude(const AstroObject& object, const Vec3d& observer, double t) override;
    double absoluteMagnitude() const override { return 0.21; }
    // Apparent magnitude and H.
    std::vector<ObjectDetailsDelegate::Entry> detailEntries(const AstroObject& object, const Vec3d& observer,
                                                            double t) override;

    // The law for a known geometry: d2 the squared distance from the observer in square light-years,
    // alpha in radians.
    static double magnitudeFor(double d2, double alpha);
};

} // namespace orvella
