#pragma once
// The total magnitude of a comet: m = M1 + 5 log10(delta) + k1 log10(r), distances in AU.

#include <memory>

#include "astro/BrightnessCalculator.h"

namespace orvella {

struct BrightnessDecodable;

class BrightnessCalculatorComet : public BrightnessCalculator {
public:
    BrightnessCalculatorComet(double M1, double k1) : M1(M1), k1(k1) {}

    // M1 and k1 of the record (k1 0 when absent). Nothing when the record has no M1 (or M1 is 99): the
    // law cannot be evaluated without it.
    static std::shared_ptr<BrightnessCalculatorComet> fromDecodable(const BrightnessDecodable& record);

    double M1; // total absolute magnitude
    double k1; // brightness slope

    // M1 without illuminator.
    double magnitude(const AstroObject& object, const Vec3d& observer, double t) override;
    double absoluteMagnitude() const override { return M1; }
    double slopeFactor() const override { return k1; }
    // Apparent magnitude, M1 and k1.
    std::vector<ObjectDetailsDelegate::Entry> detailEntries(const AstroObject& object, const Vec3d& observer,
                                                            double t) override;

    // The magnitude seen from 1 AU: M1 + k1 log10(r / AU), r the distance from the illuminator at t; M1
    // without illuminator.
    double absoluteMagnitudeAtTime(double t, const AstroObject& object) const;
    // The same from the squared distance from the Sun in square light-years: M1 + k1 / 2 log10(r^2 / AU^2).
    // The slope is k1 here too. The total-magnitude law is m = M1 + 5 log10(delta) + k1 log10(r); a fixed
    // 5 log10(r) (2.5 log10 of r^2) would be that law only for k1 = 5, and would give another magnitude
    // at 1 AU than absoluteMagnitudeAtTime for the same comet at the same distance.
    double absoluteMagnitudeWithSunDistance2(double r2) const;

    // The law for a known geometry: r and delta in AU.
    double magnitudeFor(double r, double delta) const;
};

} // namespace orvella
