// The position page: a direction in four coordinate systems, at the sky's moment.

#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "astro/Astronomy.h"
#include "foundation/Formatting.h"
#include "foundation/Time.h"
#include "screens/PositionDetailsViewController.h"

using namespace orvella;
using namespace orvella::test;

namespace {

class PositionDetails : public SolarSystemScreenTest {
protected:
    std::vector<std::string> texts(const Vec3d& d) {
        std::vector<std::string> out;
        for (const auto& e : PositionDetailsViewController::rows(d, *Location::current(), sky->date))
            out.push_back(*e.subTitle);
        return out;
    }
};

Vec3d galacticAxis(int axis) {
    const Mat4d& g = galacticMatrix();
    return Vec3d(g.at(0, axis), g.at(1, axis), g.at(2, axis));
}

} // namespace

// The north celestial pole: declination +90 degrees, ecliptic latitude 90 degrees minus the obliquity of
// J2000.0 (23.439291 degrees), i.e. 66.560709 degrees.
TEST_F(PositionDetails, CelestialPole) {
    const auto rows = texts(Vec3d(0, 0, 1));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_NE(rows[0].find("+90° 00' 00.0\""), std::string::npos) << rows[0];
    const auto ecliptic = rows[2];
    const auto blank = ecliptic.find("  ");
    EXPECT_EQ(ecliptic.substr(0, blank), "90°");
    EXPECT_NEAR(std::stod(ecliptic.substr(blank + 2)), 66.560709, 2e-6) << ecliptic;
}

// The galactic axes: the north galactic pole is at latitude +90; the centre at longitude and latitude 0;
// a direction towards longitude 270 is not written as -90.
TEST_F(PositionDetails, GalacticAxes) {
    EXPECT_NE(texts(galacticAxis(2))[3].find("  90°"), std::string::npos) << texts(galacticAxis(2))[3];
    const std::string centre = texts(galacticAxis(0))[3];
    EXPECT_EQ(centre.substr(0, 1), "0") << centre;
    EXPECT_NEAR(std::stod(centre.substr(centre.find("  ") + 2)), 0, 1e-6) << centre;
    const std::string west = texts(galacticAxis(1) * -1.0)[3];
    EXPECT_EQ(west.substr(0, 5), "270°") << west;
    for (const auto& axis : {galacticAxis(1) * -1.0, Vec3d(0.3, -1, 0.2), Vec3d(-1, -0.01, 0)}) {
        EXPECT_NE(texts(axis)[2].front(), '-') << texts(axis)[2];
        EXPECT_NE(texts(axis)[3].front(), '-') << texts(axis)[3];
    }
}

// The page reads the sky view's moment, whatever the clock says; it refreshes while shown.
TEST_F(PositionDetails, ShowsTheSkyViewsMoment) {
    sky->date = 2415020.0; // 1900
    auto page = std::make_shared<PositionDetailsViewController>();
    page->object = MovingObject::moon();
    page->view()->resize(360, 480);
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    EXPECT_EQ(page->title(), "Coordinates");
    EXPECT_TRUE(page->timer());
    const auto& entries = page->delegate().sections.at(0).entries;
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].title, "Equatorial");
    EXPECT_EQ(entries[4].title, "Distance");
    const double t = sky->date;
    auto location = Location::current();
    const Vec3d d = MovingObject::moon()->positionAtTime(t) - MovingObject::homePlanet()->positionAtTime(t) -
                    location->positionAtTime(t);
    EXPECT_EQ(*entries[0].subTitle, raString(std::atan2(d[1], d[0])) + "  " +
                                        decString(std::atan2(d[2], std::sqrt(d[0] * d[0] + d[1] * d[1]))));
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    EXPECT_FALSE(page->timer());
}
