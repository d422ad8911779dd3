// The sky view's desktop scale: a point looks as large on the screen as on a phone held close.

#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "app/SkyViewScale.h"
#include "platform/DefaultsAccess.h"

using namespace orvella;
using namespace orvella::test;

TEST(SkyViewScale, FromDensityAndViewingDistance) {
    struct Case {
        double pixelsPerInch, diagonal, scale;
    };
    // 24-inch 1080p (arm's length), 27-inch 4K, a 13.3-inch 1080p laptop (0.46 m), a 10-inch tablet at
    // 264 pixels per inch (0.35 m, scale 2.27).
    const Case cases[] = {{91.79, 24, 91.79 * 0.70 / (163 * 0.25)},
                          {163.18, 27, 163.18 * 0.70 / (163 * 0.25)},
                          {165.63, 13.3, 165.63 * (0.35 + 0.33 * 0.35) / (163 * 0.25)},
                          {264, 10, 264 * 0.35 / (163 * 0.25)}};
    for (const Case& c : cases)
        EXPECT_NEAR(skyViewScale(c.pixelsPerInch, c.diagonal), c.scale, 1e-9) << c.diagonal;
    EXPECT_NEAR(skyViewScale(91.79, 24), 1.577, 0.001);
    EXPECT_DOUBLE_EQ(viewingDistanceForDiagonal(40), 0.70);
    EXPECT_DOUBLE_EQ(viewingDistanceForDiagonal(6), 0.35);
    EXPECT_DOUBLE_EQ(viewingDistanceForDiagonal(15), 0.525);
}

TEST(SkyViewScale, UnknownScreensAndExtremesFallBackOrClamp) {
    const double monitor = skyViewScale(kDefaultPixelsPerInch, kDefaultDiagonalInches);
    EXPECT_DOUBLE_EQ(skyViewScale(0, 24), monitor);
    EXPECT_DOUBLE_EQ(skyViewScale(std::nan(""), 24), monitor);
    EXPECT_DOUBLE_EQ(skyViewScale(96, -1), monitor);
    EXPECT_DOUBLE_EQ(skyViewScale(5000, 24), kMaximumSkyViewScale);
    EXPECT_DOUBLE_EQ(skyViewScale(10, 24), kMinimumSkyViewScale);
}

TEST(SkyViewScale, TheUserDefaultOverridesWithinItsRange) {
    TempHome home;
    const double monitor = skyViewScaleForScreen(nullptr);
    EXPECT_NEAR(monitor, 1.577, 0.001);
    EXPECT_FALSE(skyViewScaleOverride());
    setUserDefaultsValue(Value(2.5), kSkyViewScaleKey);
    EXPECT_EQ(skyViewScaleOverride(), 2.5);
    EXPECT_DOUBLE_EQ(skyViewScaleForScreen(nullptr), 2.5);
    setUserDefaultsValue(Value(100.0), kSkyViewScaleKey);
    EXPECT_FALSE(skyViewScaleOverride());
    EXPECT_DOUBLE_EQ(skyViewScaleForScreen(nullptr), monitor);
    setUserDefaultsValue(Value(std::string("2")), kSkyViewScaleKey);
    EXPECT_FALSE(skyViewScaleOverride());
}

// A screen that tells no size, or tells the placeholder of exactly 96 pixels per inch (Xvfb's RandR
// output whatever its -dpi, many drivers), takes the default monitor's scale times its logical
// resolution over 96, as the interface does: 192 dpi doubles the sky as it doubles the interface. A
// measured size keeps the rule of density and viewing distance.
TEST(SkyViewScale, AScreenWithoutASizeFollowsTheLogicalResolution) {
    const double monitor = skyViewScale(kDefaultPixelsPerInch, kDefaultDiagonalInches);
    EXPECT_DOUBLE_EQ(skyViewScaleForLogicalDpi(96), monitor);
    EXPECT_DOUBLE_EQ(skyViewScaleForLogicalDpi(192), 2 * monitor);
    EXPECT_DOUBLE_EQ(skyViewScaleForLogicalDpi(0), monitor);
    // Xvfb -screen 0 1400x900 -dpi 96 and -dpi 192: 370 x 238 mm, 96 device pixels per inch in both.
    const double xvfb = std::hypot(370.0, 238.0) / 25.4;
    EXPECT_DOUBLE_EQ(skyViewScaleForReportedScreen(xvfb, 96.08, 96), monitor);
    EXPECT_DOUBLE_EQ(skyViewScaleForReportedScreen(xvfb, 96.08, 192), 2 * monitor);
    // No size at all.
    EXPECT_DOUBLE_EQ(skyViewScaleForReportedScreen(0, 0, 192), 2 * monitor);
    // A measured 27-inch 4K monitor at 192 dpi and a 24-inch 1080p one at 96.
    EXPECT_DOUBLE_EQ(skyViewScaleForReportedScreen(27, 163.18, 192), skyViewScale(163.18, 27));
    EXPECT_DOUBLE_EQ(skyViewScaleForReportedScreen(24, 91.79, 96), skyViewScale(91.79, 24));
}
