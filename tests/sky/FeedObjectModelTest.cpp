// The feeds through the object model itself (the model the program registers), with a loopback data
// server: records with impossible values never become moving objects, and an answer left with too few of
// them never replaces the list in use or the stored copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FeedTestSupport.h"
#include "SkyTestSupport.h"
#include "astro/OrbitCodable.h"
#include "astro/OrbitDE404.h"
#include "astro/OrbitKepler.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "catalog/feeds/FeedRecordChecks.h"
#include "catalog/feeds/MoonDownloader.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/Time.h"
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
        // The object model places each body it makes, which needs the time scales of the real bundle.
        loadDeltaTTable();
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

namespace {

// The Moon as the program has it: one body of the Moon's identifier, named "Moon", on its own theory, which
// a search for "Moon" finds.
::testing::AssertionResult theMoonIsTheRealOne() {
    const MovingObjectPtr moon = MovingObject::moon();
    if (!moon) return ::testing::AssertionFailure() << "no Moon";
    if (moon->id != MovingObject::kMoonId || moon->name() != "Moon" || !moon->orbit ||
        !dynamic_cast<const OrbitDE404*>(&moon->orbit->precise()))
        return ::testing::AssertionFailure() << "the Moon is " << moon->id << " \"" << moon->name() << "\"";
    const auto& moons = MovingObject::moons();
    const auto count = std::count_if(moons.begin(), moons.end(),
                                     [](const MovingObjectPtr& m) { return m->id == MovingObject::kMoonId; });
    if (count != 1) return ::testing::AssertionFailure() << count << " bodies of the Moon's identifier";
    if (!searchFindsTheMoon()) return ::testing::AssertionFailure() << "a search for Moon finds nothing";
    return ::testing::AssertionSuccess();
}

ValueDict& recordOf(ValueList& records, const std::string& id) {
    for (Value& r : records)
        if (const Value* names = r.find("names"); names && names->find("uniqueId")->asString() == id)
            return *r.dict();
    throw std::runtime_error("no " + id);
}

// What a start logs when a stored record fails to become a body.
bool logsAFailure(const std::string& text) {
    for (const char* failure : {"Couldn't load orbit", "did not converge", "Left out", "No moons", "refused"})
        if (text.find(failure) != std::string::npos) return true;
    return false;
}

} // namespace

// Each moons answer that breaks the Moon's record: without an orbit, with a null one, with an element set of
// junk lines, without names, or with a body of another name claiming the Moon's identifier ahead of it; one
// that breaks another moon's, and one with a moon claiming the Earth's identifier. The Moon stays as the copy
// in use has it, the stored copy holds only records the object model makes whole bodies of, one per
// identifier, and the next start, from the stored copy alone, finds the Moon and every moon without a failure
// logged.
TEST_F(FeedsThroughTheObjectModel, NoMoonsAnswerTakesTheMoonAway) {
    world_->addResource("planets.json", test::readTextFile(realResources_ / "planets.json"));
    MovingObject::loadPlanets();
    world_->setLastVersionRunCurrent(true);
    const std::string builtIn = test::readTextFile(realResources_ / "moons.json");
    Value builtInFile = *parseJson(builtIn);
    const Value builtInMoon =
        Value(recordOf(*(*builtInFile.dict())["objects"].list(), MovingObject::kMoonId));

    struct Case {
        const char* what;
        std::function<void(ValueList&)> change;
    };
    const Case cases[] = {
        {"no orbit", [](ValueList& r) { recordOf(r, MovingObject::kMoonId).erase("orbit"); }},
        {"a null orbit", [](ValueList& r) { recordOf(r, MovingObject::kMoonId)["orbit"] = Value(); }},
        {"an element set of junk",
         [](ValueList& r) {
             recordOf(r, MovingObject::kMoonId)["orbit"] =
                 Value(ValueDict{{"className", Value("OrbitSGP4")},
                                 {"line1", Value("1 junk junk junk")},
                                 {"line2", Value("2 more junk")},
                                 {"parentId", Value("p3")}});
         }},
        {"no names", [](ValueList& r) { recordOf(r, MovingObject::kMoonId).erase("names"); }},
        {"another moon without an orbit", [](ValueList& r) { recordOf(r, "m401").erase("orbit"); }},
        {"a moon of the Earth's identifier",
         [](ValueList& r) {
             Value earth = Value(recordOf(r, "m401"));
             (*(*earth.dict())["names"].dict())["uniqueId"] = Value(MovingObject::kHomePlanetId);
             r.push_back(std::move(earth));
         }},
        {"another body of the Moon's identifier ahead of it",
         [](ValueList& r) {
             Value fake = Value(recordOf(r, "m401"));
             ValueDict& names = *(*fake.dict())["names"].dict();
             names["uniqueId"] = Value(MovingObject::kMoonId);
             names["common"] = Value(ValueDict{{"default", Value("FAKEMOON")}});
             r.insert(r.begin(), std::move(fake));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_->writeDocumentsFile("moons.json", builtIn, 600);
        Value answer = builtInFile;
        c.change(*(*answer.dict())["objects"].list());
        const std::string answerText = toJson(answer);
        world_->server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, answerText, {{"Content-Type", "application/json"}});
        });
        MovingObject::replaceMoons({});
        {
            MoonDownloader moons;
            ASSERT_TRUE(theMoonIsTheRealOne());
            std::optional<bool> changed;
            moons.updateWithCallback([&](auto, bool c) { changed = c; });
            ASSERT_TRUE(test::pumpMainQueueUntil([&] { return changed.has_value(); }));
            EXPECT_TRUE(theMoonIsTheRealOne());
            EXPECT_EQ(MovingObject::moons().size(), 21u);

            const Value copy = *parseJson(test::readTextFile(moons.documentsPath()));
            std::set<std::string> ids;
            for (const Value& r : *copy.find("objects")->list()) {
                const Value* names = r.find("names");
                const Value* uniqueId = names ? names->find("uniqueId") : nullptr;
                const std::string id = uniqueId ? uniqueId->asString().value_or("") : "";
                EXPECT_TRUE(ids.insert(id).second) << id << " stored twice";
                EXPECT_FALSE(FeedObjectModel::shared().recordFault(r)) << id;
                if (id == MovingObject::kMoonId) {
                    EXPECT_EQ(r, builtInMoon);
                }
            }
            EXPECT_EQ(ids.size(), 21u);
        }
        // The next start, from the stored copy alone.
        MovingObject::replaceMoons({});
        test::CapturedLog log;
        MoonDownloader restarted;
        EXPECT_TRUE(theMoonIsTheRealOne());
        EXPECT_EQ(MovingObject::moons().size(), 21u);
        EXPECT_FALSE(logsAFailure(log.text())) << log.text();
    }
}

namespace {

// A comet with the given orbit fields after its class name.
std::string cometWithOrbit(const std::string& id, const std::string& orbit) {
    return R"({"names": {"common": {"default": ")" + id + R"("}, "uniqueId": ")" + id +
           R"("}, "data": {}, "wikilinks": {}, "keywords": ["comet"],
        "brightness": {"model": "comet", "M1": 5.5, "k1": 8.0},
        "orbit": {"className": "OrbitKepler", "k": 0.0002959122082855911, )" +
           orbit + "}}";
}

std::string numberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

// Comet answers the Kepler solver cannot use never replace the comets or the stored copy: every comet
// without a periapsis distance or without a periapsis epoch (the orbit would take 0 for either), a distance
// just under the table's lower end or the smallest number there is, and one comet's identifier on every
// record. The lower end itself is taken, and the next start solves every stored comet.
TEST_F(FeedsThroughTheObjectModel, CometAnswersTheSolverCannotUseLeaveTheComets) {
    world_->setLastVersionRunCurrent(true);
    const std::string stored = comets({good("c1"), good("c2"), good("c3"), good("c4")});
    const std::vector<std::string> inUse{"c1", "c2", "c3", "c4"};
    auto answerOf = [](const std::function<std::string(int)>& record) {
        std::vector<std::string> records;
        for (int i = 1; i <= 4; ++i)
            records.push_back(record(i));
        return comets(records);
    };
    auto withDistance = [](double q) {
        return [q](int i) {
            return cometWithOrbit("n" + std::to_string(i),
                                  R"("periapsisEpoch": 2446470.95, "eccentricity": 0.9671, )"
                                  R"("periapsisDistance": )" +
                                      numberText(q));
        };
    };
    struct Case {
        const char* what;
        std::string answer;
        bool taken;
    };
    const Case cases[] = {
        {"no periapsis distance", answerOf([](int i) {
             return cometWithOrbit("n" + std::to_string(i),
                                   R"("periapsisEpoch": 2446470.95, "eccentricity": 0.9671)");
         }),
         false},
        {"no periapsis epoch", answerOf([](int i) {
             return cometWithOrbit("n" + std::to_string(i),
                                   R"("periapsisDistance": 0.5871, "eccentricity": 0.9671)");
         }),
         false},
        {"the smallest distance there is", answerOf(withDistance(5e-324)), false},
        {"a distance just under the lower end",
         answerOf(withDistance(std::nextafter(kMinFeedPeriapsisDistance, 0.0))), false},
        {"one identifier on every comet", answerOf([](int) { return good("n1"); }), false},
        {"the lower end", answerOf(withDistance(kMinFeedPeriapsisDistance)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_->writeDocumentsFile("comets.json", stored, 600);
        world_->server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, c.answer, {{"Content-Type", "application/json"}});
        });
        {
            CometDownloader downloader;
            ASSERT_EQ(cometIds(), inUse);
            test::CapturedLog log;
            std::optional<bool> changed;
            downloader.updateWithCallback([&](auto, bool ch) { changed = ch; });
            ASSERT_TRUE(test::pumpMainQueueUntil([&] { return changed.has_value(); }));
            EXPECT_EQ(*changed, c.taken) << log.text();
            if (c.taken) {
                EXPECT_EQ(cometIds(), (std::vector<std::string>{"n1", "n2", "n3", "n4"}));
            } else {
                EXPECT_EQ(cometIds(), inUse);
                EXPECT_EQ(test::readTextFile(downloader.documentsPath()), stored);
                EXPECT_NE(log.text().find("refused"), std::string::npos) << log.text();
            }
        }
        // The next start solves every stored comet at the present moment.
        MovingObject::comets() = {};
        test::CapturedLog log;
        CometDownloader restarted;
        EXPECT_EQ(MovingObject::comets().size(), 4u);
        for (const auto& comet : MovingObject::comets())
            EXPECT_TRUE(Orbit::isPresent(comet->orbit->positionAtTime(julianDateNow()))) << comet->id;
        EXPECT_FALSE(logsAFailure(log.text())) << log.text();
    }
}

// Every end of the bound table is a value the feeds take, and the one beyond it is refused.
TEST(FeedBounds, EachEndIsTakenAndTheNumberBeyondItRefused) {
    for (const FeedNumberBound& b : kFeedNumberBounds) {
        SCOPED_TRACE(static_cast<int>(b.quantity));
        EXPECT_TRUE(b.lowIncluded && b.highIncluded);
        EXPECT_FALSE(numberFault("x", b.quantity, b.low));
        EXPECT_FALSE(numberFault("x", b.quantity, b.high));
        EXPECT_TRUE(numberFault("x", b.quantity, std::nextafter(b.low, -INFINITY)));
        EXPECT_TRUE(numberFault("x", b.quantity, std::nextafter(b.high, INFINITY)));
    }
}

// The bounds the feeds hold orbit elements to are ones the Kepler solver handles: an orbit whose elements
// lie at the table's ends is placed across the whole span of drawn dates.
TEST(FeedBounds, KeplerOrbitsAtTheCornersAreSolvedAcrossTheDrawnDates) {
    auto ends = [](FeedQuantity quantity) {
        const FeedNumberBound& b = feedNumberBound(quantity);
        return std::vector<double>{b.low, b.high};
    };
    std::vector<double> eccentricities = ends(FeedQuantity::eccentricity);
    eccentricities.insert(eccentricities.end(), {0.999999, 1, 1.000001});
    std::vector<double> ks = ends(FeedQuantity::gravitationalParameter);
    ks.push_back(2.959122082855911e-4);
    const std::vector<double> dates = ends(FeedQuantity::julianDate);
    for (double e : eccentricities)
        for (double q : ends(FeedQuantity::periapsisDistance))
            for (double k : ks)
                for (double epoch : dates)
                    for (double i : ends(FeedQuantity::inclination))
                        for (double angle : ends(FeedQuantity::angle)) {
                            OrbitCodable record;
                            record.eccentricity = e;
                            record.periapsisDistance = q;
                            record.k = k;
                            record.periapsisEpoch = epoch;
                            record.inclination = i;
                            record.argumentOfPerihelion = angle;
                            record.longitudeOfAscendingNode = -angle;
                            ASSERT_FALSE(
                                keplerElementsFault({epoch, q, k, e, i, angle, -angle, std::nullopt}));
                            const OrbitKepler orbit(record);
                            for (double t : {dates[0], (dates[0] + dates[1]) / 2, dates[1]}) {
                                auto position = orbit.solvedPositionAtTime(t);
                                EXPECT_TRUE(position && Orbit::isPresent(*position))
                                    << "e " << e << " q " << q << " k " << k << " T " << epoch << " t " << t;
                            }
                        }
}

// An element the record leaves out is checked as the default the orbit takes for it.
TEST(FeedBounds, AMissingElementIsCheckedAsTheOrbitTakesIt) {
    const KeplerElements whole{2446470.95, 0.5871, 2.959122082855911e-4, 0.9671, 162.26, 111.33,
                               58.42,      27510.0};
    EXPECT_FALSE(keplerElementsFault(whole));
    KeplerElements noDistance = whole;
    noDistance.periapsisDistance.reset();
    EXPECT_EQ(keplerElementsFault(noDistance), "periapsisDistance is missing (the orbit would take 0)");
    KeplerElements noEpoch = whole;
    noEpoch.periapsisEpoch.reset();
    EXPECT_EQ(keplerElementsFault(noEpoch), "periapsisEpoch is missing (the orbit would take 0)");
    // The others take defaults inside the table.
    EXPECT_FALSE(keplerElementsFault({2446470.95, 0.5871, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt}));
}
