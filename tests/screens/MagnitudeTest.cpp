// The brightness panel for Sirius and a comet, and the magnitude page of Mars, at J2000.0 from Greenwich.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScreensTestSupport.h"
#include "screens/MagnitudeViewController.h"
#include "screens/ObjectDetailsViewController.h"
#include "sky/MovingObjectCodable.h"
#include "sky/Star.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TableView.h"

using namespace orvella;
using namespace orvella::test;

namespace {

StarPtr sirius() {
    for (const auto& star : Star::searchWithString("Sirius"))
        if (star->name() == "Sirius") return star;
    return nullptr;
}

MovingObjectPtr planet(const std::string& name) {
    for (const auto& p : MovingObject::planets())
        if (p->name() == name) return p;
    return nullptr;
}

class Magnitude : public SolarSystemScreenTest {
protected:
    std::shared_ptr<MagnitudeViewController> panelFor(std::shared_ptr<CelestialObject> object) {
        auto panel = std::make_shared<MagnitudeViewController>();
        panel->object = std::move(object);
        panel->view()->resize(320, 200);
        panel->beginAppearanceTransition(true, false);
        panel->endAppearanceTransition();
        return panel;
    }
    std::shared_ptr<MagnitudeDetailsViewController> pageFor(MovingObjectPtr object) {
        auto page = std::make_shared<MagnitudeDetailsViewController>();
        page->object = std::move(object);
        page->view()->resize(360, 480);
        page->rebuild();
        return page;
    }
    const ObjectDetailsDelegate::Entry* row(MagnitudeDetailsViewController& page, const std::string& title) {
        for (const auto& e : page.delegate().sections.at(0).entries)
            if (e.title == title) return &e;
        return nullptr;
    }
};

} // namespace

// Sirius: V = -1.46 (the catalogue's -1.44 is within its photometry), absolute magnitude +1.42 at 2.64 pc,
// B-V 0.00 (Hipparcos); a star has no slope factor.
TEST_F(Magnitude, SiriusPanel) {
    auto panel = panelFor(sirius());
    EXPECT_EQ(panel->titleLabel->text(), "Brightness");
    const std::string apparent = panel->apparentMagnitudeValue->text();
    EXPECT_NEAR(std::stod(apparent), -1.46, 0.03);
    EXPECT_EQ(apparent.size(), 5u); // sign and two decimals
    EXPECT_NEAR(std::stod(panel->absoluteMagnitudeValue->text()), 1.42, 0.05);
    EXPECT_EQ(panel->absoluteMagnitudeValue->text().front(), '+');
    EXPECT_NEAR(std::stod(panel->bvColorValue->text()), 0.0, 0.015);
    EXPECT_FALSE(panel->bvColorRow->isHidden());
    EXPECT_TRUE(panel->slopeFactorRow->isHidden());
    saveGrab(panel->view(), "magnitude-sirius");
}

// A comet's panel shows its slope factor; it has no B-V index.
TEST_F(Magnitude, CometShowsItsSlopeFactor) {
    auto comet = MovingObject::fromCodable(MovingObjectCodable::decode(nlohmann::json::parse(
        R"({"names":{"common":{"default":"Testcomet"},"uniqueId":"cX"},"data":{},"wikilinks":{},)"
        R"("keywords":["comet"],"orbit":{"className":"OrbitKepler","periapsisEpoch":2451545,)"
        R"("periapsisDistance":1,"k":0.0002959122082855911,"eccentricity":0.9},)"
        R"("brightness":{"model":"comet","M1":8,"k1":10}})")));
    ASSERT_TRUE(comet);
    auto panel = panelFor(comet);
    EXPECT_FALSE(panel->slopeFactorRow->isHidden());
    EXPECT_EQ(panel->slopeFactorValue->text(), "+10.00"); // the model's k1
    EXPECT_TRUE(panel->bvColorRow->isHidden());
}

// Mars's page: its model's rows, then the limiting magnitude, the margin above it and the angular
// diameter, 5.1" at 1.85 AU (Horizons: 5.06" on 2000-01-01).
TEST_F(Magnitude, MarsPage) {
    auto page = pageFor(planet("Mars"));
    EXPECT_EQ(page->title(), "Magnitude");
    const auto& entries = page->delegate().sections.at(0).entries;
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries.front().title, "Apparent Magnitude");
    ASSERT_TRUE(row(*page, "Limiting Magnitude"));
    ASSERT_TRUE(row(*page, "Visibility"));
    const double limit = std::stod(*row(*page, "Limiting Magnitude")->subTitle);
    const double margin = std::stod(*row(*page, "Visibility")->subTitle);
    EXPECT_NEAR(limit - margin, planet("Mars")->apparentMagnitudeAtTime(sky->camera, sky->date), 0.02);
    ASSERT_TRUE(row(*page, "Angular diameter"));
    const std::string diameter = *row(*page, "Angular diameter")->subTitle;
    EXPECT_NEAR(std::stod(diameter), 5.06, 0.05) << diameter;
    EXPECT_EQ(diameter.back(), '"');
    for (const auto& e : entries)
        EXPECT_FALSE(e.onSelection) << e.title;
}

// An observer inside the body gets no angular diameter.
TEST_F(Magnitude, ObserverInsideTheBodyHasNoAngularDiameter) {
    auto page = pageFor(MovingObject::homePlanet());
    EXPECT_FALSE(row(*page, "Angular diameter"));
}

// The magnitude row of the details screen opens this page.
TEST_F(Magnitude, DetailsScreenOpensThePage) {
    ObjectDetailsViewController::registerWithObjectModel();
    auto screen = std::make_shared<ObjectDetailsViewController>(planet("Mars"));
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->view()->resize(360, 640);
    screen->rebuild();
    screen->tableView()->userSelectedRow({1, 0});
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto page =
        std::dynamic_pointer_cast<MagnitudeDetailsViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->object, planet("Mars"));
    ObjectDetailsViewController::resetPageMakers();
    ObjectScreens::reset();
}
