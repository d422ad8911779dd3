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
#include <sstream>
#include <string>
#include <vector>

#include "FeedTestSupport.h"
#include "SkyTestSupport.h"
#include "astro/OrbitCodable.h"
#include "astro/OrbitDE404.h"
#include "astro/OrbitKepler.h"
#include "catalog/feeds/AsteroidDownloader.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "catalog/feeds/FeedRecordChecks.h"
#include "catalog/feeds/MoonDownloader.h"
#include "catalog/feeds/SatelliteDownloader.h"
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
// junk lines, without names, without the Moon at all, or with a body of another name claiming the Moon's
// identifier ahead of it; one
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
        {"no Moon at all",
         [](ValueList& r) {
             r.erase(std::remove_if(r.begin(), r.end(),
                                    [](const Value& m) {
                                        return m.find("names")->find("uniqueId")->asString() ==
                                               MovingObject::kMoonId;
                                    }),
                     r.end());
         }},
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
                EXPECT_FALSE(FeedObjectModel::shared().recordFault(r, MovingObjectKind::moons, ids)) << id;
                EXPECT_TRUE(ids.insert(id).second) << id << " stored twice";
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

namespace {

// A body on a Kepler orbit (around `parent` when one is given) whose periapsis passage is today, so that
// every feed keeps it, the satellites' included.
std::string bodyNow(const std::string& id, const std::string& parent = "") {
    std::string orbit = R"("periapsisEpoch": )" + numberText(std::floor(julianDateNow())) +
                        R"(, "periapsisDistance": 0.5871, "eccentricity": 0.2, "inclination": 10)";
    if (!parent.empty()) orbit += R"(, "parentId": ")" + parent + "\"";
    return cometWithOrbit(id, orbit);
}

std::vector<std::string> idsOf(const MovingObjectList& list) {
    std::vector<std::string> ids;
    for (const auto& o : list)
        ids.push_back(o->id);
    return ids;
}

std::vector<std::string> storedIds(const std::filesystem::path& path) {
    std::vector<std::string> ids;
    const Value copy = *parseJson(test::readTextFile(path));
    const Value* list = copy.find("objects") ? copy.find("objects") : copy.find("satellites");
    for (const Value& r : *list->list())
        ids.push_back(*r.find("names")->find("uniqueId")->asString());
    return ids;
}

std::optional<bool> updateOnce(CacheDownloader& downloader) {
    std::optional<bool> changed;
    downloader.updateWithCallback([&](auto, bool c) { changed = c; });
    if (!test::pumpMainQueueUntil([&] { return changed.has_value(); })) return std::nullopt;
    return changed;
}

// The body that goes around the Sun, if any, in a list of moons.
std::optional<std::string> moonAroundTheSun() {
    for (const auto& m : MovingObject::moons())
        if (!std::dynamic_pointer_cast<MovingObject>(m->parent.lock())) return m->id;
    return std::nullopt;
}

} // namespace

// The Sun, the planets and the moons are the program's own: a record of any moving-object feed that takes
// the identifier of one (or a spelling the look-up by identifier takes to one, as "p03" or "s00") is left
// out, when a stored copy is read as when an answer comes, with one line naming the first few. A stored
// asteroid copy of "p1" to "p10" keeps only "p10", which no planet has; the Moon stays the only body of
// its identifier. In the moons list the moons' identifiers are the list's own, not the Sun's or a planet's.
TEST_F(FeedsThroughTheObjectModel, NoFeedBodyTakesABuiltInBodysIdentity) {
    world_->addResource("planets.json", test::readTextFile(realResources_ / "planets.json"));
    const std::string builtInMoons = test::readTextFile(realResources_ / "moons.json");
    world_->addResource("moons.json", builtInMoons);
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    ASSERT_TRUE(theMoonIsTheRealOne());
    world_->setLastVersionRunCurrent(true);

    struct Feed {
        const char* kind;
        const char* fileName;
        std::function<std::unique_ptr<CacheDownloader>()> make;
        MovingObjectList& (*list)();
    };
    const Feed feeds[] = {
        {"comets", "comets.json", [] { return std::make_unique<CometDownloader>(); }, &MovingObject::comets},
        {"asteroids", "asteroidOrbits.json", [] { return std::make_unique<AsteroidDownloader>(); },
         &MovingObject::asteroids},
        {"satellites", "satellites.json", [] { return std::make_unique<SatelliteDownloader>(); },
         &MovingObject::satellites},
    };
    std::vector<std::string> stored;
    for (int i = 1; i <= 10; ++i)
        stored.push_back(bodyNow("p" + std::to_string(i)));
    for (const char* id : {"m301", "s0", "a1", "a2"})
        stored.push_back(bodyNow(id));
    const std::string answer = comets({bodyNow("n1"), bodyNow("p3"), bodyNow("m301"), bodyNow("p03"),
                                       bodyNow("s00"), bodyNow("n2"), bodyNow("m402"), bodyNow("n3")});
    world_->server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/json"}});
    });
    for (const Feed& feed : feeds) {
        SCOPED_TRACE(feed.kind);
        world_->writeDocumentsFile(feed.fileName, comets(stored), 600);
        test::CapturedLog log;
        auto downloader = feed.make();
        EXPECT_EQ(idsOf(feed.list()), (std::vector<std::string>{"p10", "a1", "a2"}));
        EXPECT_NE(log.text().find("Left out 11 of 14 moving-object records whose identifier is a built-in "
                                  "body's; the first, \"p1\": the identifier of Mercury; \"p2\": the "
                                  "identifier of Venus; \"p3\": the identifier of Earth; and 8 more"),
                  std::string::npos)
            << log.text();

        EXPECT_EQ(updateOnce(*downloader), true) << log.text();
        EXPECT_EQ(idsOf(feed.list()), (std::vector<std::string>{"n1", "n2", "n3"}));
        EXPECT_EQ(storedIds(downloader->documentsPath()), (std::vector<std::string>{"n1", "n2", "n3"}));
        EXPECT_NE(log.text().find("Left out 5 of 8 moving-object records whose identifier is a built-in "
                                  "body's; the first, \"p3\": the identifier of Earth; \"m301\": the "
                                  "identifier of Moon; \"p03\": the identifier of Earth; and 2 more"),
                  std::string::npos)
            << log.text();
        EXPECT_TRUE(theMoonIsTheRealOne());
    }

    // The moons: the Earth's and the Sun's identifiers are refused there too.
    Value moons = *parseJson(builtInMoons);
    ValueList& records = *(*moons.dict())["objects"].list();
    for (const char* id : {"p3", "s0"}) {
        Value twin = Value(recordOf(records, "m401"));
        (*(*twin.dict())["names"].dict())["uniqueId"] = Value(id);
        records.push_back(std::move(twin));
    }
    world_->writeDocumentsFile("moons.json", toJson(moons), 600);
    test::CapturedLog log;
    MoonDownloader moonFeed;
    EXPECT_TRUE(theMoonIsTheRealOne());
    EXPECT_EQ(MovingObject::moons().size(), 21u);
    EXPECT_NE(
        log.text().find("Left out 2 of 23 moving-object records whose identifier is a built-in body's; "
                        "the first, \"p3\": the identifier of Earth; \"s0\": the identifier of the Sun"),
        std::string::npos)
        << log.text();
}

// A moon goes around a body that stays for the whole run (the Sun, a planet, the Moon) or an earlier record
// of its own list. A moons answer where Io names itself as its parent, where Io and Europa name each other,
// or where Io names a body nobody knows, keeps the stored Io (and Europa) around Jupiter; nothing is hung on
// the Io being replaced, nor put around the Sun; a moon of the answer's own Io is taken. A stored copy of
// such an Io loads without it.
TEST_F(FeedsThroughTheObjectModel, AMoonGoesAroundOnlyABodyThatStays) {
    world_->addResource("planets.json", test::readTextFile(realResources_ / "planets.json"));
    const std::string builtIn = test::readTextFile(realResources_ / "moons.json");
    world_->addResource("moons.json", builtIn);
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    world_->setLastVersionRunCurrent(true);
    const Value builtInFile = *parseJson(builtIn);
    auto parentOf = [](ValueList& r, const std::string& id) -> Value& {
        return (*recordOf(r, id)["orbit"].dict())["parentId"];
    };
    struct Case {
        const char* what;
        std::function<void(ValueList&)> change;
    };
    const Case cases[] = {
        {"Io around itself", [&](ValueList& r) { parentOf(r, "m501") = Value("m501"); }},
        {"Io and Europa around each other",
         [&](ValueList& r) {
             parentOf(r, "m501") = Value("m502");
             parentOf(r, "m502") = Value("m501");
         }},
        {"Io around a body nobody knows", [&](ValueList& r) { parentOf(r, "m501") = Value("p99"); }},
    };
    const MovingObjectPtr jupiter = MovingObject::planets()[4];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_->writeDocumentsFile("moons.json", builtIn, 600);
        Value answer = builtInFile;
        c.change(*(*answer.dict())["objects"].list());
        const std::string answerText = toJson(answer);
        world_->server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, answerText, {{"Content-Type", "application/json"}});
        });
        MoonDownloader moons;
        test::CapturedLog log;
        ASSERT_EQ(updateOnce(moons), true);
        EXPECT_NE(log.text().find("the orbit's parent"), std::string::npos) << log.text();
        EXPECT_EQ(MovingObject::moons().size(), 21u);
        EXPECT_EQ(moonAroundTheSun(), std::nullopt);
        for (const char* id : {"m501", "m502"}) {
            auto moon = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId(id));
            ASSERT_TRUE(moon) << id;
            EXPECT_EQ(moon->parent.lock(), jupiter) << id;
        }
        Value copy = *parseJson(test::readTextFile(moons.documentsPath()));
        ValueList& kept = *(*copy.dict())["objects"].list();
        EXPECT_EQ(parentOf(kept, "m501"), Value("p5"));
        EXPECT_EQ(parentOf(kept, "m502"), Value("p5"));
    }

    // A moon of an earlier moon of the answer is taken, around the answer's own body.
    {
        world_->writeDocumentsFile("moons.json", builtIn, 600);
        Value answer = builtInFile;
        ValueList& records = *(*answer.dict())["objects"].list();
        Value moonOfIo = Value(recordOf(records, "m502"));
        (*(*moonOfIo.dict())["names"].dict())["uniqueId"] = Value("m599");
        (*(*moonOfIo.dict())["orbit"].dict())["parentId"] = Value("m501");
        records.push_back(std::move(moonOfIo));
        const std::string answerText = toJson(answer);
        world_->server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, answerText, {{"Content-Type", "application/json"}});
        });
        MoonDownloader moons;
        ASSERT_EQ(updateOnce(moons), true);
        EXPECT_EQ(MovingObject::moons().size(), 22u);
        auto moon = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId("m599"));
        ASSERT_TRUE(moon);
        EXPECT_EQ(moon->parent.lock(), CelestialObject::findByUniqueId("m501"));
    }

    // A stored copy where Io goes around itself: that Io is left out as it is read, and the built-in Io
    // takes its place, around Jupiter.
    Value selfish = builtInFile;
    parentOf(*(*selfish.dict())["objects"].list(), "m501") = Value("m501");
    world_->writeDocumentsFile("moons.json", toJson(selfish), 600);
    test::CapturedLog log;
    MoonDownloader restarted;
    EXPECT_EQ(MovingObject::moons().size(), 21u);
    auto io = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId("m501"));
    ASSERT_TRUE(io);
    EXPECT_EQ(io->parent.lock(), jupiter);
    EXPECT_EQ(moonAroundTheSun(), std::nullopt);
    EXPECT_NE(log.text().find("Left out 1 of 21 moving-object records whose orbit couldn't be loaded; the "
                              "first, \"m501\": the orbit's parent \"m501\" is not a known body"),
              std::string::npos)
        << log.text();
}

namespace {

// How many times `what` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

std::ptrdiff_t placeOf(const std::vector<std::string>& ids, const std::string& id) {
    auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : it - ids.begin();
}

} // namespace

// A moon of a moon that a feed added: the stored copy holds the built-in moons, m991 around Jupiter and
// m992 around m991. An answer that lists m992 ahead of m991, or one that brings m991 but not m992 beside a
// record without an identifier, keeps the stored m992 after m991: the sky has it around m991, the stored
// copy holds it after its parent, and the next start reads every moon. An answer that breaks m992 and
// Europa and has no m991 keeps the stored Europa, but not m992, whose parent never comes: it is neither
// stored nor counted as kept. The answer's records left out are named once, in one line that says what
// their faults are.
TEST_F(FeedsThroughTheObjectModel, AKeptMoonFollowsItsParent) {
    world_->addResource("planets.json", test::readTextFile(realResources_ / "planets.json"));
    const std::string builtIn = test::readTextFile(realResources_ / "moons.json");
    world_->addResource("moons.json", builtIn);
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    world_->setLastVersionRunCurrent(true);
    const Value builtInFile = *parseJson(builtIn);
    // Europa's orbit, around `parent`.
    auto moonAround = [&](const std::string& id, const std::string& parent) {
        Value copy = builtInFile;
        Value moon = Value(recordOf(*(*copy.dict())["objects"].list(), "m502"));
        ValueDict& names = *(*moon.dict())["names"].dict();
        names["uniqueId"] = Value(id);
        names["common"] = Value(ValueDict{{"default", Value("moon " + id)}});
        (*(*moon.dict())["orbit"].dict())["parentId"] = Value(parent);
        return moon;
    };
    const Value m991 = moonAround("m991", "p5");
    const Value m992 = moonAround("m992", "m991");
    Value stored = builtInFile;
    (*stored.dict())["objects"].list()->push_back(m991);
    (*stored.dict())["objects"].list()->push_back(m992);
    const std::string storedText = toJson(stored);

    struct Case {
        const char* what;
        std::function<void(ValueList&)> change;
        const char* leftOut;
        std::size_t kept; // the stored versions kept
        bool m992Stays;   // around m991; else it goes with its parent
    };
    const Case cases[] = {
        {"m992 ahead of m991",
         [&](ValueList& r) {
             r.push_back(m992);
             r.push_back(m991);
         },
         "Left out 1 of 23 moving-object records whose orbit couldn't be loaded; the first, \"m992\": the "
         "orbit's parent \"m991\" is not a known body",
         1, true},
        {"m991 after a record without an identifier, no m992",
         [&](ValueList& r) {
             r.push_back(moonAround("", "p5"));
             r.push_back(m991);
         },
         "Left out 1 of 23 moving-object records with impossible values; the first, \"?\": the record has "
         "no identifier",
         1, true},
        {"m992 and Europa broken, no m991",
         [&](ValueList& r) {
             (*recordOf(r, "m502")["orbit"].dict())["parentId"] = Value("p99");
             r.push_back(m992);
         },
         "Left out 2 of 22 moving-object records whose orbit couldn't be loaded; the first, \"m502\": the "
         "orbit's parent \"p99\" is not a known body; \"m992\": the orbit's parent \"m991\" is not a "
         "known body",
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_->writeDocumentsFile("moons.json", storedText, 600);
        Value answer = builtInFile;
        c.change(*(*answer.dict())["objects"].list());
        const std::string answerText = toJson(answer);
        world_->server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, answerText, {{"Content-Type", "application/json"}});
        });
        {
            test::CapturedLog log;
            MoonDownloader moons;
            ASSERT_EQ(MovingObject::moons().size(), 23u) << log.text();
            ASSERT_EQ(updateOnce(moons), true) << log.text();
            EXPECT_NE(log.text().find(c.leftOut), std::string::npos) << log.text();
            EXPECT_EQ(occurrences(log.text(), "Left out"), 1u) << log.text();
            EXPECT_NE(log.text().find("Kept the stored version of " + std::to_string(c.kept) +
                                      " moving-object records in place of the answer's"),
                      std::string::npos)
                << log.text();
            const std::size_t count = c.m992Stays ? 23 : 21;
            EXPECT_EQ(MovingObject::moons().size(), count);
            auto moon = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId("m992"));
            EXPECT_EQ(bool(moon), c.m992Stays);
            if (moon) {
                EXPECT_EQ(moon->parent.lock(), CelestialObject::findByUniqueId("m991"));
            }
            auto europa = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId("m502"));
            ASSERT_TRUE(europa);
            EXPECT_EQ(europa->parent.lock(), MovingObject::planets()[4]);
            const std::vector<std::string> ids = storedIds(moons.documentsPath());
            EXPECT_EQ(ids.size(), count);
            if (c.m992Stays) {
                EXPECT_LT(placeOf(ids, "m991"), placeOf(ids, "m992"));
                EXPECT_GE(placeOf(ids, "m991"), 0);
            } else {
                EXPECT_EQ(placeOf(ids, "m992"), -1);
            }
        }
        // The next start, from the stored copy.
        test::CapturedLog log;
        MoonDownloader restarted;
        EXPECT_EQ(MovingObject::moons().size(), c.m992Stays ? 23u : 21u);
        EXPECT_EQ(bool(CelestialObject::findByUniqueId("m992")), c.m992Stays);
        EXPECT_EQ(log.text().find("Left out"), std::string::npos) << log.text();
    }
}

// A stored moons copy edited by hand: Phobos around a body nobody knows, Io around a later moon, Mimas
// around itself, Triton and Nereid around each other. Each is left out as the copy is read, named once,
// and keeps its built-in record: the sky has the 21 moons in the built-in order, each around its planet.
TEST_F(FeedsThroughTheObjectModel, ABrokenStoredMoonKeepsItsBuiltInRecord) {
    world_->addResource("planets.json", test::readTextFile(realResources_ / "planets.json"));
    const std::string builtIn = test::readTextFile(realResources_ / "moons.json");
    world_->addResource("moons.json", builtIn);
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    const std::vector<std::string> builtInIds = idsOf(MovingObject::moons());
    ASSERT_EQ(builtInIds.size(), 21u);
    world_->setLastVersionRunCurrent(true);
    world_->setServerAddress("");
    Value stored = *parseJson(builtIn);
    ValueList& records = *(*stored.dict())["objects"].list();
    const std::pair<const char*, const char*> parents[] = {
        {"m401", "p99"}, {"m501", "m504"}, {"m601", "m601"}, {"m801", "m802"}, {"m802", "m801"}};
    for (const auto& [id, parent] : parents)
        (*recordOf(records, id)["orbit"].dict())["parentId"] = Value(parent);
    world_->writeDocumentsFile("moons.json", toJson(stored), 600);

    test::CapturedLog log;
    MoonDownloader moons;
    EXPECT_EQ(idsOf(MovingObject::moons()), builtInIds);
    const std::pair<const char*, std::size_t> planetOf[] = {
        {"m401", 3}, {"m501", 4}, {"m601", 5}, {"m801", 7}, {"m802", 7}};
    for (const auto& [id, planet] : planetOf) {
        auto moon = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId(id));
        ASSERT_TRUE(moon) << id;
        EXPECT_EQ(moon->parent.lock(), MovingObject::planets()[planet]) << id;
    }
    EXPECT_NE(
        log.text().find("Left out 5 of 21 moving-object records whose orbit couldn't be loaded; the "
                        "first, \"m401\": the orbit's parent \"p99\" is not a known body; \"m501\": the "
                        "orbit's parent \"m504\" is not a known body; \"m601\": the orbit's parent "
                        "\"m601\" is not a known body; and 2 more"),
        std::string::npos)
        << log.text();
    EXPECT_EQ(occurrences(log.text(), "Left out"), 1u) << log.text();
    EXPECT_NE(log.text().find("Kept the built-in version of 5 moving-object records in place of the stored "
                              "copy's"),
              std::string::npos)
        << log.text();
    // The stored copy stays as it was until an answer is taken.
    EXPECT_EQ(test::readTextFile(moons.documentsPath()), toJson(stored));
}

namespace {

// A body of the satellite feed with the given NORAD number and COSPAR designation.
std::string satelliteNow(const std::string& id, std::int64_t norad, const std::string& cospar) {
    Value record = *parseJson(bodyNow(id));
    (*record.dict())["data"] = Value(ValueDict{{"norad", Value(norad)}, {"cospar", Value(cospar)}});
    return toJson(record);
}

} // namespace

// A NORAD number and a COSPAR designation (in any of its spellings) name one satellite: of the records
// that share one, the first is taken and the others are left out like repeated identifiers, in one line,
// whether they come in a stored copy or in an answer; a stored version kept for a broken record is not
// kept when it would be a second body of a satellite the list has. The station is drawn once, and found
// by its designation.
TEST_F(FeedsThroughTheObjectModel, OneSatelliteOneRecord) {
    world_->addResource("planets.json", test::readTextFile(realResources_ / "planets.json"));
    MovingObject::loadPlanets();
    world_->setLastVersionRunCurrent(true);
    const std::string iss = satelliteNow("t1998-067A", 25544, "1998-067A");
    const std::string other = satelliteNow("t2000-001A", 26000, "2000-001A");
    const std::string twins = comets(
        {iss, satelliteNow("tISS2", 25544, "2021-999Z"), satelliteNow("tZARYA2", 49999, "98067A"), other});
    const char* const repeats =
        "Left out 2 of 4 moving-object records whose identifier an earlier record "
        "has; the first, \"tISS2\": a repeat of NORAD 25544; \"tZARYA2\": a repeat of "
        "COSPAR 98067A";
    const std::vector<std::string> taken = {"t1998-067A", "t2000-001A"};

    // A stored copy with the twins.
    world_->writeDocumentsFile("satellites.json", twins, 600);
    {
        test::CapturedLog log;
        SatelliteDownloader satellites;
        EXPECT_EQ(idsOf(MovingObject::satellites()), taken);
        EXPECT_NE(log.text().find(repeats), std::string::npos) << log.text();
        EXPECT_EQ(MovingObject::satelliteForCOSPAR("1998-067A"), MovingObject::satellites().front());
    }

    // An answer with the twins, and a broken record whose stored version is the station again.
    Value brokenRecord = *parseJson(satelliteNow("tKEPT", 25544, "1998-067B"));
    const std::string storedKept = toJson(brokenRecord);
    (*(*brokenRecord.dict())["orbit"].dict())["eccentricity"] = Value(-1.0);
    world_->writeDocumentsFile("satellites.json", comets({storedKept, other}), 600);
    const std::string answer =
        comets({iss, satelliteNow("tISS2", 25544, "2021-999Z"), satelliteNow("tZARYA2", 49999, "98067A"),
                other, toJson(brokenRecord)});
    world_->server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/json"}});
    });
    SatelliteDownloader satellites;
    test::CapturedLog log;
    ASSERT_EQ(updateOnce(satellites), true) << log.text();
    EXPECT_EQ(idsOf(MovingObject::satellites()), taken);
    EXPECT_EQ(storedIds(satellites.documentsPath()), taken);
    EXPECT_NE(
        log.text().find("Left out 2 of 5 moving-object records whose identifier an earlier record has; "
                        "the first, \"tISS2\": a repeat of NORAD 25544; \"tZARYA2\": a repeat of COSPAR "
                        "98067A"),
        std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("Left out 1 of 5 moving-object records with impossible values; the first, "
                              "\"tKEPT\": eccentricity -1 is below 0"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(log.text().find("Kept the stored version"), std::string::npos) << log.text();
    EXPECT_EQ(MovingObject::satelliteForCOSPAR("98067A"), MovingObject::satellites().front());
}

// The sky's Moon is the built-in one for the whole run: a stored moons copy without the Moon, or with
// another body under the Moon's identifier ahead of it, changes nothing of it when it is read, and the next
// good answer stores the built-in Moon in its place.
TEST_F(FeedsThroughTheObjectModel, TheSkysMoonIsTheBuiltInOneForTheWholeRun) {
    world_->addResource("planets.json", test::readTextFile(realResources_ / "planets.json"));
    const std::string builtIn = test::readTextFile(realResources_ / "moons.json");
    world_->addResource("moons.json", builtIn);
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    const MovingObjectPtr theMoon = MovingObject::moon();
    ASSERT_TRUE(theMoonIsTheRealOne());
    world_->setLastVersionRunCurrent(true);
    const Value builtInFile = *parseJson(builtIn);
    Value builtInCopy = builtInFile;
    const Value builtInMoon =
        Value(recordOf(*(*builtInCopy.dict())["objects"].list(), MovingObject::kMoonId));
    world_->server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, builtIn, {{"Content-Type", "application/json"}});
    });

    struct Case {
        const char* what;
        std::function<void(ValueList&)> change;
    };
    const Case cases[] = {
        {"no Moon",
         [](ValueList& r) {
             r.erase(std::remove_if(r.begin(), r.end(),
                                    [](const Value& m) {
                                        return m.find("names")->find("uniqueId")->asString() ==
                                               MovingObject::kMoonId;
                                    }),
                     r.end());
         }},
        {"another body under the Moon's identifier first",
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
        Value stored = builtInFile;
        c.change(*(*stored.dict())["objects"].list());
        world_->writeDocumentsFile("moons.json", toJson(stored), 600);
        MoonDownloader moons;
        EXPECT_EQ(MovingObject::moon(), theMoon);
        EXPECT_TRUE(theMoonIsTheRealOne());

        ASSERT_EQ(updateOnce(moons), true);
        EXPECT_EQ(MovingObject::moon(), theMoon);
        EXPECT_TRUE(theMoonIsTheRealOne());
        Value copy = *parseJson(test::readTextFile(moons.documentsPath()));
        const ValueList& kept = *copy.find("objects")->list();
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                                [](const Value& r) {
                                    return r.find("names")->find("uniqueId")->asString() ==
                                           MovingObject::kMoonId;
                                }),
                  1);
        EXPECT_EQ(kept.front(), builtInMoon);
    }
}

// A stored copy that already holds a repeated identifier (as one written before repeats were left out
// could) is read with the first body of it only, and says so in one line.
TEST_F(FeedsThroughTheObjectModel, AStoredCopyKeepsTheFirstBodyOfAnIdentifier) {
    world_->setLastVersionRunCurrent(true);
    Value second = *parseJson(good("c1"));
    (*(*(*second.dict())["names"].dict())["common"].dict())["default"] = Value("second c1");
    world_->writeDocumentsFile("comets.json", comets({good("c1"), good("c2"), toJson(second)}), 600);
    test::CapturedLog log;
    CometDownloader downloader;
    EXPECT_EQ(cometIds(), (std::vector<std::string>{"c1", "c2"}));
    ASSERT_FALSE(MovingObject::comets().empty());
    EXPECT_EQ(MovingObject::comets().front()->name(), "c1");
    EXPECT_NE(log.text().find("Left out 1 of 3 moving-object records whose identifier an earlier record has; "
                              "the first, \"c1\": a repeat"),
              std::string::npos)
        << log.text();
}

// Records that fail alike are reported in one line per file, whether they come in a stored copy or in an
// answer: 300 satellites of junk element sets, not 300 (or 600) lines.
TEST_F(FeedsThroughTheObjectModel, ManyBrokenRecordsAreReportedInOneLine) {
    world_->addResource("planets.json", test::readTextFile(realResources_ / "planets.json"));
    MovingObject::loadPlanets();
    world_->setLastVersionRunCurrent(true);
    std::vector<std::string> records;
    for (int i = 1; i <= 300; ++i)
        records.push_back(R"({"names": {"common": {"default": "t)" + std::to_string(i) +
                          R"("}, "uniqueId": "t)" + std::to_string(i) +
                          R"("}, "data": {}, "wikilinks": {}, "brightness": {"model": "sphere", "H": 4},
                          "orbit": {"className": "OrbitSGP4", "line1": "1 junk", "line2": "2 junk"}})");
    for (const char* id : {"g1", "g2", "g3"})
        records.push_back(bodyNow(id));
    const std::string file = R"({"version": 3, "satellites": [)" + [&] {
        std::string list;
        for (const auto& r : records)
            list += (list.empty() ? "" : ",") + r;
        return list;
    }() + "]}";
    world_->writeDocumentsFile("satellites.json", file, 600);
    world_->server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, file, {{"Content-Type", "application/json"}});
    });
    // The lines about the records' orbits.
    auto orbitLines = [](const std::string& text) {
        int count = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            count += line.find("orbit") != std::string::npos;
        return count;
    };
    test::CapturedLog log;
    SatelliteDownloader satellites;
    EXPECT_EQ(idsOf(MovingObject::satellites()), (std::vector<std::string>{"g1", "g2", "g3"}));
    EXPECT_EQ(orbitLines(log.text()), 1) << log.text();
    EXPECT_NE(log.text().find("Left out 300 of 303 moving-object records whose orbit couldn't be loaded; "
                              "the first, \"t1\": No satellite orbit: "),
              std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("; and 297 more"), std::string::npos) << log.text();

    test::CapturedLog answer;
    EXPECT_EQ(updateOnce(satellites), true);
    EXPECT_EQ(orbitLines(answer.text()), 1) << answer.text();
    EXPECT_NE(answer.text().find("Left out 300 of 303 moving-object records"), std::string::npos)
        << answer.text();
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
