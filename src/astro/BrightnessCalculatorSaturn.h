#pragma once
// Saturn with its rings, after Mallama and Hilton:
// m = 5 log10(r delta) - 8.914 - 1.825 sin b + 0.026 a - 0.378 sin b exp(-2.25 a), a the phase angle in
// degrees and b the ring tilt: the geometric mean of the Saturnicentric latitudes of the observer and
// the Sun when both lie on the same side of the ring plane, else 0.

#include "astro/BrightnessCalculator.h"

namespace orvella {

class BrightnessCalculatorSaturn : public BrightnessCalculator {
public:
    // The pole is that of the body's rotation model at J2000; a body without one is taken as seen with
    // the rings edge-on (b = 0). 99 without illuminator.
    double magnitude(const AstroObject& object, const Vec3d& observer, double t) override;
    double absoluteMagnitude() const override { return -8.914; }

    // The law for a known geometry (PhaseGeometry in AU) and the unit pole of the ring plane.
    static double magnitudeFor(const PhaseGeometry& g, const std::optional<Vec3d>& pole);
};

} // namespace orvella
