#pragma once
// Planetary magnitudes of Mallama and Hilton: m = 5 log10(r delta) + c0 + c1 a + c2 a^2 + ..., a the
// phase angle in degrees, with one polynomial per range of phase angles. The coefficients come from the
// planet file; none are built in.

#include <memory>
#include <vector>

#include "astro/BrightnessCalculator.h"

namespace orvella {

struct BrightnessDecodable;

class BrightnessCalculatorMallama : public BrightnessCalculator {
public:
    // One range of the law: valid for phase angles below max_alpha (degrees); coefficients c0, c1, ...
    // of the polynomial in the phase angle in degrees (at least one).
    struct Polynomial {
        double max_alpha = 0;
        std::vector<double> coefficients;

        friend bool operator==(const Polynomial&, const Polynomial&) = default;
    };

    BrightnessCalculatorMallama() = default;
    explicit BrightnessCalculatorMallama(std::vector<Polynomial> polynomials)
        : polynomials(std::move(polynomials)) {}

    // The record's polynomials, or none.
    static std::shared_ptr<BrightnessCalculatorMallama> fromDecodable(const BrightnessDecodable& record);

    std::vector<Polynomial> polynomials;

    // The first polynomial (in list order) whose max_alpha exceeds the phase angle; 99 when none does or
    // the body has no illuminator.
    double magnitude(const AstroObject& object, const Vec3d& observer, double t) override;
    // c0 of the first polynomial; 99 when there is none.
    double absoluteMagnitude() const override;

    // The law for a known geometry: r and delta in AU, alpha in degrees.
    double magnitudeFor(double r, double delta, double alphaDegrees) const;
};

} // namespace orvella
