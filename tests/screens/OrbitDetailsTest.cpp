// The orbit page: the orbit's rows, the orbital speed as the last row, refreshed every second while shown.

#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "astro/Orbit.h"
#include "platform/DispatchQueue.h"
#include "platform/Timer.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/OrbitDetailsViewController.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TableView.h"

using namespace orvella;
using namespace orvella::test;

namespace {

class OrbitDetails : public SolarSystemScreenTest {};

} // namespace

// The Earth two days before perihelion (2000-01-03) moves at 30.29 km/s (vis-viva with a = 1.00000 AU,
// r = 0.98333 AU); the page's last row says so and follows the sky view's date every second.
TEST_F(OrbitDetails, EarthVelocityRefreshes) {
    ASSERT_TRUE(manualMainQueue());
    auto page = std::make_shared<OrbitDetailsViewController>();
    page->object = MovingObject::homePlanet();
    page->view()->resize(360, 480);
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    EXPECT_EQ(page->title(), "Orbit");
    ASSERT_EQ(page->delegate().sections.size(), 1u);
    const auto& entries = page->delegate().sections[0].entries;
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().title, "Velocity");
    const std::string speed = *entries.back().subTitle;
    EXPECT_NEAR(std::stod(speed), 30.29, 0.05) << speed;
    EXPECT_NE(speed.find("km/s"), std::string::npos);
    std::shared_ptr<Orbit> keep;
    const Orbit* orbit = OrbitDetailsViewController::describedOrbit(*page->object, keep);
    ASSERT_TRUE(orbit);
    EXPECT_EQ(entries.size(), orbit->detailsSectionAtTime(sky->date).entries.size() + 1);

    // Half a year later, near aphelion, the timer shows the slower 29.29 km/s.
    sky->date += 182;
    manualMainQueue()->advance(1.0);
    EXPECT_NEAR(std::stod(*page->delegate().sections[0].entries.back().subTitle), 29.29, 0.05);

    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    EXPECT_FALSE(page->timer());
    sky->date -= 182;
    manualMainQueue()->advance(2.0);
    EXPECT_NEAR(std::stod(*page->delegate().sections[0].entries.back().subTitle), 29.29, 0.05);
}

// The first orbit row of the details screen opens the page.
TEST_F(OrbitDetails, OpenedFromTheDetailsScreen) {
    ObjectDetailsViewController::registerWithObjectModel();
    auto screen = std::make_shared<ObjectDetailsViewController>(MovingObject::homePlanet());
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->view()->resize(360, 640);
    screen->rebuild();
    screen->tableView()->userSelectedRow({int(screen->delegate().sections.size()) - 1, 0});
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<OrbitDetailsViewController>(navigation->viewControllers().back()));
    navigation->popViewController(false);
    ObjectDetailsViewController::resetPageMakers();
    ObjectScreens::reset();
}
