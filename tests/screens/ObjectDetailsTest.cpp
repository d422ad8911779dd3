// The details screen of planets and moons: its sections, rows and values at J2000.0 from Greenwich, the
// table model's rows, and the navigation buttons.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QImage>

#include "../catalog/feeds/LoopbackServer.h"
#include "DetailsPageSupport.h"
#include "ScreensTestSupport.h"
#include "astro/Rotator.h"
#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/RemoteImage.h"
#include "foundation/Formatting.h"
#include "foundation/Locale.h"
#include "platform/UserDefaults.h"
#include "screens/CelestialObjectTableViewController.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/ObjectLists.h"
#include "screens/ObjectScreensRegistry.h"
#include "sky/MovingObjectCodable.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TableCell.h"
#include "ui/kit/TableView.h"

using namespace orvella;
using namespace orvella::test;

namespace {

using Section = ObjectDetailsDelegate::Section;

std::vector<std::string> titles(const Section& section) {
    std::vector<std::string> out;
    for (const auto& e : section.entries)
        out.push_back(e.title);
    return out;
}

const ObjectDetailsDelegate::Entry* find(const std::vector<Section>& sections, const std::string& title) {
    for (const auto& s : sections)
        for (const auto& e : s.entries)
            if (e.title == title) return &e;
    return nullptr;
}

std::vector<std::optional<std::string>> sectionTitles(const std::vector<Section>& sections) {
    std::vector<std::optional<std::string>> out;
    for (const auto& s : sections)
        out.push_back(s.title);
    return out;
}

MovingObjectPtr planet(const std::string& name) {
    for (const auto& p : MovingObject::planets())
        if (p->name() == name) return p;
    return nullptr;
}

// A small body on a Kepler orbit about the Sun, with extra record keys.
MovingObjectPtr body(const std::string& extra = "") {
    std::string text = R"({"names":{"common":{"default":"Testbody"},"systematic":"2001 XY","uniqueId":"a9"},)"
                       R"("data":{},"orbit":{"className":"OrbitKepler","periapsisEpoch":2451545,)"
                       R"("periapsisDistance":2,"k":0.0002959122082855911,"eccentricity":0.1},)"
                       R"("brightness":{"model":"asteroid","H0":5},"wikilinks":{})" +
                       extra + "}";
    return MovingObject::fromCodable(MovingObjectCodable::decode(nlohmann::json::parse(text)));
}

class ObjectDetails : public SolarSystemScreenTest {
protected:
    // The expected texts are British English (grouped digits, metric units), whatever locale earlier tests
    // left behind.
    void SetUp() override {
        SolarSystemScreenTest::SetUp();
        savedLocalisationLocale = localisationLocale();
        setCurrentLocaleIdentifier("en_GB");
        setLocalisationLocale(Locale::autoupdatingCurrent());
    }
    void TearDown() override {
        setCurrentLocaleIdentifier(std::nullopt);
        setLocalisationLocale(savedLocalisationLocale);
        SolarSystemScreenTest::TearDown();
    }
    std::optional<Locale> savedLocalisationLocale;
    std::shared_ptr<ObjectDetailsViewController> screenFor(const MovingObjectPtr& object) {
        auto screen = std::make_shared<ObjectDetailsViewController>(object);
        screen->view()->resize(360, 640);
        screen->rebuild();
        return screen;
    }
};

} // namespace

// Mars at J2000.0 seen from Greenwich: in Aquarius at RA 22h 02m, Dec -13.2 deg (JPL Horizons gives RA
// 22h 01m 57s, Dec -13 deg 11'); its radii 3396 and 3376 km and its mass of 6.417e23 kg; two moons.
TEST_F(ObjectDetails, MarsSectionsAndValues) {
    auto mars = planet("Mars");
    ASSERT_TRUE(mars);
    auto screen = screenFor(mars);
    const auto& sections = screen->delegate().sections;
    EXPECT_EQ(sectionTitles(sections),
              (std::vector<std::optional<std::string>>{std::nullopt, "Visibility", "Properties", "Orbit"}));
    EXPECT_TRUE(sections[0].entries.empty()); // no systematic name differing from "Mars"
    EXPECT_EQ(screen->nameLabel()->text(), "Mars");
    EXPECT_EQ(screen->title(), "Planet");

    EXPECT_EQ(titles(sections[1]),
              (std::vector<std::string>{"Magnitude", "Constellation", "Position (J2000.0)", "Visible"}));
    const std::string magnitude = *sections[1].entries[0].subTitle;
    EXPECT_EQ(magnitude.substr(0, 3), "+1."); // Horizons: +1.1
    EXPECT_EQ(magnitude.size(), 5u);
    EXPECT_EQ(sections[1].entries[1].subTitle, "Aquarius");
    const std::string position = *sections[1].entries[2].subTitle;
    EXPECT_EQ(position.substr(0, 8), "22h 02m ");
    EXPECT_NE(position.find("  -13° 1"), std::string::npos) << position;
    EXPECT_EQ(sections[1].entries[3].subTitle, "Yes"); // three hours east of the meridian at noon

    EXPECT_EQ(titles(sections[2]), (std::vector<std::string>{"Mean radius", "Equatorial radius",
                                                             "Polar radius", "Mass", "Moons"}));
    EXPECT_EQ(find(sections, "Equatorial radius")->subTitle, "3,396 km");
    EXPECT_EQ(find(sections, "Polar radius")->subTitle, "3,376 km");
    EXPECT_EQ(find(sections, "Mass")->subTitle, "6.417 × 10²³ kg");
    EXPECT_EQ(find(sections, "Moons")->subTitle, "2");
    EXPECT_TRUE(find(sections, "Moons")->onSelection);

    // Only the first orbit row leads on; every row of the page is filled.
    ASSERT_FALSE(sections[3].entries.empty());
    EXPECT_TRUE(sections[3].entries[0].onSelection);
    for (size_t i = 1; i < sections[3].entries.size(); ++i)
        EXPECT_FALSE(sections[3].entries[i].onSelection) << sections[3].entries[i].title;
    for (const auto& e : sections[1].entries)
        EXPECT_TRUE(e.onSelection || e.title == "Constellation") << e.title;

    saveGrab(screen->view(), "object-details-mars");
}

// The Moon at J2000.0: the phase section comes before visibility. The new moon of 1999-12-07 22:32 UT
// makes it 24.6 days old (the age here follows from the elongation, so it may differ by some hours);
// three days after last quarter (1999-12-29) about a quarter of it is lit.
TEST_F(ObjectDetails, MoonShowsItsPhaseAndItsPlanet) {
    auto moon = MovingObject::moon();
    ASSERT_TRUE(moon);
    auto screen = screenFor(moon);
    const auto& sections = screen->delegate().sections;
    ASSERT_GE(sections.size(), 4u);
    EXPECT_EQ(sections[1].title, "Phase");
    EXPECT_EQ(sections[2].title, "Visibility");
    EXPECT_EQ(titles(sections[1]), (std::vector<std::string>{"Phase", "Moon Age", "Illuminated Fraction"}));
    EXPECT_TRUE(sections[1].entries[0].onSelection);
    const std::string age = *sections[1].entries[1].subTitle;
    EXPECT_EQ(age.substr(age.size() - 5), " days");
    EXPECT_NEAR(std::stod(age), 24.6, 0.5);
    EXPECT_EQ(age.size(), 9u); // three significant digits
    const std::string lit = *sections[1].entries[2].subTitle;
    ASSERT_EQ(lit.back(), '%');
    double percent = std::stod(lit);
    EXPECT_GT(percent, 15);
    EXPECT_LT(percent, 35);

    const Section* properties = nullptr;
    for (const auto& s : sections)
        if (s.title == "Properties") properties = &s;
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->entries.front().title, "Planet");
    EXPECT_EQ(properties->entries.front().subTitle, "Earth");
    EXPECT_EQ(find(sections, "Radius")->subTitle, "1,737 km"); // IAU mean radius 1737.4 km
    saveGrab(screen->view(), "object-details-moon");
}

// The Earth's rotation, once its rotator is marked known: a sidereal day of 23h 56m 4s and an axial tilt
// of 23.4 degrees (the obliquity of J2000.0, 23.439 degrees) measured from the orbit's pole.
TEST_F(ObjectDetails, KnownRotationGivesSiderealDayAndTilt) {
    auto earth = MovingObject::homePlanet();
    ASSERT_TRUE(earth && earth->_rotator);
    earth->_rotator->known = true;
    auto screen = screenFor(earth);
    const auto& sections = screen->delegate().sections;
    ASSERT_TRUE(find(sections, "Sidereal day"));
    EXPECT_EQ(find(sections, "Sidereal day")->subTitle, durationString(earth->_rotator->rotationPeriod()));
    EXPECT_NEAR(earth->_rotator->rotationPeriod(), 0.99726968, 1e-6);
    ASSERT_TRUE(find(sections, "Axial Tilt"));
    EXPECT_EQ(find(sections, "Axial Tilt")->subTitle, "23.4°");

    // A period without a known axis: the day but no tilt.
    auto body1 = body();
    auto rotator = std::make_shared<RotatorFixedAxis>(2451545.0, 0.5, Vec3d(0, 0, 1));
    rotator->known = true;
    rotator->_axisIsKnown = false;
    body1->_rotator = rotator;
    auto otherScreen = screenFor(body1);
    const auto& other = otherScreen->delegate().sections;
    EXPECT_TRUE(find(other, "Sidereal day"));
    EXPECT_FALSE(find(other, "Axial Tilt"));
}

// Sizes: a sphere gives one radius, an oblate body mean, equatorial and polar radii, a triaxial one its
// dimensions.
TEST_F(ObjectDetails, RadiiRows) {
    const double km = MovingObject::kLightYearsPerKm;
    struct Case {
        Vec3d radii;
        std::vector<std::string> titles;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {Vec3d(1000, 1000, 1000), {"Radius"}, {"1,000 km"}},
        {Vec3d(2000, 2000, 1000),
         {"Mean radius", "Equatorial radius", "Polar radius"},
         {"1,500 km", "2,000 km", "1,000 km"}},
        {Vec3d(3000, 2000, 1000), {"Dimensions"}, {}},
    };
    for (const auto& c : cases) {
        auto object = body();
        object->_radii = c.radii * km;
        auto screen = screenFor(object);
        const auto& sections = screen->delegate().sections;
        const Section* properties = nullptr;
        for (const auto& s : sections)
            if (s.title == "Properties") properties = &s;
        ASSERT_TRUE(properties);
        EXPECT_EQ(titles(*properties), c.titles);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(properties->entries[i].subTitle, c.values[i]);
    }
}

// A bare body: a name row for its differing systematic name, no properties section, the orbit right
// after visibility, and only the close button on the bar (no encyclopaedia link).
TEST_F(ObjectDetails, BareBodyHasNoPropertiesSection) {
    auto object = body();
    auto screen = screenFor(object);
    const auto& sections = screen->delegate().sections;
    EXPECT_EQ(sectionTitles(sections),
              (std::vector<std::optional<std::string>>{std::nullopt, "Visibility", "Orbit"}));
    EXPECT_EQ(titles(sections[0]), std::vector<std::string>{"Name"});
    EXPECT_EQ(sections[0].entries[0].subTitle, "2001 XY");
    EXPECT_FALSE(screen->symbolLabel()->isVisibleTo(screen->view()));
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u);

    auto mars = screenFor(planet("Mars"));
    EXPECT_EQ(mars->navigationItem().rightBarButtonItems().size(), 2u); // close and encyclopaedia
}

// Rows open their pages on the navigation stack; a page without a maker leaves the stack alone.
TEST_F(ObjectDetails, RowsPushTheirPages) {
    ObjectDetailsViewController::resetPageMakers();
    std::vector<std::string> opened;
    ObjectDetailsViewController::setPageMaker(ObjectDetailsViewController::Page::orbit,
                                              [&](const MovingObjectPtr& object) {
                                                  opened.push_back(object->name());
                                                  return std::make_shared<ui::ViewController>();
                                              });
    auto mars = planet("Mars");
    auto screen = std::make_shared<ObjectDetailsViewController>(mars);
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->view()->resize(360, 640);
    screen->rebuild();
    const auto& sections = screen->delegate().sections;
    const int orbitSection = int(sections.size()) - 1;

    ui::TableView* table = screen->tableView();
    ASSERT_EQ(table->numberOfSections(), int(sections.size()));
    table->userSelectedRow({1, 0}); // magnitude: no page yet
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    table->userSelectedRow({orbitSection, 0});
    EXPECT_EQ(opened, std::vector<std::string>{"Mars"});
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    ObjectDetailsViewController::resetPageMakers();
}

// The table model: a value that is missing reads "?", only rows with an action show the chevron.
TEST_F(ObjectDetails, TableModelRows) {
    ObjectDetailsTable model;
    int selected = 0;
    model.sections = {{"Header",
                       {{"Plain", std::nullopt, std::nullopt, {}},
                        {"Action", std::string("42"), std::nullopt, [&] { ++selected; }}}}};
    ui::TableView table;
    table.resize(320, 400);
    model.attach(table);
    table.reloadData();
    EXPECT_EQ(table.headerTitle(0), "Header");
    auto* plain = table.cellForRow({0, 0});
    auto* action = table.cellForRow({0, 1});
    ASSERT_TRUE(plain && action);
    EXPECT_EQ(plain->detailTextLabel()->text(), "?");
    EXPECT_EQ(plain->accessoryType(), ui::CellAccessory::none);
    EXPECT_EQ(action->detailTextLabel()->text(), "42");
    EXPECT_EQ(action->accessoryType(), ui::CellAccessory::disclosureIndicator);
    table.userSelectedRow({0, 0});
    EXPECT_EQ(selected, 0);
    table.userSelectedRow({0, 1});
    EXPECT_EQ(selected, 1);
}

// The screen is registered for moving objects.
TEST_F(ObjectDetails, MovingObjectsHandOutTheScreen) {
    ObjectScreens::reset();
    ObjectDetailsViewController::registerWithObjectModel();
    auto screen =
        std::dynamic_pointer_cast<ObjectDetailsViewController>(planet("Mars")->detailsViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->object(), planet("Mars"));
    ObjectScreens::reset();
}

// As the application registers its screens: Mars's details page, from its object, shows two moons in its
// "Moons" row, and selecting the row pushes the list of Phobos and Deimos.
TEST_F(ObjectDetails, MoonsRowPushesTheMoonsList) {
    ObjectScreens::reset();
    ObjectDetailsViewController::resetPageMakers();
    registerObjectScreens();
    registerObjectListScreens();
    auto mars = planet("Mars");
    ASSERT_TRUE(mars);
    auto screen = std::dynamic_pointer_cast<ObjectDetailsViewController>(mars->detailsViewController());
    ASSERT_TRUE(screen);
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->view()->resize(360, 640);
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();

    const auto moonsRow = rowTitled(*screen, "Moons");
    ASSERT_TRUE(moonsRow);
    const auto& sections = screen->delegate().sections;
    EXPECT_EQ(sections[moonsRow->section].entries[moonsRow->row].subTitle, "2");
    screen->tableView()->userSelectedRow(*moonsRow);

    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto list =
        std::dynamic_pointer_cast<CelestialObjectTableViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Moons");
    EXPECT_EQ(namesOf(list->objects), (std::vector<std::string>{"Phobos", "Deimos"}));
    ObjectDetailsViewController::resetPageMakers();
    ObjectScreens::reset();
}

// Once the page is laid out, the data server's picture named after the object replaces the one shown;
// a page whose server has no picture keeps its own.
TEST_F(ObjectDetails, LaidOutPageAsksTheDataServerForItsPicture) {
    QImage served(7, 5, QImage::Format_RGB32);
    served.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    served.save(&buffer, "PNG");
    LoopbackServer server;
    const std::string marsPath = "/orvella/images/" + remoteImageFileName(*planet("Mars")->uniqueId());
    server.setHandler([&](const LoopbackServer::Request& request) {
        if (request.path == marsPath)
            return LoopbackServer::response(200, png.toStdString(), {{"Content-Type", "image/png"}});
        return LoopbackServer::response(404, "");
    });
    UserDefaults::standard().set(AppSpecific::kDataServerAddressKey, server.url("/"));

    auto mars = std::make_shared<ObjectDetailsViewController>(planet("Mars"));
    mars->view()->resize(360, 640);
    mars->view()->show(); // laid out, without any appearance
    EXPECT_TRUE(pumpMainQueueUntil([&] { return mars->imageView()->image().size() == QSize(7, 5); }));
    EXPECT_EQ(mars->imageView()->image().pixelColor(3, 2), QColor(Qt::red));

    auto venus = std::make_shared<ObjectDetailsViewController>(planet("Venus"));
    venus->view()->resize(360, 640);
    venus->view()->show();
    EXPECT_TRUE(pumpMainQueueUntil([&] { return server.requests().size() == 2; }));
    pumpMainQueueUntil([] { return false; }, 0.3); // a stray completion would arrive now
    EXPECT_NE(venus->imageView()->image().size(), QSize(7, 5));
    mars->view()->hide();
    venus->view()->hide();
    UserDefaults::standard().remove(AppSpecific::kDataServerAddressKey);
}
