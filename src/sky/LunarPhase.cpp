#include "sky/LunarPhase.h"

#include <cmath>
#include <numbers>

#include "foundation/Localization.h"

namespace orvella {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180;
} // namespace

double flooredModulo(double x, double m) {
    double r = x - std::floor(x / m) * m;
    // Rounding can leave r == m for a tiny negative x.
    return r >= m ? 0.0 : r;
}

double moonAgeForElongation(double elongation) {
    return flooredModulo(elongation, kTwoPi) / kTwoPi * kSynodicMonth;
}

std::string phaseNameForElongation(double elongation) {
    double d = flooredModulo(elongation, kTwoPi) / kDegree;
    if (d < 12) return localizedString("New Moon");
    if (d < 78) return localizedString("Waxing Crescent");
    if (d < 102) return localizedString("First Quarter");
    if (d < 168) return localizedString("Waxing Gibbous");
    if (d < 192) return localizedString("Full Moon");
    if (d < 258) return localizedString("Waning Gibbous");
    if (d < 282) return localizedString("Last Quarter");
    if (d < 348) return localizedString("Waning Crescent");
    return localizedString("New Moon");
}

PrincipalPhase principalPhaseNearest(const std::function<double(double)>& elongationAtTime, double t) {
    double e0 = elongationAtTime(t) / kDegree;
    int k = int(flooredModulo(e0 + 45, 360) / 90) % 4;
    double target = k * 90 * kDegree;
    auto f = [&](double tau) {
        return flooredModulo(elongationAtTime(tau) - target + std::numbers::pi, kTwoPi) - std::numbers::pi;
    };
    constexpr double h = 1e-5;
    double tau = t;
    double found = t;
    for (int i = 0; i < 30; ++i) {
        double v = f(tau);
        if (std::fabs(v) < 1e-5) {
            found = tau;
            break;
        }
        if (i == 29) break;
        tau = tau - v / ((f(tau + h) - v) / h);
    }
    return {PhaseType(k), found};
}

} // namespace orvella
