#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestSupport.h"
#include "catalog/feeds/AsteroidDownloader.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/ExoplanetDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "catalog/feeds/SatelliteDownloader.h"
#include "foundation/Bundle.h"

using namespace orvella;

namespace {

RecordFeedModel& model() {
    return dynamic_cast<RecordFeedModel&>(FeedObjectModel::shared());
}

const RecordFeedModel::Object* find(const FeedObjectList& list, const std::string& id) {
    for (const auto& o : list) {
        auto* r = dynamic_cast<const RecordFeedModel::Object*>(o.get());
        if (r && r->uniqueId() == id) return r;
    }
    return nullptr;
}

} // namespace

// A first start with no data server set and no network: every feed that ships a copy serves it.
TEST(BuiltInCopies, ServeWithoutAnyServer) {
    test::TempHome home;
    FeedObjectModel::setShared(nullptr);

    CometDownloader comets;
    EXPECT_FALSE(comets.url());
    auto cometList = model().list(MovingObjectKind::comets);
    EXPECT_GT(cometList.size(), 1000u);
    // 1P/Halley: JPL's perihelion of 1986 (JD 2446467.4) at q = 0.586 AU.
    auto* halley = find(cometList, "c1P");
    ASSERT_TRUE(halley);
    Value orbit = *halley->record().find("orbit");
    EXPECT_NEAR(*orbit.find("periapsisEpoch")->asNumber(), 2446467.4, 0.1);
    EXPECT_NEAR(*orbit.find("periapsisDistance")->asNumber(), 0.586, 0.001);
    EXPECT_EQ(halley->record().find("data")->find("thumbnail")->asString(), "cometThumb");

    ExoplanetDownloader exoplanets;
    auto planets = model().exoplanets();
    EXPECT_GT(planets.size(), 1500u);
    auto peg = std::find_if(planets.begin(), planets.end(),
                            [](const auto& p) { return p.commonName == "51 Peg b"; });
    ASSERT_NE(peg, planets.end());
    EXPECT_NEAR(peg->orbitalPeriod_d, 4.2308, 0.001); // Mayor & Queloz's 4.23-day planet
    EXPECT_TRUE(peg->distanceKnown);
    EXPECT_NEAR(peg->position.length(), 47.9, 1.0); // 14.7 pc
    // 51 Peg lies at RA 22h 57m, Dec +20 46': x > 0, y < 0, z > 0.
    EXPECT_GT(peg->position[0], 0);
    EXPECT_LT(peg->position[1], 0);
    EXPECT_GT(peg->position[2], 0);

    // The built-in element sets are years old: accepted, but none is recent enough to keep.
    SatelliteDownloader satellites;
    EXPECT_TRUE(satellites.bundlePath());
    EXPECT_TRUE(model().list(MovingObjectKind::satellites).empty());

    // The asteroid feed has no copy of its own; the object model's built-in asteroid file is separate.
    AsteroidDownloader asteroids;
    EXPECT_FALSE(asteroids.bundlePath());
    EXPECT_TRUE(model().list(MovingObjectKind::asteroids).empty());
    auto decoded = model().movingObjectsFromFile(
        AsteroidsFile::decode(test::readTextFile(*bundleResource("asteroids", "json"))));
    ASSERT_TRUE(find(decoded, "a1"));
    EXPECT_EQ(find(decoded, "a4")->record().find("names")->find("common")->find("default")->asString(),
              "Vesta");
    FeedObjectModel::setShared(nullptr);
}
