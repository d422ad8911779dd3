// The coordinates panel for Sirius from the built-in star catalogue and for the Moon, at J2000.0 from
// Greenwich.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ScreensTestSupport.h"
#include "astro/Location.h"
#include "foundation/Formatting.h"
#include "screens/CoordinatesViewController.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"
#include "ui/kit/Label.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

StarPtr sirius() {
    for (const auto& star : Star::searchWithString("Sirius"))
        if (star->name() == "Sirius") return star;
    return nullptr;
}

class CoordinatesPanel : public SolarSystemScreenTest {
protected:
    std::shared_ptr<CoordinatesViewController> panelFor(std::shared_ptr<CelestialObject> object) {
        auto panel = std::make_shared<CoordinatesViewController>();
        panel->object = std::move(object);
        panel->view()->resize(320, 200);
        panel->beginAppearanceTransition(true, false);
        panel->endAppearanceTransition();
        return panel;
    }
};

} // namespace

// Sirius (Hipparcos, J2000.0): RA 06h 45m 08.9s, Dec -16 deg 42' 58", 8.6 light-years, in Canis Major.
// At 12:00 UT on 2000-01-01 (sidereal time 18h 41m 50.5s at Greenwich) it is near its lower culmination,
// below the northern horizon.
TEST_F(CoordinatesPanel, SiriusFromGreenwich) {
    auto star = sirius();
    ASSERT_TRUE(star);
    auto panel = panelFor(star);
    EXPECT_EQ(panel->raValue->text().substr(0, 10), "06h 45m 08");
    EXPECT_EQ(panel->decValue->text().substr(0, 11), "-16° 42' 5");
    EXPECT_NE(panel->distanceValue->text().find("8.6"), std::string::npos) << panel->distanceValue->text();
    EXPECT_EQ(panel->constellationValue->text(), "Canis Major");
    EXPECT_FALSE(panel->distanceRow->isHidden());

    // The altitude from the published place and sidereal time.
    const double ra = (6 + 45 / 60.0 + 8.9 / 3600) * 15 * kDeg, dec = -(16 + 42 / 60.0 + 58 / 3600.0) * kDeg;
    const double lst = (18 + 41 / 60.0 + 50.5 / 3600) * 15 * kDeg - 0.0005 * kDeg;
    const double lat = 51.4769 * kDeg;
    const double altitude =
        std::asin(std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(lst - ra)) / kDeg;
    EXPECT_LT(altitude, -50);
    const std::string shown = panel->altitudeValue->text();
    EXPECT_NEAR(std::stod(shown), altitude, 0.05) << shown;
    EXPECT_EQ(panel->azimuthValue->text().substr(0, 4), "(N) ");
    saveGrab(panel->view(), "coordinates-sirius");
}

// The Moon's direction is taken from the observer, not from the Earth's centre: its parallax (about a
// degree) moves it.
TEST_F(CoordinatesPanel, MoonIncludesTheObserversOffset) {
    auto moon = MovingObject::moon();
    auto panel = panelFor(moon);
    const Vec3d geocentric =
        moon->positionAtTime(sky->date) - MovingObject::homePlanet()->positionAtTime(sky->date);
    EXPECT_NE(panel->raValue->text(), raString(std::atan2(geocentric[1], geocentric[0])));
    EXPECT_NE(panel->distanceValue->text().find("km"), std::string::npos) << panel->distanceValue->text();
    EXPECT_FALSE(panel->distanceRow->isHidden());
    EXPECT_FALSE(panel->constellationValue->text().empty());
}

// Distances in the unit that suits them, with four significant figures: the Sun at 0.98333 AU on
// 2000-01-01 12:00 (Meeus, Astronomical Algorithms, ch. 25), Sirius at 8.6 light-years.
TEST_F(CoordinatesPanel, DistancesHaveFourSignificantFigures) {
    auto sun = Star::getSun();
    ASSERT_TRUE(sun);
    EXPECT_EQ(panelFor(sun)->distanceValue->text(), "0.9833 AU (147.1 million km)");
    const std::string star = panelFor(sirius())->distanceValue->text();
    EXPECT_EQ(star.rfind("8.6", 0), 0u) << star;
    EXPECT_EQ(star.size(), std::string("8.6xx ly").size()) << star;
}

// Due north reads 360 degrees with the point "N"; the other quarters count through east.
TEST_F(CoordinatesPanel, AzimuthCountsFromNorthThroughEast) {
    EXPECT_DOUBLE_EQ(CoordinatesViewController::azimuthFromNorth(1, 0), 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(CoordinatesViewController::azimuthFromNorth(0, -1), std::numbers::pi / 2); // east
    EXPECT_DOUBLE_EQ(CoordinatesViewController::azimuthFromNorth(-1, 0), std::numbers::pi);
    EXPECT_DOUBLE_EQ(CoordinatesViewController::azimuthFromNorth(0, 1), 3 * std::numbers::pi / 2); // west
    EXPECT_EQ(compassPointName(2 * std::numbers::pi, true), "N");
    EXPECT_EQ(angleString(2 * std::numbers::pi, 4), "360°");
}

// A page hands its panels the date and the place it read for the refresh: Sirius seen from 51.4769 deg
// south at the same moment is about 22 degrees below the horizon instead of more than 50 (the altitude
// from the published place and sidereal time), while the current location stays Greenwich.
TEST_F(CoordinatesPanel, ShowsThePlaceItIsHandedNotTheCurrentOne) {
    auto star = sirius();
    ASSERT_TRUE(star);
    auto panel = panelFor(star);
    const auto current = Location::current();
    auto south = std::make_shared<Location>(-51.4769 * kDeg, -0.0005 * kDeg, MovingObject::homePlanet());
    panel->update(sky->date, south);

    const double ra = (6 + 45 / 60.0 + 8.9 / 3600) * 15 * kDeg, dec = -(16 + 42 / 60.0 + 58 / 3600.0) * kDeg;
    const double lst = (18 + 41 / 60.0 + 50.5 / 3600) * 15 * kDeg - 0.0005 * kDeg;
    const double lat = -51.4769 * kDeg;
    const double altitude =
        std::asin(std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(lst - ra)) / kDeg;
    EXPECT_GT(altitude, -30);
    const std::string shown = panel->altitudeValue->text();
    EXPECT_NEAR(std::stod(shown), altitude, 0.05) << shown;
    EXPECT_EQ(Location::current(), current);
    // The panel's own refresh reads the current place again.
    panel->update();
    EXPECT_LT(std::stod(panel->altitudeValue->text()), -50);
}
