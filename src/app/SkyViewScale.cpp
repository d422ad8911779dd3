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

double skyViewScaleForReportedScreen(double diagonalInches, double devicePixelsPerInch,
                                     double deviceLogicalDpi) {
    const bool believable =
        diagonalInches >= kMinimumBelievableDiagonal && diagonalInches <= kMaximumBelievableDiagonal &&
        devicePixelsPerInch >= kMinimumBelievableDensity && devicePixelsPerInch <= kMaximumBelievableDensity;
    // A size that makes exactly 96 pixels per inch is what servers and drivers state when they know
    // none (Xvfb's RandR output keeps it whatever -dpi says); a real monitor of that density differs from
    // the default monitor's scale by a few per cent.
    const bool placeholder = std::fabs(devicePixelsPerInch / kStandardLogicalDpi - 1) < 0.015;
    if (!believable || placeholder) return skyViewScaleForLogicalDpi(deviceLogicalDpi);
    return skyViewScale(devicePixelsPerInch, diagonalInches);
}

double skyViewScaleForScreen(const QScreen* screen) {
    if (auto scale = skyViewScaleOverride()) return *scale;
    if (!screen) return skyViewScale(0, 0);
    const QSizeF size = screen->physicalSize(); // millimetres
    const double diagonal = std::hypot(size.width(), size.height()) / kMillimetresPerInch;
    const double ratio = screen->devicePixelRatio();
    return skyViewScaleForReportedScreen(diagonal, screen->physicalDotsPerInch() * ratio,
                                         screen->logicalDotsPerInch() * ratio);
}

} // namespace orvella
