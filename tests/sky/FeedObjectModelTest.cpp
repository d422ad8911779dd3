// The feeds through the object model itself (the model the program registers), with a loopback data
// server: records with impossible values never become moving objects, and an answer left with too few of
// them never replaces the list in use or the stored copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FeedTestSupport.h"
#include "SkyTestSupport.h"
#include "astro/OrbitCodable.h"
#include "astro/OrbitKepler.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/FeedRecordChecks.h"
#include "catalog/feeds/MoonDownloader.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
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
        realResources_ = resourcesDirectory();
        world_ = std::make_unique<test::FeedWorld>();
        MovingObject::registerWithObjectModel();
    }
    void TearDown() override {
        world_.reset(); // the record model back
        MovingObject::resetAll();
    }
    std::unique_ptr<test::FeedWorld> world_;
    std::filesystem::path realResources_;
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

namespace {

// What a search for "Moon" among the moons finds: the Moon itself, or nothing.
bool searchFindsTheMoon() {
    const auto& moons = MovingObject::moons();
    return std::any_of(moons.begin(), moons.end(), [](const MovingObjectPtr& m) {
        return m->id == MovingObject::kMoonId && m->matchesWithString("Moon");
    });
}

} // namespace

// A moons answer with three broken records, the Moon's among them: the answer is taken, and each broken
// record keeps its stored version, so the Moon stays, also when the stored copy is read again at the next
// start; the stored copy holds no broken record.
TEST_F(FeedsThroughTheObjectModel, AMoonsAnswerWithBrokenRecordsKeepsTheMoon) {
    world_->addResource("planets.json", test::readTextFile(realResources_ / "planets.json"));
    MovingObject::loadPlanets();
    world_->setLastVersionRunCurrent(true);
    const std::string stored = test::readTextFile(realResources_ / "moons.json");
    world_->writeDocumentsFile("moons.json", stored, 600);

    Value answer = *parseJson(stored);
    ValueList& records = *(*answer.dict())["objects"].list();
    ASSERT_EQ(records.size(), 21u);
    auto record = [&](const std::string& id) -> ValueDict& {
        for (Value& r : records)
            if (r.find("names")->find("uniqueId")->asString() == id) return *r.dict();
        throw std::runtime_error("no " + id);
    };
    (*(*record(MovingObject::kMoonId)["names"].dict())["common"].dict())["xx"] = std::string(300, 'M');
    (*record("m401")["orbit"].dict())["eccentricity"] = 1e308;
    (*record("m402")["orbit"].dict())["periapsisDistance"] = 1e308;
    const std::string answerText = toJson(answer);
    world_->server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answerText, {{"Content-Type", "application/json"}});
    });

    {
        MoonDownloader moons;
        ASSERT_TRUE(searchFindsTheMoon());
        std::optional<bool> changed;
        moons.updateWithCallback([&](auto, bool c) { changed = c; });
        ASSERT_TRUE(test::pumpMainQueueUntil([&] { return changed.has_value(); }));
        EXPECT_TRUE(*changed);
        EXPECT_TRUE(searchFindsTheMoon());
        EXPECT_EQ(MovingObject::moons().size(), 21u);

        const Value copy = *parseJson(test::readTextFile(moons.documentsPath()));
        const ValueList& kept = *copy.find("objects")->list();
        EXPECT_EQ(kept.size(), 21u);
        for (const Value& r : kept)
            EXPECT_FALSE(movingObjectRecordFault(r)) << *r.find("names")->find("uniqueId")->asString();
    }

    // The next start reads the stored copy again.
    MovingObject::replaceMoons({});
    ASSERT_FALSE(searchFindsTheMoon());
    test::CapturedLog log;
    MoonDownloader restarted;
    EXPECT_TRUE(searchFindsTheMoon());
    ASSERT_TRUE(MovingObject::moon());
    EXPECT_EQ(MovingObject::moon()->id, MovingObject::kMoonId);
    EXPECT_EQ(log.text().find("Left out"), std::string::npos) << log.text();
}

// The bounds the feeds hold orbit elements to are ones the Kepler solver handles: at every corner of
// them, across the whole span of drawn dates, it gives a position.
TEST(FeedBounds, KeplerOrbitsAtTheCornersAreSolvedAcrossTheDrawnDates) {
    const double eccentricities[] = {0, 0.999999, 1, 1.000001, kMaxFeedEccentricity};
    const double distances[] = {1e-9, kMaxFeedPeriapsisDistance};
    const double ks[] = {1e-12, 2.959122082855911e-4, kMaxFeedGravitationalParameter};
    const double dates[] = {kEarliestJulianDate, kLatestJulianDate};
    for (double e : eccentricities)
        for (double q : distances)
            for (double k : ks)
                for (double epoch : dates) {
                    OrbitCodable record;
                    record.eccentricity = e;
                    record.periapsisDistance = q;
                    record.k = k;
                    record.periapsisEpoch = epoch;
                    record.inclination = 180;
                    record.argumentOfPerihelion = -360;
                    record.longitudeOfAscendingNode = 360;
                    ASSERT_FALSE(keplerElementsFault({epoch, q, k, e, 180.0, -360.0, 360.0, std::nullopt}));
                    const OrbitKepler orbit(record);
                    for (double t : dates) {
                        auto position = orbit.solvedPositionAtTime(t);
                        EXPECT_TRUE(position && std::isfinite(position->x()) &&
                                    std::isfinite(position->y()) && std::isfinite(position->z()))
                            << "e " << e << " q " << q << " k " << k << " T " << epoch << " t " << t;
                    }
                }
}
