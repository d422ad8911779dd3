// The details pages as the window run installs them (the desktop services): a planet's "Moons" row and a
// star's page whose values follow the clock while no frame runs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DetailsPageSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "app/SkyViewController.h"
#include "astro/Location.h"
#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"
#include "screens/CelestialObjectTableViewController.h"
#include "screens/CoordinatesViewController.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/StarDetailsViewController.h"
#include "shell/DesktopServices.h"
#include "sky/MovingObject.h"
#include "sky/ObjectScreens.h"
#include "sky/Star.h"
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
        SkyViewController::setShared(nullptr);
        Location::setCurrent(previousLocation);
        LocalNotificationCenter::setCurrent(nullptr);
        ObjectDetailsViewController::resetPageMakers();
        ObjectScreens::reset();
        MovingObject::resetAll();
    }
    test::TempHome home;
    test::DesktopServicesRestored restored;
    std::shared_ptr<Location> previousLocation;
};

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
    auto sky = SkyViewController::shared();
    // The clock outlives whatever still holds the sky view after the test; the view gets its own
    // clock back at the end.
    auto clockHolder = std::make_shared<double>(2460000.25);
    double& clock = *clockHolder;
    struct ClockRestored {
        std::shared_ptr<SkyViewController> sky;
        std::function<double()> previous;
        ~ClockRestored() { sky->nowJulianDate = previous; }
    } restoredClock{sky, sky->nowJulianDate};
    sky->nowJulianDate = [clockHolder] { return *clockHolder; };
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
