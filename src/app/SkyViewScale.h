#pragma once
// How many device pixels the sky view gives one of its points on a desktop screen.
//
// Sky sizes (star sprites, labels, line widths, touch radii) are in points chosen for a phone held at
// reading distance. A point should look as large on the desktop as it does there, so the scale is the
// ratio of the angle a point subtends on the phone to the angle a device pixel subtends on this screen:
//
//     scale = (device pixels per inch) x (viewing distance) / (kPhonePointsPerInch x kPhoneViewingDistance)
//
// with the viewing distance from the screen's size (arm's length for a desktop monitor, nearer for a
// laptop or a tablet). A 24-inch 1920 x 1080 monitor (91.8 pixels per inch) read at 0.70 m gives 1.58.
// The user default "skyViewScale" (pixels per point) overrides the computed value.

#include <optional>

class QScreen;

namespace orvella {

// A phone's points per inch and the distance it is held at, close to the eye (metres).
inline constexpr double kPhonePointsPerInch = 163;
inline constexpr double kPhoneViewingDistance = 0.25;
// Arm's length at a desktop monitor, and the nearest distance a screen is read at (metres).
inline constexpr double kDesktopViewingDistance = 0.70;
inline constexpr double kNearViewingDistance = 0.35;
// The monitor assumed where the screen tells nothing of its size (off-screen pictures): 24 inches,
// 1920 x 1080.
inline constexpr double kDefaultDiagonalInches = 24;
inline constexpr double kDefaultPixelsPerInch = 91.79;
// The user default that overrides the scale, and the range in which it and the computed scale are kept.
inline constexpr const char* kSkyViewScaleKey = "skyViewScale";
inline constexpr double kMinimumSkyViewScale = 0.5;
inline constexpr double kMaximumSkyViewScale = 8;

// The distance (metres) a screen of this diagonal (inches) is read at: arm's length from 20 inches up,
// kNearViewingDistance at 10 inches and below, straight in between.
double viewingDistanceForDiagonal(double diagonalInches);

// Device pixels per point for a screen of this density (device pixels per inch) and diagonal (inches),
// within the scale range; the default monitor's scale when either is not a positive number.
double skyViewScale(double devicePixelsPerInch, double diagonalInches);

// The logical resolution at which the interface is drawn at its own size (Qt's device pixel ratio 1).
inline constexpr double kStandardLogicalDpi = 96;

// The scale on a screen that tells nothing of its size (Xvfb, many virtual machines and projectors):
// the default monitor's, multiplied as the interface is by the screen's logical resolution in device
// pixels (its logical DPI times its device pixel ratio) over 96. The sky and the interface then grow
// together: at 192 dpi both are twice their 96-dpi size.
double skyViewScaleForLogicalDpi(double deviceLogicalDpi);

// The scale for a screen as the windowing system reports it: its diagonal (inches), its density and its
// logical resolution (both in device pixels per inch). A believable size gives skyViewScale; no size, an
// unbelievable one or the placeholder density of exactly 96 gives skyViewScaleForLogicalDpi.
double skyViewScaleForReportedScreen(double diagonalInches, double devicePixelsPerInch,
                                     double deviceLogicalDpi);

// The override stored in the user defaults, when it is a number within the scale range.
std::optional<double> skyViewScaleOverride();

// The scale for this screen (its physical size and density as the windowing system reports them, a
// pixel density being device pixels: Qt's physical dots times the device pixel ratio) through
// skyViewScaleForReportedScreen; the default monitor's when there is no screen. The override wins.
double skyViewScaleForScreen(const QScreen* screen);

} // namespace orvella
