// The orbit panel for small bodies on Kepler orbits and for a planet without a periapsis time.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScreensTestSupport.h"
#include "screens/OrbitViewController.h"
#include "sky/MovingObjectCodable.h"
#include "ui/kit/Label.h"

using namespace orvella;
using namespace orvella::test;

namespace {

MovingObjectPtr keplerBody(double eccentricity) {
    return MovingObject::fromCodable(MovingObjectCodable::decode(nlohmann::json::parse(
        R"({"names":{"common":{"default":"Testbody"},"uniqueId":"a9"},"wikilinks":{},"data":{},)"
        R"("orbit":{"className":"OrbitKepler","periapsisEpoch":2451545,"periapsisDistance":2,)"
        R"("k":0.0002959122082855911,"eccentricity":)" +
        std::to_string(eccentricity) + R"(},"brightness":{"model":"asteroid","H0":5}})")));
}

class OrbitPanel : public SolarSystemScreenTest {
protected:
    std::shared_ptr<OrbitViewController> panelFor(std::shared_ptr<CelestialObject> object) {
        auto panel = std::make_shared<OrbitViewController>();
        panel->object = std::move(object);
        panel->view()->resize(320, 360);
        panel->view()->show();
        panel->beginAppearanceTransition(true, false);
        panel->endAppearanceTransition();
        return panel;
    }
};

} // namespace

// An ellipse with q = 2 AU and e = 0.1 about the Sun: a = 2.2222 AU, so a period of 1210 days by Kepler's
// third law (365.2569 a^1.5), 3 years and 114 days; periapsis on 2000-01-01 12:00.
TEST_F(OrbitPanel, Ellipse) {
    auto panel = panelFor(keplerBody(0.1));
    EXPECT_EQ(panel->orbitTitle->text(), "Orbit");
    EXPECT_EQ(panel->centerValue->text(), "Sun");
    EXPECT_EQ(panel->eccentricityValue->text(), "0.1000");
    EXPECT_EQ(panel->orbitalPeriodValue->text().substr(0, 7), "3y 114d") << panel->orbitalPeriodValue->text();
    EXPECT_FALSE(panel->semiMajorAxisRow->isHidden());
    EXPECT_FALSE(panel->periapsisDateRow->isHidden());
    EXPECT_NE(panel->periapsisDateValue->text().find("2000"), std::string::npos);
    const std::string epoch = panel->epochValue->text();
    EXPECT_NE(epoch.find("\nJD "), std::string::npos) << epoch;
    saveGrab(panel->view(), "orbit-panel-ellipse");
}

// A parabola and a hyperbola have neither a semi-major axis nor a period (the hyperbola's negative "a"
// is no distance).
TEST_F(OrbitPanel, OpenOrbitsHideAxisAndPeriod) {
    for (double e : {1.0, 1.3}) {
        auto panel = panelFor(keplerBody(e));
        EXPECT_TRUE(panel->semiMajorAxisRow->isHidden()) << e;
        EXPECT_TRUE(panel->orbitalPeriodRow->isHidden()) << e;
        EXPECT_EQ(panel->eccentricityValue->text(), e == 1.0 ? "1.0000" : "1.3000");
    }
}

// An orbit without a periapsis time hides that row.
TEST_F(OrbitPanel, NoPeriapsisTime) {
    MovingObjectPtr mars;
    for (const auto& p : MovingObject::planets())
        if (p->name() == "Mars") mars = p;
    auto panel = panelFor(mars);
    EXPECT_TRUE(panel->periapsisDateRow->isHidden());
}
