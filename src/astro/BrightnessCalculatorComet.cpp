#include "astro/BrightnessCalculatorComet.h"

#include <cmath>

#include "astro/AstroObject.h"
#include "astro/BrightnessDecodable.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Units.h"

namespace orvella {

std::shared_ptr<BrightnessCalculatorComet>
BrightnessCalculatorComet::fromDecodable(const BrightnessDecodable& record) {
    double M1 = record.M1.value_or(kNoMagnitude);
    if (M1 == kNoMagnitude) return nullptr;
    return std::make_shared<BrightnessCalculatorComet>(M1, record.k1.value_or(0));
}

double BrightnessCalculatorComet::magnitudeFor(double r, double delta) const {
    return M1 + 5 * std::log10(delta) + k1 * std::log10(r);
}

double BrightnessCalculatorComet::magnitude(const AstroObject& object, const Vec3d& observer, double t) {
    auto g = phaseGeometry(object, observer, t);
    if (!g) return M1;
    return magnitudeFor(g->r, g->delta);
}

double BrightnessCalculatorComet::absoluteMagnitudeAtTime(double t, const AstroObject& object) const {
    auto light = object.illuminator();
    if (!light) return M1;
    double r = (light->positionAtTime(t) - object.positionAtTime(t)).length() / units::auInLy;
    return M1 + k1 * std::log10(r);
}

double BrightnessCalculatorComet::absoluteMagnitudeWithSunDistance2(double r2) const {
    // k1 log10(r) written with the square of r.
    return M1 + k1 / 2 * std::log10(r2 / units::auInLySquared);
}

std::vector<ObjectDetailsDelegate::Entry>
BrightnessCalculatorComet::detailEntries(const AstroObject& object, const Vec3d& observer, double t) {
    return {apparentMagnitudeEntry(object, observer, t),
            entry(localizedString("M1"), fixedDecimalString(2, M1)),
            entry(localizedString("k1"), fixedDecimalString(2, k1))};
}

} // namespace orvella
