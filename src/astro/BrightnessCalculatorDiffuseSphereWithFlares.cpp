#include "astro/BrightnessCalculatorDiffuseSphereWithFlares.h"

#include <algorithm>
#include <cmath>

#include "astro/AstroObject.h"
#include "astro/BrightnessDecodable.h"
#include "astro/FlareVectorCodable.h"

namespace orvella {

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kLyPerKm = 1.0570008340246156e-13;
// The reflected sunlight of a flat mirror, in square kilometres at the observer's distance.
constexpr double kMirrorConstant = 2089674526.941;

} // namespace

std::shared_ptr<BrightnessCalculatorDiffuseSphereWithFlares>
BrightnessCalculatorDiffuseSphereWithFlares::fromDecodable(const BrightnessDecodable& record) {
    auto model = std::make_shared<BrightnessCalculatorDiffuseSphereWithFlares>(record.H.value_or(100.0));
    if (record.flareVectors)
        for (const FlareVectorCodable& entry : FlareVectorCodable::listFromJson(*record.flareVectors))
            model->_flareVectors.push_back(entry.makeFlareVector());
    return model;
}

double BrightnessCalculatorDiffuseSphereWithFlares::offAxisLoss(double x) {
    if (x <= 0.25) return x;
    return 4.1526055276844 * std::pow((x - 0.25) * 2.49045436449833, 0.44062031299611) + 0.25;
}

double BrightnessCalculatorDiffuseSphereWithFlares::flareMagnitude(double theta, double elongation,
                                                                   double distanceKm) {
    const double z = std::log10(std::sin(elongation / 2) * kMirrorConstant / (distanceKm * distanceKm));
    return offAxisLoss(2 * theta / kDeg) - 2.5 * z;
}

double BrightnessCalculatorDiffuseSphereWithFlares::magnitude(const AstroObject& object,
                                                              const Vec3d& observer, double t) {
    const double diffuse = BrightnessCalculatorDiffuseSphere::magnitude(object, observer, t);
    if (_flareVectors.empty()) return std::min(diffuse, kNoMagnitude);

    std::shared_ptr<const AstroObject> light = object.illuminator();
    const Vec3d sun = light ? light->positionAtTime(t) : Vec3d(0, 0, 0);
    const Vec3d p = object.positionAtTime(t);
    const double elongation = (sun - observer).angle(p - observer);
    const double distanceKm = (p - observer).length() / kLyPerKm;

    // The normal a mirror needs to send the sunlight to the observer, in the orbital frame.
    const Vec3d bisector = ((observer - p).normalized() + (sun - p).normalized()).normalized();
    const Vec3d c = object.orbitalFrameAtTime(t) * bisector;

    double best = kNoMagnitude;
    for (const auto& flare : _flareVectors) {
        // Clamped so that a mirror aligned to the last bit does not lose its flare to rounding.
        const double theta = std::acos(std::clamp(c.dot(flare->vector), -1.0, 1.0));
        const double candidate = flareMagnitude(theta, elongation, distanceKm);
        if (candidate < best) best = candidate; // a NaN candidate never wins
    }
    return std::min(diffuse, best);
}

} // namespace orvella
