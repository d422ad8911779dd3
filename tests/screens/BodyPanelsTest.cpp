// The properties, rotation and discovery panels for the built-in planets and a small body.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScreensTestSupport.h"
#include "astro/Rotator.h"
#include "foundation/Formatting.h"
#include "screens/BodyPanels.h"
#include "sky/MovingObjectCodable.h"
#include "ui/kit/Label.h"

using namespace orvella;
using namespace orvella::test;

namespace {

MovingObjectPtr planet(const std::string& name) {
    for (const auto& p : MovingObject::planets())
        if (p->name() == name) return p;
    return nullptr;
}

MovingObjectPtr body(const std::string& data) {
    return MovingObject::fromCodable(MovingObjectCodable::decode(nlohmann::json::parse(
        R"({"names":{"common":{"default":"Testbody"},"uniqueId":"a9"},"wikilinks":{},"data":)" + data +
        R"(,"orbit":{"className":"OrbitKepler","periapsisEpoch":2451545,"periapsisDistance":2,)"
        R"("k":0.0002959122082855911,"eccentricity":0.1},"brightness":{"model":"asteroid","H0":5}})")));
}

std::string withoutGrouping(std::string text) {
    std::erase(text, ',');
    return text;
}

template <typename Panel> std::shared_ptr<Panel> shown(MovingObjectPtr object) {
    auto panel = std::make_shared<Panel>();
    panel->object = std::move(object);
    panel->view()->resize(320, 240);
    panel->view()->show();
    panel->beginAppearanceTransition(true, false);
    panel->endAppearanceTransition();
    return panel;
}

class BodyPanels : public SolarSystemScreenTest {};

} // namespace

// The Earth is oblate: mean, equatorial (6378.14 km) and polar (6356.75 km) radii, flattening 0.0034
// (WGS 84: 1/298.257), mass 5.9724e24 kg; its angular diameter from its surface is not defined.
TEST_F(BodyPanels, OblateEarth) {
    auto panel = shown<PropertiesViewController>(MovingObject::homePlanet());
    EXPECT_EQ(withoutGrouping(panel->equatorialRadiusValue->text()), "6378.1 km");
    EXPECT_EQ(withoutGrouping(panel->polarRadiusValue->text()), "6356.8 km");
    EXPECT_EQ(panel->flatteningValue->text(), "0.0034");
    EXPECT_TRUE(panel->dimensionsRow->isHidden());
    EXPECT_FALSE(panel->flatteningRow->isHidden());
    EXPECT_EQ(panel->massValue->text(), "5.9724 × 10²⁴ kg");
    EXPECT_EQ(panel->angularDiameterValue->text(), "");
    saveGrab(panel->view(), "properties-earth");
}

// Venus is a sphere: only the mean radius, and its angular diameter from the observer, which always lies
// between 9.7" (superior conjunction) and 66" (inferior conjunction).
TEST_F(BodyPanels, SphericalVenus) {
    auto panel = shown<PropertiesViewController>(planet("Venus"));
    EXPECT_EQ(withoutGrouping(panel->meanRadiusValue->text()), "6051.8 km");
    for (QWidget* row :
         {panel->equatorialRadiusRow, panel->polarRadiusRow, panel->flatteningRow, panel->dimensionsRow})
        EXPECT_TRUE(row->isHidden());
    const double shown = std::stod(panel->angularDiameterValue->text());
    const double distance = (planet("Venus")->positionAtTime(sky->date) - sky->camera).length();
    EXPECT_NEAR(shown, 2 * std::asin(6051.8 * MovingObject::kLightYearsPerKm / distance) * 206264.806, 0.01);
    EXPECT_GT(shown, 9.7);
    EXPECT_LT(shown, 66);
    EXPECT_EQ(panel->angularDiameterValue->text().back(), '"');
}

// A triaxial body shows only its dimensions; without a mass the mass row is hidden.
TEST_F(BodyPanels, TriaxialBody) {
    auto object = body(R"({"radii":[13,11,9]})");
    ASSERT_TRUE(object && object->radii());
    auto panel = shown<PropertiesViewController>(object);
    EXPECT_FALSE(panel->dimensionsRow->isHidden());
    EXPECT_FALSE(panel->dimensionsValue->text().empty());
    for (QWidget* row : {panel->meanRadiusRow, panel->equatorialRadiusRow, panel->polarRadiusRow,
                         panel->flatteningRow, panel->massRow})
        EXPECT_TRUE(row->isHidden());
}

// The Earth's pole is 23.4393 degrees from the ecliptic pole (the obliquity of J2000.0, 23 deg 26' 21.4");
// a rotator without a known axis or period reads "?".
TEST_F(BodyPanels, Rotation) {
    auto earth = shown<RotationViewController>(MovingObject::homePlanet());
    EXPECT_EQ(earth->axialTiltValue->text(), "23.4393°");
    EXPECT_EQ(earth->sideralDayValue->text(),
              durationString(MovingObject::homePlanet()->rotator()->rotationPeriod()));
    EXPECT_NE(earth->sideralDayValue->text().find("23h 56m 4s"), std::string::npos); // 23h 56m 4.1s

    auto object = body("{}");
    object->_rotator = std::make_shared<Rotator>();
    auto unknown = shown<RotationViewController>(object);
    EXPECT_EQ(unknown->sideralDayValue->text(), "?");
    EXPECT_EQ(unknown->axialTiltValue->text(), "?");
}

// The discovery panel lists the discoverers one a line; without a date it is hidden.
TEST_F(BodyPanels, Discovery) {
    auto found = shown<DiscoveryViewController>(body(
        R"({"discoverers":["Clyde W. Tombaugh","  "],"discoveryDateComponents":{"year":1930,"month":2,"day":18}})"));
    EXPECT_FALSE(found->view()->isHidden());
    EXPECT_EQ(found->titleLabel->text(), "Discovery");
    EXPECT_NE(found->discoveryDateLabel->text().find("1930"), std::string::npos);
    EXPECT_EQ(found->discovererLabel->text(), "Clyde W. Tombaugh");

    auto mars = shown<DiscoveryViewController>(planet("Mars"));
    EXPECT_TRUE(mars->view()->isHidden());
}
