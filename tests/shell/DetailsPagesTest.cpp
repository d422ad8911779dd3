// The details pages as the window run installs them (the desktop services): a planet's "Moons" row, a
// star's page whose values follow the clock while no frame runs, and a planet's position page at the
// moment of the sky it is opened from.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DetailsPageSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "app/SkyViewController.h"
#include "astro/Location.h"
#include "catalog/Cursor.h"
#include "catalog/StarDatabase.h"
#include "gpu/HeadlessContext.h"
#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"
#include "screens/CelestialObjectTableViewController.h"
#include "screens/CoordinatesViewController.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/PositionDetailsViewController.h"
#include "screens/StarDetailsViewController.h"
#include "shell/DesktopServices.h"
#include "shell/SkyComposition.h"
#include "sky/MovingObject.h"
#include "sky/ObjectScreens.h"
#include "sky/Star.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TableView.h"

using namespace orvella;

namespace {

// The desktop services installed as the window run installs them, the built-in solar system and stars,
// and an observer at Greenwich; everything forgotten afterwards.
class InstalledDetailsPages : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        installDesktopServices();
        Star::loadStars();
        MovingObject::resetAll();
        MovingObject::loadPlanets();
        MovingObject::loadMoons();
        previousLocation = Location::current();
        const double deg = M_PI / 180;
        Location::setCurrent(
            std::make_shared<Location>(51.4769 * deg, -0.0005 * deg, MovingObject::homePlanet()));
    }
    void TearDown() override {
        if (clockedSky) clockedSky->nowJulianDate = previousClock;
        clockedSky.reset();
        SkyViewController::setShared(nullptr);
        Location::setCurrent(previousLocation);
        LocalNotificationCenter::setCurrent(nullptr);
        ObjectDetailsViewController::resetPageMakers();
        ObjectScreens::reset();
        MovingObject::resetAll();
    }
    // The shared sky view's clock, starting at `start`; the view gets its own clock back at the end.
    // The clock is shared with the view's hook, so whatever still calls it after the test reads a live
    // value.
    double& clockOfSky(double start) {
        clockedSky = SkyViewController::shared();
        previousClock = clockedSky->nowJulianDate;
        *clock = start;
        clockedSky->nowJulianDate = [clock = clock] { return *clock; };
        return *clock;
    }

    test::TempHome home;
    test::DesktopServicesRestored restored;
    std::shared_ptr<Location> previousLocation;
    std::shared_ptr<double> clock = std::make_shared<double>(0);
    std::shared_ptr<SkyViewController> clockedSky;
    std::function<double()> previousClock;
};

std::string valueOf(const std::vector<ObjectDetailsDelegate::Section>& sections, const std::string& title) {
    for (const auto& section : sections)
        for (const auto& entry : section.entries)
            if (entry.title == title && entry.subTitle) return *entry.subTitle;
    return {};
}

} // namespace

TEST_F(InstalledDetailsPages, MarsMoonsRowPushesTheListOfItsMoons) {
    MovingObjectPtr mars;
    for (const auto& planet : MovingObject::planets())
        if (planet->name() == "Mars") mars = planet;
    ASSERT_TRUE(mars);
    auto page = std::dynamic_pointer_cast<ObjectDetailsViewController>(mars->detailsViewController());
    ASSERT_TRUE(page);
    auto navigation = std::make_shared<ui::NavigationController>(page);
    navigation->view()->resize(360, 640);
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();

    const auto moonsRow = test::rowTitled(*page, "Moons");
    ASSERT_TRUE(moonsRow);
    page->tableView()->userSelectedRow(*moonsRow);

    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto list =
        std::dynamic_pointer_cast<CelestialObjectTableViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(list);
    EXPECT_EQ(test::namesOf(list->objects), (std::vector<std::string>{"Phobos", "Deimos"}));
}

// "Now" on, no frame runs (a menu covers the sky): two minutes later by the clock, the star page's
// one-second refresh shows the altitude at the new moment.
TEST_F(InstalledDetailsPages, StarPageAltitudeMovesWithTheClockWhileTheSkyIsCovered) {
    double& clock = clockOfSky(2460000.25);
    auto sky = SkyViewController::shared();
    sky->setNowFlag(true);
    sky->updateDate();
    ASSERT_EQ(sky->julianDate(), clock);

    const StarPtr vega = test::starNamed("Vega");
    ASSERT_TRUE(vega);
    auto page = test::openStarPage(vega);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->coordinatesController);
    const std::string before = page->coordinatesController->altitudeValue->text();

    clock += 2.0 / 1440;
    manualMainQueue()->advance(1.0);
    EXPECT_EQ(sky->julianDate(), clock);
    EXPECT_NE(page->coordinatesController->altitudeValue->text(), before);
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
}

// The sky stopped at 2027-08-02 10:00:53 UT over Luxor (25.6872 N, 32.6396 E) while the clock reads
// 2026-12-15: Jupiter's position page, opened from its details page, shows Jupiter at the sky's moment,
// and its refresh a second later stays there. Reference: the Swiss Ephemeris 2.10 (swetest, with its
// JPL DE431 file), Jupiter's geometric topocentric place in the ICRS at that moment, RA 10h 13m 54.857s,
// Dec +11° 55' 31.79", 6.3234077 AU, altitude 66.414 degrees. At the clock's moment Jupiter stands
// some 4.5 degrees away, at RA 9h 56m.
TEST_F(InstalledDetailsPages, PlanetPositionPageShowsTheStoppedSkysMoment) {
    const double deg = M_PI / 180;
    Location::setCurrent(
        std::make_shared<Location>(25.6872 * deg, 32.6396 * deg, MovingObject::homePlanet()));
    double& clock = clockOfSky(2461390.5); // 2026-12-15 00:00 UT
    auto sky = SkyViewController::shared();
    const double stopped = 2461619.5 + (10 * 3600 + 0 * 60 + 53) / 86400.0; // 2027-08-02 10:00:53 UT
    sky->timeChangedTo((stopped - 2451910.5) * 86400);
    ASSERT_FALSE(sky->nowFlag());

    MovingObjectPtr jupiter;
    for (const auto& planet : MovingObject::planets())
        if (planet->name() == "Jupiter") jupiter = planet;
    ASSERT_TRUE(jupiter);
    auto details = std::dynamic_pointer_cast<ObjectDetailsViewController>(jupiter->detailsViewController());
    ASSERT_TRUE(details);
    auto navigation = std::make_shared<ui::NavigationController>(details);
    navigation->view()->resize(360, 640);
    navigation->beginAppearanceTransition(true, false);
    navigation->endAppearanceTransition();
    const auto positionRow = test::rowTitled(*details, "Position (J2000.0)");
    ASSERT_TRUE(positionRow);
    const std::string detailsValue = valueOf(details->delegate().sections, "Position (J2000.0)");
    details->tableView()->userSelectedRow(*positionRow);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto page =
        std::dynamic_pointer_cast<PositionDetailsViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(page);

    const double referenceRa = (10 + 13 / 60.0 + 54.857 / 3600) * 15 * deg;
    const double referenceDec = (11 + 55 / 60.0 + 31.79 / 3600) * deg;
    const Vec3d reference(std::cos(referenceDec) * std::cos(referenceRa),
                          std::cos(referenceDec) * std::sin(referenceRa), std::sin(referenceDec));
    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh);
        const auto& sections = page->delegate().sections;
        const std::string equatorial = valueOf(sections, "Equatorial");
        EXPECT_LT(test::arcsecondsBetween(test::parseRaDec(equatorial), reference), 5) << equatorial;
        EXPECT_EQ(equatorial, detailsValue);
        const std::string horizontal = valueOf(sections, "Altazimuthal");
        const double altitude = std::stod(horizontal.substr(horizontal.rfind("  ") + 2));
        EXPECT_NEAR(altitude, 66.414, 0.01) << horizontal;
        // A second later by the clock (and hours, to be seen): the refresh keeps the sky's moment.
        clock += 0.25;
        manualMainQueue()->advance(1.0);
    }
    EXPECT_EQ(sky->julianDate(), stopped);
    navigation->beginAppearanceTransition(false, false);
    navigation->endAppearanceTransition();
    EXPECT_FALSE(page->timer());
}

// mu Sgr has no radius in the catalogue. Its page, opened as the window opens it with the off-screen
// pictures of a run without a window, shows it at the centre of its picture: the brightest light of the
// picture as the page shows it, not a neighbour. On 2026 December 16 the brighter lambda Sgr stands 5.4
// degrees off and the Sun 9.5 degrees.
TEST_F(InstalledDetailsPages, StarWithoutARadiusIsTheBrightestLightAtTheCentreOfItsPicture) {
    gpu::HeadlessContext::shared();
    installSkyComposition(/*offscreen=*/true);
    struct Composition {
        ~Composition() { tearDownSkyComposition(); }
    } composition;
    clockOfSky(2461390.5);
    auto sky = SkyViewController::shared();
    sky->setNowFlag(true);
    sky->updateDate();

    auto row = starDatabase()
                   ->db()
                   ->execute("select object_id from bayer_flamsteed where bayer = ? and constellation = ?",
                             {std::string("μ"), std::string("Sagittarii")})
                   ->next();
    ASSERT_TRUE(row);
    const StarPtr muSgr = Star::getObject(*row->int64AtColumn(0));
    ASSERT_TRUE(muSgr);
    ASSERT_FALSE(muSgr->_radius() > 0);
    auto page = test::openStarPage(muSgr);
    ASSERT_TRUE(page);
    const QImage picture = page->imageView()->image();
    ASSERT_FALSE(picture.isNull());
    const QImage shown =
        picture.scaled(page->imageView()->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ASSERT_GE(shown.width(), 96);
    int brightest = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            brightest = std::max(brightest, qRed(p) + qGreen(p) + qBlue(p));
        }
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            if (qRed(p) + qGreen(p) + qBlue(p) < brightest) continue;
            EXPECT_LE(std::hypot(x + 0.5 - shown.width() / 2.0, y + 0.5 - shown.height() / 2.0), 4)
                << "as bright as the brightest (" << brightest << ") at " << x << ", " << y << " of "
                << shown.width() << " x " << shown.height();
        }
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
}
