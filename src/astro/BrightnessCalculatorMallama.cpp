#include "astro/BrightnessCalculatorMallama.h"

#include <cmath>

#include "astro/BrightnessDecodable.h"

namespace orvella {

std::shared_ptr<BrightnessCalculatorMallama>
BrightnessCalculatorMallama::fromDecodable(const BrightnessDecodable& record) {
    return std::make_shared<BrightnessCalculatorMallama>(
        record.polynomials.value_or(std::vector<Polynomial>{}));
}

double BrightnessCalculatorMallama::magnitudeFor(double r, double delta, double alphaDegrees) const {
    for (const Polynomial& p : polynomials) {
        if (!(p.max_alpha > alphaDegrees)) continue;
        if (p.coefficients.empty()) return kNoMagnitude;
        double sum = 0;
        for (auto c = p.coefficients.rbegin(); c != p.coefficients.rend(); ++c)
            sum = sum * alphaDegrees + *c;
        return 5 * std::log10(r * delta) + sum;
    }
    return kNoMagnitude;
}

double BrightnessCalculatorMallama::magnitude(const AstroObject& object, const Vec3d& observer, double t) {
    auto g = phaseGeometry(object, observer, t);
    if (!g) return kNoMagnitude;
    return magnitudeFor(g->r, g->delta, g->alphaDegrees());
}

double BrightnessCalculatorMallama::absoluteMagnitude() const {
    if (polynomials.empty() || polynomials.front().coefficients.empty()) return kNoMagnitude;
    return polynomials.front().coefficients.front();
}

} // namespace orvella
