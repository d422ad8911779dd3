#include <cmath>

#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "catalog/feeds/ExoplanetDownloader.h"
#include "platform/NotificationCenter.h"
#include "sky/Exoplanet.h"

using namespace orvella;
using namespace orvella::test;

namespace {

Value planet(ValueDict extra = {}) {
    ValueDict d{{"name", Value("51 Peg b")},
                {"position", Value(ValueList{Value(1.0), Value(2), Value(3.0)})}};
    for (auto& [k, v] : extra)
        d[k] = v;
    return Value(d);
}

} // namespace

TEST(Exoplanet, Dictionary) {
    auto e = Exoplanet::initWithDictionary(planet({{"properName", Value("Dimidium")},
                                                   {"mass_m_J", Value("0.46")},
                                                   {"distanceKnown", Value(true)},
                                                   {"detectionMethod", Value("Radial Velocity")}}));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->_position(), Vec3d(1, 2, 3));
    EXPECT_EQ(e->name(), "Dimidium");
    EXPECT_EQ(e->names(), (std::vector<std::string>{"Dimidium", "51 Peg b"}));
    EXPECT_EQ(e->stringsToSearch(), e->names());
    EXPECT_TRUE(e->matchesWithString("peg"));
    EXPECT_DOUBLE_EQ(e->mass_m_J, 0.46);
    EXPECT_TRUE(std::isnan(e->radius_r_J));
    EXPECT_TRUE(e->distanceIsMeaningful());
    EXPECT_EQ(e->pivotDistance(), 10);
    EXPECT_EQ(e->uniqueId(), ""); // never found by identifier
    EXPECT_EQ(e->summaryFieldsFromPosition(Vec3d()), e->summaryFieldsFromPosition(Vec3d(5, 6, 7)));
    EXPECT_EQ(e->summaryFieldsFromPosition(Vec3d()).front(), "Exoplanet");
    EXPECT_EQ(e->categoryThumbnail()->name, "exoplanet");

    auto plain = Exoplanet::initWithDictionary(planet());
    EXPECT_EQ(plain->name(), "51 Peg b");
    EXPECT_EQ(plain->names(), std::vector<std::string>{"51 Peg b"});
    EXPECT_FALSE(plain->distanceKnown);
    EXPECT_EQ(plain->detectionMethod, "");

    // Required keys.
    ValueDict noName = *planet().dict();
    noName.erase("name");
    EXPECT_FALSE(Exoplanet::initWithDictionary(Value(noName)));
    EXPECT_FALSE(
        Exoplanet::initWithDictionary(planet({{"position", Value(ValueList{Value(1.0), Value(2.0)})}})));

    // Numbers only as whole decimal texts.
    struct Case {
        Value value;
        bool isNumber;
    } cases[] = {{Value("1.5"), true},   {Value(1.5), false},    {Value(""), false},
                 {Value(" 1.5"), false}, {Value("1.5 "), false}, {Value("1.5x"), false}};
    for (const Case& c : cases) {
        auto x = Exoplanet::initWithDictionary(planet({{"mass_m_J", c.value}}));
        EXPECT_EQ(!std::isnan(x->mass_m_J), c.isNumber);
        if (c.isNumber) {
            EXPECT_DOUBLE_EQ(x->mass_m_J, 1.5);
        }
    }
}

// Catalogue pages are https addresses, percent-encoded.
TEST(Exoplanet, PageLinks) {
    EXPECT_EQ(Exoplanet::secureLink("http://exoplanet.eu/catalog/51 peg b/"),
              "https://exoplanet.eu/catalog/51%20peg%20b/");
    EXPECT_EQ(Exoplanet::secureLink("https://exoplanetarchive.ipac.caltech.edu/overview/51%20Peg%20b"),
              "https://exoplanetarchive.ipac.caltech.edu/overview/51%20Peg%20b");
    EXPECT_EQ(Exoplanet::secureLink("http://x.org/a?b=c d&e=ü"), "https://x.org/a?b=c%20d&e=%C3%BC");
    EXPECT_EQ(Exoplanet::secureLink("http://x.org/100%"), "https://x.org/100%25");

    ExoplanetRecord r;
    r.commonName = "HD 209458 b";
    auto e = Exoplanet::fromRecord(r);
    EXPECT_EQ(e->exoplanetEncyclopediaLink, "https://exoplanet.eu/catalog/hd_209458_b/");
    EXPECT_EQ(e->exoplanetDataExplorerLink,
              "https://exoplanetarchive.ipac.caltech.edu/overview/HD%20209458%20b");
    r.commonName = "Kepler-1658 b";
    r.exoplanetEncyclopediaLink = "http://exoplanet.eu/catalog/kepler-1658 b/";
    r.exoplanetDataExplorerLink = "http://exoplanets.org/detail/Kepler-1658_b";
    e = Exoplanet::fromRecord(r);
    EXPECT_EQ(e->exoplanetEncyclopediaLink, "https://exoplanet.eu/catalog/kepler-1658%20b/");
    EXPECT_EQ(e->exoplanetDataExplorerLink, "https://exoplanets.org/detail/Kepler-1658_b");
}

// The feed's built-in copy fills Exoplanet::array through the hand-off, which passes moving objects on.
TEST(Exoplanet, LoadFromTheBuiltInCatalogue) {
    TempHome home;
    auto movingObjects = std::make_shared<RecordFeedModel>();
    FeedObjectModel::setShared(std::make_shared<ExoplanetFeedModel>(movingObjects));
    int announcements = 0;
    ObserverToken observer(NotificationCenter::shared().addObserver(
        ExoplanetDownloader::kDataDidChange, [&](const std::string&, const Value&) { ++announcements; }));

    ExoplanetDownloader feed;
    auto planets = Exoplanet::array();
    EXPECT_GT(planets.size(), 1500u);
    EXPECT_EQ(announcements, 1);
    ExoplanetPtr peg;
    for (const auto& p : planets)
        if (p->commonName == "51 Peg b") peg = p;
    ASSERT_TRUE(peg);
    EXPECT_NEAR(peg->orbitalPeriod_d, 4.2308, 0.001);  // Mayor & Queloz (1995)
    EXPECT_NEAR(peg->_position().length(), 47.9, 1.0); // 14.7 pc (Hipparcos)
    EXPECT_TRUE(peg->distanceIsMeaningful());
    EXPECT_EQ(peg->exoplanetEncyclopediaLink, "https://exoplanet.eu/catalog/51_peg_b/");
    EXPECT_EQ(peg->exoplanetDataExplorerLink,
              "https://exoplanetarchive.ipac.caltech.edu/overview/51%20Peg%20b");

    // Moving objects still reach the model behind the hand-off.
    auto comet = std::make_shared<RecordFeedModel::Object>(Value(ValueDict{}));
    FeedObjectModel::shared().replaceMovingObjects(MovingObjectKind::comets, {comet});
    EXPECT_EQ(movingObjects->list(MovingObjectKind::comets), FeedObjectList{comet});
    FeedObjectModel::setShared(nullptr);
    Exoplanet::setArray({});
}
