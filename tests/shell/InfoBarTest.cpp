/*
 * Checks the info bar's text for each display mode, and how its mode is read from the stored
 * defaults and advanced by its button. The Greenwich observer and directionOf build a scene
 * direction from a chosen azimuth and altitude, so the altazimuthal text can be checked against
 * known values. The second test needs the application and a temporary home, because the mode is
 * read from and written to the standard user defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "astro/Location.h"
#include "platform/UserDefaults.h"
#include "shell/InfoBar.h"
#include "sky/MovingObject.h"
#include "ui/Button.h"
#include "ui/kit/Label.h"

using namespace orvella;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

std::shared_ptr<Location> greenwich() {
    // Planets are loaded only when the list is empty, so homePlanet has a planet to return.
    if (MovingObject::planets().empty()) MovingObject::loadPlanets();
    return std::make_shared<Location>(51.4769 * kDeg, -0.0005 * kDeg, MovingObject::homePlanet());
}

// The scene direction of a horizontal direction (azimuth from north through east, altitude).
Vec3d directionOf(const Location& at, double jd, double azimuth, double altitude) {
    const Mat3d h = at.horizonMatrixAtTime(jd);
    // The horizon matrix rows are taken as north, west and zenith. Azimuth runs from north through
    // east, and east is minus west, which gives the minus sign: an azimuth of 90 degrees gives
    // -west, due east.
    const Vec3d north = h.row(0), west = h.row(1), zenith = h.row(2);
    return (north * std::cos(azimuth) - west * std::sin(azimuth)) * std::cos(altitude) +
           zenith * std::sin(altitude);
}

} // namespace

TEST(InfoBar, TextsOfEachMode) {
    auto at = greenwich();
    const double jd = 2460000.5;
    const Vec3d dir = directionOf(*at, jd, 123.4 * kDeg, 10 * kDeg);
    // 123.4 degrees lies within 11.25 degrees of ESE at 112.5, the nearest of the sixteen compass
    // points.
    EXPECT_EQ(InfoBar::text(InfoBarMode::altazimuthal, *at, jd, dir, 0), "  123.4° (ESE)     10.0°");
    // Due north: the azimuth reads 360.0 and the point "N".
    const Vec3d north = directionOf(*at, jd, 0, -5 * kDeg);
    EXPECT_EQ(InfoBar::text(InfoBarMode::altazimuthal, *at, jd, north, 0), "  360.0° (N)     -5.0°");
    // The rate is shown with two decimals, so 59.944 reads 59.94.
    EXPECT_EQ(InfoBar::text(InfoBarMode::frameRate, *at, jd, dir, 59.944), "59.94 fps");
    // A longitude of -0.0005 degrees is 0.0005 × 3600 = 1.8 arcseconds, written west with a
    // seconds mark.
    EXPECT_EQ(InfoBar::text(InfoBarMode::location, *at, jd, dir, 0), "51.477° N  1.8\" W");
    // 1 January 2001, 00:00 UTC (the tests run in UTC).
    auto time = InfoBar::text(InfoBarMode::time, *at, 2451910.5, dir, 0);
    ASSERT_TRUE(time.has_value());
    EXPECT_NE(time->find("2001"), std::string::npos) << *time;
    EXPECT_NE(time->find("Jan"), std::string::npos) << *time;
    EXPECT_NE(time->find("12:00"), std::string::npos) << *time; // midnight in the POSIX locale
    EXPECT_FALSE(InfoBar::text(InfoBarMode::none, *at, jd, dir, 0).has_value());
    // A mode value past the named ones gives no text, the same as none.
    EXPECT_FALSE(InfoBar::text(InfoBarMode(6), *at, jd, dir, 0).has_value());
}

TEST(InfoBar, ModesFromTheDefaultsAndTheButtonCycle) {
    test::ensureApplication();
    test::TempHome home;
    InfoBar bar;
    // A new bar starts in the time mode until the defaults are read.
    EXPECT_EQ(bar.mode(), InfoBarMode::time);
    // Nothing stored: hidden.
    bar.setupFromDefaults();
    EXPECT_EQ(bar.mode(), InfoBarMode::none);
    EXPECT_TRUE(bar.labelContainer->isHidden());
    // Out of range: hidden; 6 is kept and shows whatever the label had.
    UserDefaults::standard().set(InfoBar::kModeKey, Value(std::int64_t(9)));
    bar.setupFromDefaults();
    EXPECT_EQ(bar.mode(), InfoBarMode::none);
    UserDefaults::standard().set(InfoBar::kModeKey, Value(std::int64_t(6)));
    bar.setupFromDefaults();
    EXPECT_EQ(int(bar.mode()), 6);
    EXPECT_FALSE(bar.labelContainer->isHidden());
    auto at = greenwich();
    bar.label->setText("kept");
    // With mode 6, update leaves the label's earlier text as it was.
    bar.update(*at, 2460000.5, Vec3d(1, 0, 0), 60);
    EXPECT_EQ(bar.label->text(), "kept");
    // 6 -> time -> location -> equatorial -> altazimuthal -> frame rate -> none, each stored.
    const InfoBarMode cycle[] = {InfoBarMode::time,         InfoBarMode::location,  InfoBarMode::equatorial,
                                 InfoBarMode::altazimuthal, InfoBarMode::frameRate, InfoBarMode::none};
    for (InfoBarMode expected : cycle) {
        // Each press moves to the next mode and stores it under kModeKey. The label container is
        // hidden only for none.
        bar.barModeButton->click();
        EXPECT_EQ(bar.mode(), expected);
        EXPECT_EQ(UserDefaults::standard().integerValue(InfoBar::kModeKey), std::int64_t(expected));
        EXPECT_EQ(bar.labelContainer->isHidden(), expected == InfoBarMode::none);
    }
}
