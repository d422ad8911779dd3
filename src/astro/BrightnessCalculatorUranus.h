#pragma once
// Uranus with the aspect of its pole, after Mallama and Hilton:
// m = 5 log10(r delta) - 7.11 - 0.00084 f + 0.006587 a + 0.0001045 a^2, a the phase angle in degrees and
// f the mean of the absolute latitudes (degrees) of the sub-observer and sub-solar points.

#include "astro/BrightnessCalculator.h"

namespace orvella {

class BrightnessCalculatorUranus : public BrightnessCalculator {
public:
    // The pole is that of the body's rotation model at J2000; a body without one is taken as seen and lit
    // over its equator (f = 0). 99 without illuminator.
    double magnitude(const AstroObject& object, const Vec3d& observer, double t) override;
    double absoluteMagnitude() const override { return -7.11; }

    // The law for a known geometry (PhaseGeometry in AU) and the unit pole.
    static double magnitudeFor(const PhaseGeometry& g, const std::optional<Vec3d>& pole);
};

} // namespace orvella
