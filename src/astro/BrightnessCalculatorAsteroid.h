#pragma once
// The IAU H, G system of asteroid magnitudes.

#include "astro/BrightnessCalculator.h"

namespace orvella {

class BrightnessCalculatorAsteroid : public BrightnessCalculator {
public:
    BrightnessCalculatorAsteroid(double H0, double Ga) : H0(H0), Ga(Ga) {}

    double H0; // absolute magnitude H
    double Ga; // slope parameter G

    // H0 + 5 log10(r delta) - 2.5 log10(G phi2 + (1 - G) phi1); 99 without illuminator.
    double magnitude(const AstroObject& object, const Vec3d& observer, double t) override;
    double absoluteMagnitude() const override { return H0; }
    // Apparent magnitude, illuminated fraction, H0 and Ga.
    std::vector<ObjectDetailsDelegate::Entry> detailEntries(const AstroObject& object, const Vec3d& observer,
                                                            double t) override;

    // The law for a known geometry: r and delta in AU, alpha in radians.
    double magnitudeFor(double r, double delta, double alpha) const;
};

} // namespace orvella
