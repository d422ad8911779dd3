#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/Bundle.h"
#include "sky/Exoplanet.h"
#include "sky/MovingObject.h"

using namespace orvella;

namespace {

std::string builtInComets() {
    auto path = bundleResource("comets", "json");
    EXPECT_TRUE(path.has_value());
    return path ? test::readTextFile(*path) : "";
}

void forgetModels() {
    FeedObjectModel::setShared(nullptr);
    Exoplanet::setArray({});
    MovingObject::resetAll();
}

} // namespace

// The object model's two registrations (moving objects, exoplanets) may run in either order; afterwards a
// comet refresh reaches the comet list and the exoplanet list is filled.
TEST(FeedHandOff, BothFeedsReachTheirListsInEitherOrder) {
    test::TempHome home;
    const std::string comets = builtInComets();
    ASSERT_FALSE(comets.empty());
    // A comet feed of this test's own: the shared one is the start-up's, which loads its list when made.
    CometDownloader cometFeed;
    for (bool exoplanetsFirst : {true, false}) {
        SCOPED_TRACE(exoplanetsFirst ? "exoplanets first" : "moving objects first");
        forgetModels();
        if (exoplanetsFirst) Exoplanet::loadExoplanets();
        MovingObject::registerWithObjectModel();
        if (!exoplanetsFirst) Exoplanet::loadExoplanets();

        EXPECT_FALSE(Exoplanet::array().empty());
        ASSERT_TRUE(MovingObject::comets().empty());
        EXPECT_TRUE(cometFeed.processData(comets));
        EXPECT_FALSE(MovingObject::comets().empty());
        // A later exoplanet delivery still lands in the exoplanet list.
        Exoplanet::setArray({});
        FeedObjectModel::shared().replaceExoplanets({ExoplanetRecord{}});
        EXPECT_EQ(Exoplanet::array().size(), 1u);
    }
    forgetModels();
}
