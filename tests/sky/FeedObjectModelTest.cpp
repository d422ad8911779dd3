// The feeds through the object model itself (the model the program registers), with a loopback data
// server: records with impossible values never become moving objects, and an answer left with too few of
// them never replaces the list in use or the stored copy.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FeedTestSupport.h"
#include "SkyTestSupport.h"
#include "catalog/feeds/CometDownloader.h"
#include "sky/MovingObject.h"

using namespace orvella;
using test::LoopbackServer;

namespace {

std::string comet(const std::string& id, const std::string& elements) {
    return R"({"names": {"common": {"default": ")" + id + R"("}, "uniqueId": ")" + id +
           R"("}, "data": {}, "wikilinks": {}, "keywords": ["comet"],
        "brightness": {"model": "comet", "M1": 5.5, "k1": 8.0},
        "orbit": {"className": "OrbitKepler", "periapsisEpoch": 2446470.95, "k": 0.0002959122082855911, )" +
           elements + "}}";
}

std::string good(const std::string& id) {
    return comet(id, R"("periapsisDistance": 0.5871, "eccentricity": 0.9671, "inclination": 162.26)");
}

std::string comets(const std::vector<std::string>& records) {
    std::string list;
    for (const auto& r : records)
        list += (list.empty() ? "" : ",") + r;
    return R"({"version": 3, "objects": [)" + list + "]}";
}

std::vector<std::string> cometIds() {
    std::vector<std::string> ids;
    for (const auto& c : MovingObject::comets())
        ids.push_back(c->uniqueId().value_or(""));
    return ids;
}

class FeedsThroughTheObjectModel : public ::testing::Test {
protected:
    void SetUp() override {
        test::openFixtureStars();
        MovingObject::resetAll();
        world_ = std::make_unique<test::FeedWorld>();
        MovingObject::registerWithObjectModel();
    }
    void TearDown() override {
        world_.reset(); // the record model back
        MovingObject::resetAll();
    }
    std::unique_ptr<test::FeedWorld> world_;
};

} // namespace

TEST_F(FeedsThroughTheObjectModel, CometsWithImpossibleElementsNeverReplaceTheList) {
    world_->setLastVersionRunCurrent(true);
    const std::string stored = comets({good("c1"), good("c2"), good("c3"), good("c4")});
    world_->writeDocumentsFile("comets.json", stored, 600);
    const std::string impossible[] = {
        comet("bad e", R"("periapsisDistance": 0.5, "eccentricity": -0.2, "inclination": 10)"),
        comet("bad q", R"("periapsisDistance": 0, "eccentricity": 0.5, "inclination": 10)"),
        comet("bad i", R"("periapsisDistance": 0.5, "eccentricity": 0.5, "inclination": -1)"),
    };
    std::string answer = comets({good("n1"), impossible[0], impossible[1], impossible[2]});
    world_->server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/json"}});
    });
    CometDownloader downloader;
    ASSERT_EQ(cometIds(), (std::vector<std::string>{"c1", "c2", "c3", "c4"}));

    test::CapturedLog log;
    std::optional<bool> changed;
    downloader.updateWithCallback([&](auto, bool c) { changed = c; });
    ASSERT_TRUE(test::pumpMainQueueUntil([&] { return changed.has_value(); }));
    EXPECT_FALSE(*changed);
    EXPECT_EQ(cometIds(), (std::vector<std::string>{"c1", "c2", "c3", "c4"}));
    EXPECT_EQ(test::readTextFile(downloader.documentsPath()), stored);
    EXPECT_NE(log.text().find("Left out 3 of 4 moving-object records with impossible values"),
              std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("The comet answer holds 1 usable records against 4 in use: refused"),
              std::string::npos)
        << log.text();

    // Enough good ones: the answer replaces the list without the impossible one.
    answer = comets({good("n1"), good("n2"), impossible[0]});
    changed.reset();
    downloader.updateWithCallback([&](auto, bool c) { changed = c; });
    ASSERT_TRUE(test::pumpMainQueueUntil([&] { return changed.has_value(); }));
    EXPECT_TRUE(*changed);
    EXPECT_EQ(cometIds(), (std::vector<std::string>{"n1", "n2"}));
}
