#include "app/SkyViewScale.h"

#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/DefaultsAccess.h"

namespace orvella {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Reported sizes outside these are placeholders of the windowing system, not a real screen.
constexpr double kMinimumBelievableDiagonal = 4, kMaximumBelievableDiagonal = 120;
constexpr double kMinimumBelievableDensity = 40, kMaximumBelievableDensity = 800;

bool positive(double x) {
    return std::isfinite(x) && x > 0;
}

} // namespace

double viewingDistanceForDiagonal(double diagonalInches) {
    constexpr double nearDiagonal = 10, farDiagonal = 20;
    const double f = std::clamp((diagonalInches - nearDiagonal) / (farDiagonal - nearDiagonal), 0.0, 1.0);
    return kNearViewingDistance + f * (kDesktopViewingDistance - kNearViewingDistance);
}

double skyViewScale(double devicePixelsPerInch, double diagonalInches) {
    if (!positive(devicePixelsPerInch) || !positive(diagonalInches)) {
        devicePixelsPerInch = kDefaultPixelsPerInch;
        diagonalInches = kDefaultDiagonalInches;
    }
    const double scale = devicePixelsPerInch * viewingDistanceForDiagonal(diagonalInches) /
                         (kPhonePointsPerInch * kPhoneViewingDistance);
    return std::clamp(scale, kMinimumSkyViewScale, kMaximumSkyViewScale);
}

double skyViewScaleForLogicalDpi(double deviceLogicalDpi) {
    const double monitor = skyViewScale(0, 0);
    if (!positive(deviceLogicalDpi)) return monitor;
    return std::clamp(monitor * deviceLogicalDpi / kStandardLogicalDpi, kMinimumSkyViewScale,
                      kMaximumSkyViewScale);
}

std::optional<double> skyViewScaleOverride() {
    const auto v = userDefaultsDouble(kSkyViewScaleKey);
    if (!v || !std::isfinite(*v) || *v < kMinimumSkyViewScale || *v > kMaximumSkyViewScale)
        return std::nullopt;
    return v;
}

double skyViewScaleForScreen(const QScreen* screen) {
    if (auto scale = skyViewScaleOverride()) return *scale;
    if (!screen) return skyViewScale(0, 0);
    const QSizeF size = screen->physicalSize(); // millimetres
    const double diagonal = std::hypot(size.width(), size.height()) / kMillimetresPerInch;
    const double density = screen->physicalDotsPerInch() * screen->devicePixelRatio();
    if (!(diagonal >= kMinimumBelievableDiagonal && diagonal <= kMaximumBelievableDiagonal) ||
        !(density >= kMinimumBelievableDensity && density <= kMaximumBelievableDensity))
        return skyViewScaleForLogicalDpi(screen->logicalDotsPerInch() * screen->devicePixelRatio());
    return skyViewScale(density, diagonal);
}

} // namespace orvella
