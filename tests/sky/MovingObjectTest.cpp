#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "astro/Astronomy.h"
#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "astro/OrbitSpline.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "foundation/Locale.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/UserDefaults.h"
#include "sky/ConstellationID.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;
using nlohmann::json;

namespace {

MovingObjectCodable record(const std::string& text) {
    return MovingObjectCodable::decode(json::parse(text));
}

// A body on a Kepler orbit about a parent, with the given extra keys.
std::string body(const std::string& id, const std::string& extra = "", const std::string& parent = "") {
    std::string orbit = R"({"className":"OrbitKepler","periapsisEpoch":2451545,"periapsisDistance":1,)"
                        R"("k":0.0002959122082855911,"eccentricity":0.1)";
    if (!parent.empty()) orbit += R"(,"parentId":")" + parent + "\"";
    orbit += "}";
    return R"({"names":{"common":{"default":")" + id + R"("},"uniqueId":")" + id +
           R"("},"data":{},"orbit":)" + orbit +
           R"(,"brightness":{"model":"asteroid","H0":5},"wikilinks":{})" + extra + "}";
}

class CaptureLog {
public:
    CaptureLog() { Logger::shared().setOutput(&out); }
    ~CaptureLog() { Logger::shared().setOutput(&std::cerr); }
    std::string text() const { return out.str(); }
    std::ostringstream out;
};

class MovingObjects : public ::testing::Test {
protected:
    void SetUp() override {
        openFixtureStars();
        MovingObject::resetAll();
        MovingObject::registerWithObjectModel();
    }
    void TearDown() override {
        MovingObject::resetAll();
        FeedObjectModel::setShared(nullptr);
    }
    TempHome home;
};

Vec3d vec(const json& j) {
    return Vec3d(j[0].get<double>(), j[1].get<double>(), j[2].get<double>());
}

} // namespace

TEST_F(MovingObjects, ConstructionFromRecords) {
    auto o = MovingObject::fromCodable(record(body("a1", R"(,"keywords":["comet","satellite"])")));
    ASSERT_TRUE(o);
    EXPECT_EQ(*o->uniqueId(), "a1");
    EXPECT_EQ(o->parent.lock(), Star::getSun()); // no parent id: the Sun
    EXPECT_EQ(o->illuminator(), Star::getSun());
    EXPECT_FALSE(o->radii());
    EXPECT_EQ(*o->shapeMatrix(), Mat3d::zero());
    EXPECT_EQ(o->modelRenderingMagnitudeBonus, 0); // satellite wins over comet
    EXPECT_EQ(o->labelRenderingMagnitudeBonus, 3);
    EXPECT_EQ(o->color, Vec3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(o->index(), -1);
    // A year-long orbit is sampled every hour.
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<OrbitSpline>(o->orbit)->timeIncrement(), 1.0 / 24);

    auto sized = record(body("a2", R"(,"color":[1,0.5,0])"));
    sized.data.radii = std::vector<double>{1000, 1000, 800};
    sized.data.bv = 1.5;
    sized.data.number = 7;
    auto s = MovingObject::fromCodable(sized);
    EXPECT_EQ(*s->radii(), Vec3d(1.0570008340246156e-10, 1.0570008340246156e-10, 8.456006672196925e-11));
    EXPECT_DOUBLE_EQ((*s->shapeMatrix())(2, 2), 8.456006672196925e-11);
    EXPECT_EQ(s->color, Vec3f(1.0f, 0.5f, 0.0f)); // the record's colour wins over B-V
    EXPECT_EQ(s->index(), 7);
    sized.data.radii = std::vector<double>{1000, 1000};
    EXPECT_EQ(*MovingObject::fromCodable(sized)->radii(), Vec3d(0, 0, 0));

    auto nameless = record(body("a3"));
    nameless.names.reset();
    CaptureLog log;
    EXPECT_FALSE(MovingObject::fromCodable(nameless));
    auto orbitless = record(body("a4"));
    orbitless.orbit.reset();
    EXPECT_FALSE(MovingObject::fromCodable(orbitless));
    EXPECT_NE(log.text().find("Couldn't load orbit"), std::string::npos);
}

// Records the object model makes no whole body of, each with its reason: an empty identifier, an element
// set that SGP4 cannot place at its epoch (a negative semi-latus rectum there, satellite 33334 of the
// standard verification set), and an orbit whose parent is no body that stays: itself, or one nobody knows.
// None is placed around the Sun instead.
TEST_F(MovingObjects, RecordsThatMakeNoWholeBody) {
    MovingObject::loadPlanets();
    auto unnamed = record(body("a1"));
    unnamed.names->uniqueId.clear();
    const MovingObjectCodable unplaceable = record(
        R"({"keywords":["satellite"],"names":{"common":{"default":"X"},"uniqueId":"t1978-066F"},"data":{},)"
        R"("orbit":{"className":"OrbitSGP4",)"
        R"("line1":"1 33334U 78066F   06174.85818871  .00000620  00000-0  10000-3 0  6809",)"
        R"("line2":"2 33334  68.4714 236.1303 5602877 123.7484 302.5767  0.00001000 67521"},)"
        R"("brightness":{"model":"sphere","H":4},"wikilinks":{}})");
    struct Case {
        const char* what;
        MovingObjectCodable record;
        MovingObject::Unmade unmade;
        std::string fault;
    };
    const Case cases[] = {
        {"an empty identifier", unnamed, MovingObject::Unmade::noNames, "the record has no identifier"},
        {"an element set SGP4 cannot place at its epoch", unplaceable, MovingObject::Unmade::noPosition,
         "the orbit gives no position at its epoch (JD 2453910.4)"},
        {"its own parent", record(body("a5", "", "a5")), MovingObject::Unmade::noOrbit,
         "the orbit's parent \"a5\" is not a known body"},
        {"an unknown parent", record(body("m599", "", "p99")), MovingObject::Unmade::noOrbit,
         "the orbit's parent \"p99\" is not a known body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MovingObject::MadeObject made = MovingObject::wholeObject(c.record);
        EXPECT_FALSE(made.object);
        EXPECT_EQ(made.unmade, c.unmade);
        EXPECT_EQ(made.fault, c.fault);
        CaptureLog log;
        EXPECT_TRUE(
            MovingObject::movingObjectsFromFile(3, std::vector<MovingObjectCodable>{c.record}, {}).empty());
        EXPECT_NE(log.text().find(c.fault), std::string::npos) << log.text();
    }
}

// In a file, a body's parent is a body that stays for the whole run or an earlier record of the same file,
// and the body goes around that record's own object: never around a later record, never around the body of
// that identifier in use before the file (which the file replaces), never around the Sun for a parent
// nobody knows.
TEST_F(MovingObjects, AParentIsAnEarlierRecordOfTheFileOrABodyThatStays) {
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    const MovingObjectPtr ioInUse =
        std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId("m501"));
    ASSERT_TRUE(ioInUse);
    CaptureLog log;
    const auto built = MovingObject::movingObjectsFromFile(
        3,
        std::vector<MovingObjectCodable>{record(body("m501", "", "p5")), record(body("m599", "", "m501")),
                                         record(body("m598", "", "m597")), record(body("m597", "", "p5")),
                                         record(body("m596", "", "m301")), record(body("m595", "", "m502"))},
        {});
    std::map<std::string, MovingObjectPtr> byId;
    for (const auto& o : built)
        byId[o->id] = o;
    ASSERT_EQ(byId.size(), 4u) << log.text();
    EXPECT_EQ(byId["m501"]->parent.lock(), MovingObject::planets()[4]);
    EXPECT_EQ(byId["m599"]->parent.lock(), byId["m501"]); // the file's Io, not the one in use
    EXPECT_NE(byId["m599"]->parent.lock(), ioInUse);
    EXPECT_EQ(byId["m597"]->parent.lock(), MovingObject::planets()[4]);
    EXPECT_EQ(byId["m596"]->parent.lock(), MovingObject::moon()); // the Moon stays for the whole run
    EXPECT_FALSE(byId.count("m598"));                             // a later record
    EXPECT_FALSE(byId.count("m595"));                             // a moon in use, which the file may replace
    EXPECT_NE(
        log.text().find("Left out 2 of 6 moving-object records whose orbit couldn't be loaded; the first, "
                        "\"m598\": the orbit's parent \"m597\" is not a known body; \"m595\": the "
                        "orbit's parent \"m502\" is not a known body"),
        std::string::npos)
        << log.text();
}

TEST_F(MovingObjects, ColourFromBV) {
    struct Case {
        float bv;
        Vec3f rgb;
    };
    const Case cases[] = {{-0.4f, {0.61f, 0.70f, 1.0f}},
                          {0.0f, {0.83f, 0.87f, 1.0f}},
                          {0.65f, {1.0f, 0.9467f, 0.8983f}},
                          {1.5f, {1.0f, 0.8333f, 0.63f}},
                          {1.94f, {1.0f, 0.4587f, 0.0f}},
                          {2.05f, {1.0f, 0.0f, 0.0f}},
                          // beyond the table: its nearest end, not black
                          {-0.5f, {0.61f, 0.70f, 1.0f}},
                          {3.0f, {1.0f, 0.0f, 0.0f}}};
    for (const auto& c : cases) {
        const Vec3f rgb = MovingObject::colorFromBV(c.bv);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.rgb[i], 1e-4) << c.bv << " component " << i;
    }
}

TEST_F(MovingObjects, FileContentRules) {
    const std::vector<MovingObjectCodable> two = {record(body("a1")), record(body("a2"))};
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const OrvellaError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([&] { MovingObject::movingObjectsFromFile(2, two, std::nullopt); }),
              "Incorrect version");
    EXPECT_EQ(message([&] { MovingObject::movingObjectsFromFile(4, std::nullopt, std::nullopt); }),
              "Incorrect version");
    EXPECT_EQ(message([&] { MovingObject::movingObjectsFromFile(3, std::nullopt, std::nullopt); }),
              "No objects or satellites present");
    EXPECT_EQ(message([&] { MovingObject::loadMovingObjectsWithUrl(std::nullopt); }), "URL is nil");
    EXPECT_TRUE(MovingObject::movingObjectsFromFile(3, std::vector<MovingObjectCodable>(), two).empty());
    EXPECT_EQ(MovingObject::movingObjectsFromFile(3, std::nullopt, two).size(), 2u);
    // A record without names is skipped; the others keep their order.
    auto nameless = record(body("a9"));
    nameless.names.reset();
    const auto built = MovingObject::movingObjectsFromFile(
        3, std::vector<MovingObjectCodable>{two[0], nameless, two[1]}, {});
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[1]->id, "a2");
    // The error-out form keeps the decoding error.
    std::string error;
    EXPECT_FALSE(MovingObject::loadMovingObjectsWithData(R"({"version":3,"objects":[{"data":{}}]})", &error));
    EXPECT_EQ(error, "Moving object record: \"brightness\" is missing");
}

TEST_F(MovingObjects, BuiltInAsteroids) {
    MovingObject::loadAsteroids();
    ASSERT_GT(MovingObject::asteroids().size(), 500u);
    EXPECT_EQ(CelestialObject::findByUniqueId("a4")->name(), "Vesta");
    EXPECT_EQ(
        *std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId("a136199"))->classification,
        "Dwarf planet");
    EXPECT_FALSE(CelestialObject::findByUniqueId("a134340")); // Pluto is a body of the planet file
}

// The built-in solar system: loading, the home planet and the Moon, the boundary frame, the bulk update,
// and the self-test references (Swiss Ephemeris, from JPL's DE431) matched from an observer on the Earth.
TEST_F(MovingObjects, BuiltInSolarSystem) {
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    ASSERT_EQ(MovingObject::planets().size(), 9u);
    ASSERT_TRUE(MovingObject::homePlanet());
    EXPECT_EQ(MovingObject::homePlanet()->name(), "Earth");
    ASSERT_TRUE(MovingObject::moon());
    EXPECT_EQ(MovingObject::moon()->name(), "Moon");
    EXPECT_EQ(MovingObject::moon()->parent.lock(), MovingObject::homePlanet());
    EXPECT_EQ(CelestialObject::findByUniqueId("p1")->name(), "Mercury");
    EXPECT_EQ(CelestialObject::findByUniqueId("m501")->name(), "Io");
    EXPECT_EQ(MovingObject::planets()[4]->myMoons()->size(), 6u); // Jupiter's moons in the file

    const Mat3d product = MovingObject::inverseBoundaryEpochMatrix() *
                          MovingObject::homePlanet()->rotator()->tiltMatrixAtTime(2405889.258550475);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(product(r, c), r == c ? 1 : 0, 1e-12);
    // The constellation look-up takes the same frame: the mean equator and equinox of B1875.0.
    const Mat3d precession = ConstellationID::precessionFromJ2000(ConstellationID::kBoundaryEpoch);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(ConstellationID::inverseBoundaryEpochMatrix()(r, c), precession(r, c), 1e-9);

    // The Moon (1737 km) and the Earth shadow each other; Phobos (11 km) never shadows Mars.
    EXPECT_EQ(MovingObject::moon()->eclipserIds(), std::vector<std::string>{"p3"});
    EXPECT_EQ(MovingObject::homePlanet()->eclipserIds(), std::vector<std::string>{"m301"});
    EXPECT_TRUE(MovingObject::planets()[3]->eclipserIds().empty());
    MovingObject::loadMoons(); // reloading does not list the Moon twice
    EXPECT_EQ(MovingObject::homePlanet()->eclipserIds(), std::vector<std::string>{"m301"});

    const double t = 2460390.25;
    MovingObject::planets()[2]->updatePositionToTime(t - 30); // stale
    MovingObject::updateAllToTime(t);
    const auto moon = MovingObject::moon();
    EXPECT_EQ(moon->position(),
              MovingObject::homePlanet()->position() + moon->orbit->positionAtTime(t) * kAuLy);
    EXPECT_EQ(moon->positionAtTime(t), moon->position());

    const auto entries = json::parse(*readFile(*bundleResource("tests", "json")));
    ASSERT_GE(entries.size(), 32u);
    for (const auto& e : entries) {
        auto object =
            std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId(e["orvella_id"]));
        ASSERT_TRUE(object);
        const double jd = e["jd"];
        Location observer(0, 0, MovingObject::homePlanet());
        observer.setWithLongitude(e["observer"]["lon"].get<double>() * kDeg,
                                  e["observer"]["lat"].get<double>() * kDeg);
        const Vec3d o = MovingObject::homePlanet()->positionAtTime(jd) + observer.positionAtTime(jd);
        const Vec3d got = object->positionAtTime(jd) - o;
        const Vec3d expected = vec(e["results"]["delta"]) * kAuLy;
        EXPECT_LT(got.angle(expected), 10 * kDeg / 3600) << object->name() << " at " << jd;
        // Magnitudes against astronomy-engine's. Its laws differ from Mallama and Hilton's near inferior
        // conjunction (Venus in transit on 2012-06-06), so nearly unlit discs are left out.
        if (object->illuminatedFractionFrom(o, jd) < 0.05) continue;
        EXPECT_NEAR(object->apparentMagnitudeAtTime(o, jd), e["results"]["ap_mag"].get<double>(), 0.25)
            << object->name() << " at " << jd;
    }
    CaptureLog log;
    MovingObject::test();
    EXPECT_NE(log.text().find("  Position error  = "), std::string::npos);
    EXPECT_EQ(log.text().find("Couldn't load object named"), std::string::npos);
}

// The feeds hand their files to the object model once it is installed.
TEST_F(MovingObjects, FeedsBuildMovingObjects) {
    auto& model = FeedObjectModel::shared();
    const auto comets = model.movingObjectsFromData(*readFile(*bundleResource("comets", "json")));
    ASSERT_GT(comets.size(), 1000u);
    comets.front()->setThumbnail("cometThumb");
    model.replaceMovingObjects(MovingObjectKind::comets, comets);
    EXPECT_EQ(*MovingObject::comets().front()->thumbnailImageName(), "cometThumb");
    EXPECT_EQ(CelestialObject::findByUniqueId("c1P")->name(), "1P/Halley");
    try {
        model.movingObjectsFromData(R"({"version":2,"objects":[]})");
        FAIL();
    } catch (const FeedDecodingError& e) {
        EXPECT_STREQ(e.what(), "Incorrect version");
    }
}

// The Moon's place as its details page gives it (topocentric, J2000 equator) on 44 BC March 15 and at both
// ends of the drawn dates, through the built-in Delta-T table, against the Swiss Ephemeris with Espenak and
// Meeus's Delta-T (tests/fixtures/solar-system/moon-far-dates.json, written by
// tools/data/make_moon_far_dates.py). The Moon moves half an arcsecond a second: a Delta-T held at its 1620
// value put it 1.5 degrees off at 44 BC and 11 degrees at 3000 BC.
TEST_F(MovingObjects, MoonFarFromThePresentWithTheLongTermDeltaT) {
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    const auto reference = json::parse(readTextFile(fixturePath("solar-system/moon-far-dates.json")));
    ASSERT_EQ(reference["cases"].size(), 3u);
    Location observer(0, 0, MovingObject::homePlanet());
    observer.setWithLongitude(reference["observer"]["lon"].get<double>() * kDeg,
                              reference["observer"]["lat"].get<double>() * kDeg);
    auto direction = [](const json& raDec) {
        const double ra = raDec[0].get<double>() * kDeg, dec = raDec[1].get<double>() * kDeg;
        return Vec3d(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec));
    };
    const double arcminute = kDeg / 60;
    for (const auto& c : reference["cases"]) {
        const std::string label = c["label"];
        const double t = c["jd"];
        // The table steps monthly: at most 1.3 s from the model at 3000 BC.
        EXPECT_NEAR(deltaTSeconds(t), c["deltaT"].get<double>(), 1.5) << label;
        const Vec3d moon = MovingObject::moon()->positionAtTime(t) - observerPositionAtTime(observer, t);
        // The Swiss Ephemeris' analytical theory, Moshier's fit to DE404 like the built-in one.
        EXPECT_LT(moon.angle(direction(c["moshier"])), arcminute) << label;
        // DE431 and the DE404 fit drift apart, at the same TT, with the square of the time from the present
        // (35" at 44 BC, 3.6' at 3000 BC): held to an arcminute from 1000 BC on, to 4' before.
        const double tolerance = t < 1356183.5 /* 1000 BC January 1 */ ? 4 * arcminute : arcminute;
        EXPECT_LT(moon.angle(direction(c["de431"])), tolerance) << label;
    }
}

TEST_F(MovingObjects, GroundTrackSteps) {
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    auto earth = MovingObject::homePlanet();
    EXPECT_TRUE(earth->groundTrack(*MovingObject::moon(), 2451545, 2451546, 0).empty());
    const auto track = earth->groundTrack(*MovingObject::moon(), 2451545, 2451545.25, 0.1);
    ASSERT_EQ(track.size(), 4u); // 0, 0.1, 0.2 and the end itself
    // The Moon's distance at J2000: 402,449 km (published DE value to within a few km).
    EXPECT_NEAR(track.back().z() / kKmLy, 402000, 2000);
}

TEST_F(MovingObjects, NamesAndDescriptions) {
    auto ceres = MovingObject::fromCodable(record(
        R"({"keywords":["minorPlanet","comet"],"names":{"common":{"default":"Ceres","fr":"Cérès"},"uniqueId":"a1",)"
        R"("systematic":"1 Ceres"},"data":{"discoveryDateComponents":{"year":1930,"month":2,"day":18}},)"
        R"("orbit":{"className":"OrbitKepler","k":1},"brightness":{"model":"moon"},"wikilinks":{}})"));
    UserDefaults::standard().set("AppleLanguages", ValueList{"fr-CA"});
    EXPECT_EQ(ceres->name(), "Cérès");
    UserDefaults::standard().set("AppleLanguages", ValueList{"de-DE"});
    EXPECT_EQ(ceres->name(), "Ceres");
    UserDefaults::standard().set("AppleLanguages", ValueList{"en"});
    EXPECT_EQ(ceres->summaryBoxTitle(), "Ceres (1 Ceres)");
    EXPECT_EQ(ceres->tableSubtext(), "1 Ceres");
    EXPECT_EQ(*ceres->otherNames(), "1 Ceres");
    ceres->alternateNames = std::vector<std::string>{"A", "B"};
    EXPECT_EQ(*ceres->otherNames(), "A,B,1 Ceres");
    EXPECT_EQ(*ceres->basicDescription(), "Comet");
    EXPECT_EQ(*ceres->discoveryDateString(), "Feb 18, 1930");
    ceres->discoveryDateComponents = DiscoveryDateComponents{1930, std::nullopt, std::nullopt};
    EXPECT_EQ(*ceres->discoveryDateString(), "1930");
    EXPECT_EQ(ceres->stringsToSearch(), (std::vector<std::string>{"-1", "Ceres", "1 Ceres", "A", "B"}));
    // A comet's list picture is the comet thumbnail; the name is made safe when data gives one.
    EXPECT_EQ(ceres->categoryThumbnail()->name, "cometThumb");
    ceres->data->thumbnail = "../secret";
    EXPECT_EQ(ceres->categoryThumbnail()->name, "secret");
}

TEST_F(MovingObjects, SatelliteFields) {
    MovingObject::loadPlanets(); // the parent the record names
    auto iss = MovingObject::fromCodable(record(
        R"({"keywords":["satellite"],"names":{"common":{"default":"ISS"},"uniqueId":"t1998-067A"},)"
        R"("data":{"countries":["ISS"],"disciplines":["Science"],"crew":["A","B","C"],"launchDate":"1998-11-20",)"
        R"("cospar":"1998-067A","norad":25544},"orbit":{"className":"OrbitKepler","k":1,"parentId":"p3"},)"
        R"("brightness":{"model":"sphere","H":-1.3},"wikilinks":{}})"));
    ASSERT_TRUE(iss->launchDate());
    EXPECT_DOUBLE_EQ(julianDate(*iss->launchDate()) + 0.5, std::floor(julianDate(*iss->launchDate()) + 0.5));
    iss->data->launchDate = "1998-11";
    EXPECT_FALSE(iss->launchDate());
    const auto lines = iss->summaryFieldsFromPosition(Vec3d(1, 0, 0));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Science");
    EXPECT_EQ(lines[4], "Crew: 3");
    EXPECT_EQ(lines[2].rfind("Brightness: +", 0), 0u) << lines[2];
    MovingObject::satellites() = {iss};
    EXPECT_EQ(CelestialObject::findByUniqueId("t1998-067A"), iss);
    EXPECT_NE(std::find(iss->stringsToSearch().begin(), iss->stringsToSearch().end(), "25544"),
              iss->stringsToSearch().end());
    // The designation is found in each of its spellings, whole or begun, whichever the record has.
    for (const char* recorded : {"1998-067A", "98067A", "1998067a"}) {
        iss->data->cospar = recorded;
        for (const char* typed : {"1998-067A", "98067A", "98067a", "1998067A", "1998-067", "98067"})
            EXPECT_TRUE(iss->matchesWithString(typed)) << recorded << " by " << typed;
        EXPECT_FALSE(iss->matchesWithString("1998-068A")) << recorded;
        EXPECT_FALSE(iss->matchesWithString("98068A")) << recorded;
    }
    iss->data->cospar = "06042B";
    EXPECT_TRUE(iss->matchesWithString("2006-042B"));
    iss->data->cospar = "2006-042B";
    EXPECT_TRUE(iss->matchesWithString("06042B"));
    EXPECT_FALSE(iss->matchesWithString("1906-042B"));
}

// The discovery date is written in the order and with the punctuation of the user's locale (CLDR's
// patterns for year-month-day and year-month); a satellite's brightness with the locale's decimal sign.
TEST_F(MovingObjects, DiscoveryDateAndBrightnessFollowTheLocale) {
    MovingObject::loadPlanets(); // the parent the satellite's record names
    auto ceres = MovingObject::fromCodable(
        record(R"({"names":{"common":{"default":"Ceres"},"uniqueId":"a1"},)"
               R"("data":{"discoveryDateComponents":{"year":1801,"month":1,"day":1}},)"
               R"("orbit":{"className":"OrbitKepler","k":1},"brightness":{"model":"moon"},"wikilinks":{}})"));
    auto iss = MovingObject::fromCodable(
        record(R"({"keywords":["satellite"],"names":{"common":{"default":"ISS"},"uniqueId":"t1998-067A"},)"
               R"("data":{},"orbit":{"className":"OrbitKepler","k":1,"parentId":"p3"},)"
               R"("brightness":{"model":"sphere","H":-1.3},"wikilinks":{}})"));
    UserDefaults::standard().set("AppleLanguages", ValueList{"en"});
    struct Case {
        const char* locale;
        const char* day;
        const char* month;
        char decimal;
    } cases[] = {{"en_US", "Jan 1, 1801", "Jan 1801", '.'},
                 {"en_GB", "1 Jan 1801", "Jan 1801", '.'},
                 {"de_DE", "1. Jan. 1801", "Jan. 1801", ','}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocaleIdentifier(c.locale);
        ceres->discoveryDateComponents = DiscoveryDateComponents{1801, 1, 1};
        EXPECT_EQ(ceres->discoveryDateString(), c.day);
        ceres->discoveryDateComponents = DiscoveryDateComponents{1801, 1, std::nullopt};
        EXPECT_EQ(ceres->discoveryDateString(), c.month);
        ceres->discoveryDateComponents = DiscoveryDateComponents{1801, std::nullopt, std::nullopt};
        EXPECT_EQ(ceres->discoveryDateString(), "1801");
        const std::string line = iss->summaryFieldsFromPosition(Vec3d(1, 0, 0))[1];
        const std::string prefix = "Brightness: ";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const std::string number = line.substr(prefix.size());
        ASSERT_GE(number.size(), 5u) << line;
        EXPECT_TRUE(number[0] == '+' || number[0] == '-') << line;
        EXPECT_EQ(number[number.size() - 3], c.decimal) << line;
    }
    setCurrentLocaleIdentifier(std::nullopt);
}

// Published dates: the total lunar eclipse of 2022 November 8 (greatest at 10:59 UT) and the full moon of
// 2024 March 25 at 07:00 UT, the new moon of 2024 April 8 at 18:21 UT.
TEST_F(MovingObjects, EclipsesAndPhasesOfTheMoon) {
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    auto moon = MovingObject::moon();
    const double greatest = 2459891.957639;
    auto info = moon->eclipserInfoAtTime(greatest);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->object, MovingObject::homePlanet());
    EXPECT_FALSE(moon->isEclipsedAtTime(greatest + 7));
    EXPECT_NEAR(moon->illuminatedFractionFrom(MovingObject::homePlanet()->positionAtTime(greatest), greatest),
                1, 1e-3);

    const double full = 2460394.791667, fresh = 2460409.264583;
    EXPECT_EQ(moon->phaseNameAtTime(full), "Full Moon (Worm Moon)");
    EXPECT_EQ(moon->phaseNameAtTime(fresh), "New Moon");
    const auto nearest = moon->phaseNearestToTime(full + 2);
    EXPECT_EQ(nearest.type, PhaseType::full);
    EXPECT_NEAR(nearest.t, full, 10.0 / 1440);
    EXPECT_EQ(moon->phaseNearestToTime(fresh - 3).type, PhaseType::newMoon);
    EXPECT_NEAR(moon->phaseNearestToTime(fresh - 3).t, fresh, 10.0 / 1440);
    EXPECT_NEAR(moon->ageAtTime(full), kSynodicMonth / 2, 0.6);
}

// Visible passes of the International Space Station over Philadelphia in the days after its element
// set's epoch (2018 January 20): runs of six-second samples, each climbing above 10 degrees, bounded by
// invisible samples.
TEST_F(MovingObjects, VisiblePassesOfASatellite) {
    MovingObject::loadPlanets();
    auto iss = MovingObject::fromCodable(record(
        R"({"keywords":["satellite"],"names":{"common":{"default":"ISS"},"uniqueId":"t1998-067A"},"data":{},)"
        R"("orbit":{"className":"OrbitSGP4","parentId":"p3",)"
        R"("line1":"1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992",)"
        R"("line2":"2 25544  51.6418 328.1458 0003524 320.7547  75.2537 15.54307937 96380"},)"
        R"("brightness":{"model":"sphere","H":-1.3},"wikilinks":{}})"));
    ASSERT_TRUE(iss);
    Location::setCurrent(std::make_shared<Location>(39.95 * kDeg, -75.17 * kDeg, MovingObject::homePlanet()));
    const double t0 = 2458139.5;
    const auto passes = iss->plotPointsFromTime(t0, t0 + 4);
    ASSERT_FALSE(passes.empty());
    for (const auto& run : passes) {
        ASSERT_GE(run.size(), 4u);
        EXPECT_NEAR(run[1].time - run[0].time, 1.0 / 1440,
                    1e-9); // the last unseen minute, then the first seen
        EXPECT_NEAR(run[3].time - run[2].time, 6.0 / 86400, 1e-9);
        double highest = 0;
        for (std::size_t i = 2; i < run.size(); ++i)
            highest = std::max(highest, run[i].altitude);
        EXPECT_GT(highest, 10 * kDeg);
        EXPECT_TRUE(run.back().altitude < 0 || run.back().magnitude > 15 ||
                    Star::getSun()->altitudeAtTime(run.back().time) > -0.5 * kDeg);
    }
    EXPECT_TRUE(iss->plotPointsFromTime(t0, t0 - 1).empty());

    // Over one orbit the station spends a while in the Earth's shadow, where it reads magnitude 99.
    int eclipsed = 0, lit = 0;
    const Vec3d observer = MovingObject::homePlanet()->positionAtTime(t0);
    for (double t = t0; t < t0 + 92.0 / 1440; t += 1.0 / 1440) {
        if (iss->isEclipsedAtTime(t)) {
            ++eclipsed;
            EXPECT_EQ(iss->apparentMagnitudeAtTime(observer, t), 99.0);
        } else {
            ++lit;
            EXPECT_LT(iss->apparentMagnitudeAtTime(observer, t), 10.0);
        }
    }
    EXPECT_GT(eclipsed, 20); // about 35 of its 92 minutes
    EXPECT_GT(lit, 45);
}

// Asking where a body is, how bright or whether eclipsed, sampling its passes (as the sightings search
// does on its own thread) or its track: none of it moves a body or its parent; only an update does.
TEST_F(MovingObjects, QueriesLeaveTheStoredPositionsWhereTheyWere) {
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    auto iss = MovingObject::fromCodable(record(
        R"({"keywords":["satellite"],"names":{"common":{"default":"ISS"},"uniqueId":"t1998-067A"},"data":{},)"
        R"("orbit":{"className":"OrbitSGP4","parentId":"p3",)"
        R"("line1":"1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992",)"
        R"("line2":"2 25544  51.6418 328.1458 0003524 320.7547  75.2537 15.54307937 96380"},)"
        R"("brightness":{"model":"sphere","H":-1.3},"wikilinks":{}})"));
    ASSERT_TRUE(iss);
    MovingObject::satellites() = {iss};
    Location::setCurrent(std::make_shared<Location>(39.95 * kDeg, -75.17 * kDeg, MovingObject::homePlanet()));
    const double now = 2458139.5, other = now + 40.3;
    MovingObject::updateAllToTime(now);
    auto earth = MovingObject::homePlanet();
    auto moon = MovingObject::moon();
    const std::vector<MovingObjectPtr> bodies = {earth, moon, iss};
    std::vector<Vec3d> stored;
    for (const auto& b : bodies)
        stored.push_back(b->position());
    const Mat4d earthFrame = earth->modelMatrix;

    const Vec3d observer = earth->positionAtTime(other);
    const std::vector<std::pair<const char*, std::function<void()>>> queries = {
        {"positionAtTime",
         [&] {
             moon->positionAtTime(other);
             iss->positionAtTime(other);
         }},
        {"apparentMagnitudeAtTime", [&] { iss->apparentMagnitudeAtTime(observer, other); }},
        {"eclipserInfoAtTime",
         [&] {
             moon->eclipserInfoAtTime(other);
             iss->eclipserInfoAtTime(other);
         }},
        {"illuminatedFractionFrom", [&] { moon->illuminatedFractionFrom(observer, other); }},
        {"isUpAt", [&] { moon->isUpAt(other); }},
        {"plotPointsFromTime", [&] { iss->plotPointsFromTime(other, other + 0.5); }},
        {"groundTrack", [&] { earth->groundTrack(*moon, other, other + 0.25, 0.1); }},
        {"summaryFieldsFromPosition", [&] { moon->summaryFieldsFromPosition(observer); }},
    };
    for (const auto& [name, query] : queries) {
        query();
        for (std::size_t i = 0; i < bodies.size(); ++i)
            EXPECT_EQ(bodies[i]->position(), stored[i]) << name << " moved " << bodies[i]->name();
        EXPECT_EQ(earth->modelMatrix, earthFrame) << name << " turned the Earth";
    }

    // The update moves the body to the place the query gave.
    const Vec3d asked = moon->positionAtTime(other);
    EXPECT_NE(asked, moon->position());
    moon->updateToTime(other);
    EXPECT_EQ(moon->position(), asked);
}

// Damaged built-in files: the lists keep what they had, the errors are logged, and the self-test goes on
// past an identifier that is not a moving body.
TEST_F(MovingObjects, DamagedFilesLoadNothing) {
    MovingObject::loadPlanets();
    MovingObject::loadAsteroids();
    const auto asteroids = MovingObject::asteroids();
    ASSERT_FALSE(asteroids.empty());

    TempDir resources;
    auto write = [&](const char* name, const std::string& text) {
        writeFileAtomically(resources.path() / name, text);
    };
    write("asteroids.json", "{\"version\": 3, \"objects\": [");
    write("moons.json", R"({"version": 2, "objects": []})");
    write("tests.json", R"([{"observer":{"elev":0,"lon":0,"lat":51.5},"jd":2451545,"orvella_id":"s0",)"
                        R"("results":{"delta":[1,0,0],"ap_mag":0}},)"
                        R"({"observer":{"elev":0,"lon":0,"lat":51.5},"jd":2451545,"orvella_id":"p1",)"
                        R"("results":{"delta":[0.0470670,-1.2879969,-0.5852674],"ap_mag":-0.74}}])");
    // Every other resource stays reachable (an observer's place needs the magnetic model and Delta-T).
    for (const auto& entry : std::filesystem::directory_iterator(resourcesDirectory()))
        if (!std::filesystem::exists(resources.path() / entry.path().filename()))
            std::filesystem::create_symlink(entry.path(), resources.path() / entry.path().filename());
    const std::string previous = std::getenv("ORVELLA_RESOURCES") ? std::getenv("ORVELLA_RESOURCES") : "";
    setenv("ORVELLA_RESOURCES", resources.path().c_str(), 1);
    CaptureLog log;
    MovingObject::loadAsteroids();
    MovingObject::loadMoons();
    MovingObject::test();
    setenv("ORVELLA_RESOURCES", previous.c_str(), 1);

    EXPECT_EQ(MovingObject::asteroids(), asteroids);
    EXPECT_TRUE(MovingObject::moons().empty());
    EXPECT_FALSE(MovingObject::moon());
    EXPECT_NE(log.text().find("Incorrect version"), std::string::npos);
    EXPECT_NE(log.text().find("Couldn't load object named s0"), std::string::npos);
    EXPECT_NE(log.text().find("Mercury ()"), std::string::npos);
    EXPECT_NE(log.text().find("  Position error  = "), std::string::npos);
}

namespace {

// Stands in for the renderer's factory: a model whose bounding radius is the record's largest radius.
class FakeModel : public MetalModel {
public:
    explicit FakeModel(MetalModelCodable r) : record(std::move(r)) {}
    double boundingRadius(const CelestialObject*, double) const override {
        const Vec3d r = record.radiiVector().value_or(Vec3d(0, 0, 0));
        return std::max({r.x(), r.y(), r.z()}) * MovingObject::kLightYearsPerKm;
    }
    MetalModelCodable record;
};

struct FactoryScope {
    FactoryScope() {
        MetalModel::setFactory([](const MetalModelCodable& r) -> std::shared_ptr<MetalModel> {
            if (r.type == MetalModelCodable::ModelType::group && !r.submodels) return nullptr;
            return std::make_shared<FakeModel>(r);
        });
    }
    ~FactoryScope() { MetalModel::setFactory(nullptr); }
};

} // namespace

TEST_F(MovingObjects, ModelFromTheRecordOrADefaultSpheroid) {
    auto plain = record(body("a1"));
    EXPECT_FALSE(MovingObject::fromCodable(plain)->metalModel); // no factory installed: no model
    EXPECT_EQ(MovingObject::fromCodable(plain)->viewRadius(), 0);

    FactoryScope factory;
    plain.data.radii = std::vector<double>{1000, 1000, 800};
    auto o = MovingObject::fromCodable(plain);
    auto* model = dynamic_cast<FakeModel*>(o->metalModel.get());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->record.type, MetalModelCodable::ModelType::spheroid);
    EXPECT_EQ(model->record.baseMap, "mercuryBase");
    EXPECT_EQ(model->record.normalMap, "mercuryNormal");
    EXPECT_FALSE(model->record.darkMap || model->record.specularMap || model->record.reflectanceMultiplier);
    // The radii go back to km.
    EXPECT_NEAR(model->record.radii->at(0), 1000, 1e-9);
    EXPECT_NEAR(model->record.radii->at(2), 800, 1e-9);
    EXPECT_DOUBLE_EQ(o->viewRadius(), 1000 * MovingObject::kLightYearsPerKm);
    EXPECT_DOUBLE_EQ(o->zDepth(), o->viewRadius());

    // A body of unknown size (no radii, or none above 0) has no model: nothing to draw but its point, and
    // its pictures are framed as any object's without a size.
    auto unsized = record(body("a2"));
    EXPECT_FALSE(MovingObject::fromCodable(unsized)->metalModel);
    EXPECT_EQ(MovingObject::fromCodable(unsized)->viewRadius(), 0);
    unsized.data.radii = std::vector<double>{0, 0, 0};
    EXPECT_FALSE(MovingObject::fromCodable(unsized)->metalModel);

    auto own = record(body("a3", R"(,"metalModel":{"type":"spheroid","radii":[7000,7000,7000]})"));
    EXPECT_DOUBLE_EQ(MovingObject::fromCodable(own)->viewRadius(), 7000 * MovingObject::kLightYearsPerKm);
    // A group without members gives no model at all, and no default spheroid either.
    auto none = record(body("a4", R"(,"metalModel":{"type":"group"})"));
    EXPECT_FALSE(MovingObject::fromCodable(none)->metalModel);
}

// Satellites go around the home planet: the built-in records name it, and a record that names no parent
// (as a downloaded file may) gets it for its SGP4 orbit. At the element sets' epoch (2018 January 20)
// every satellite is well inside the Moon's orbit (the farthest, on high elliptical orbits, near
// apogee), the station about 6,780 km from the Earth's centre; an orbit of any other kind without a
// parent still goes around the Sun.
TEST_F(MovingObjects, SatellitesGoAroundTheHomePlanet) {
    MovingObject::loadPlanets();
    auto earth = MovingObject::homePlanet();
    const double epoch = 2458139.5;
    auto satellites = MovingObject::loadMovingObjectsWithUrl(bundleResource("satellites", "json"));
    ASSERT_GT(satellites.size(), 900u);
    const Vec3d centre = earth->positionAtTime(epoch);
    for (const auto& s : satellites) {
        EXPECT_EQ(s->parent.lock(), earth) << s->name();
        EXPECT_LT((s->positionAtTime(epoch) - centre).length() / kKmLy, 200000) << s->name();
    }
    MovingObject::satellites() = satellites;
    auto iss = MovingObject::satelliteForCOSPAR("1998-067A");
    ASSERT_TRUE(iss);
    EXPECT_NEAR((iss->positionAtTime(epoch) - centre).length() / kKmLy, 6780, 100);

    auto silent = MovingObject::fromCodable(record(
        R"({"keywords":["satellite"],"names":{"common":{"default":"ISS"},"uniqueId":"t1998-067A"},"data":{},)"
        R"("orbit":{"className":"OrbitSGP4",)"
        R"("line1":"1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992",)"
        R"("line2":"2 25544  51.6418 328.1458 0003524 320.7547  75.2537 15.54307937 96380"},)"
        R"("brightness":{"model":"sphere","H":-1.3},"wikilinks":{}})"));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->parent.lock(), earth);
    EXPECT_NEAR((silent->positionAtTime(epoch) - centre).length() / kKmLy, 6780, 100);

    auto asteroid = MovingObject::fromCodable(record(body("a1")));
    EXPECT_EQ(asteroid->parent.lock(), Star::getSun());
}

TEST(MovingObjectDesignators, OneNormalForm) {
    EXPECT_EQ(MovingObject::normalizedCOSPAR("1998-067A"), "1998067A");
    EXPECT_EQ(MovingObject::normalizedCOSPAR("1998-067-A"), "1998067A");
    EXPECT_EQ(MovingObject::normalizedCOSPAR("98067a"), "1998067A");
    EXPECT_EQ(MovingObject::normalizedCOSPAR("06042 B"), "2006042B");
    EXPECT_NE(MovingObject::normalizedCOSPAR("1998-067A"), MovingObject::normalizedCOSPAR("1998-067AB"));
}

// The bulk update places every object exactly where its own update would, frame after frame, across
// the splines' segment boundaries, and follows an orbit replaced in place and a changed list.
TEST_F(MovingObjects, BulkUpdateMatchesEachObjectsOwnUpdate) {
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    MovingObject::satellites() = MovingObject::loadMovingObjectsWithUrl(bundleResource("satellites", "json"));
    MovingObject::loadAsteroids();
    auto expectOwnPlaces = [](double t) {
        for (auto* list : {&MovingObject::planets(), &MovingObject::moons(), &MovingObject::asteroids(),
                           &MovingObject::satellites()})
            for (const auto& o : *list) {
                const Vec3d bulk = o->_position;
                o->updatePositionToTime(t);
                ASSERT_EQ(bulk, o->_position) << o->name() << " at " << t;
            }
    };
    double t = 2458139.5;
    for (int frame = 0; frame < 40; ++frame, t += 17.0 / 1440) { // 17-minute steps cross segments
        MovingObject::updateAllToTime(t);
        expectOwnPlaces(t);
    }
    auto& first = MovingObject::satellites().front();
    first->orbit = MovingObject::satellites().back()->orbit;
    MovingObject::satellites().pop_back();
    MovingObject::updateAllToTime(t);
    expectOwnPlaces(t);
}

// C/2004 R2 (ASAS), from the built-in comet file: perihelion 0.113 AU in October 2004 on an orbit of
// e = 0.99999993. On 2026-12-15 10:30 UT it is 44.2729 AU from the Sun (Kepler's equation for these
// elements in 40-digit arithmetic, mpmath), and far too faint for the naked eye or the lists.
TEST_F(MovingObjects, NearParabolicCometIsFarOutAndInvisible) {
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    auto& model = FeedObjectModel::shared();
    model.replaceMovingObjects(MovingObjectKind::comets,
                               model.movingObjectsFromData(*readFile(*bundleResource("comets", "json"))));
    auto comet = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId("cC/2004 R2"));
    ASSERT_TRUE(comet);
    const double t = 2461389.9375;
    const Vec3d fromSun = comet->positionAtTime(t) - Star::getSun()->positionAtTime(t);
    EXPECT_NEAR(fromSun.length() / kAuLy, 44.2729, 1e-4);

    Location observer(40 * kDeg, -75 * kDeg, MovingObject::homePlanet());
    const Vec3d o = MovingObject::homePlanet()->positionAtTime(t) + observer.positionAtTime(t);
    EXPECT_GT(comet->apparentMagnitudeAtTime(o, t), 30);
    EXPECT_LT(Astronomy::visibilityWithCelestialObject(*comet, observer, t), -20);
}

// An orbit without a position places the object nowhere: not at its parent, not above any horizon, not an
// enabled row in any map mode. So do Kepler elements with no conic, and a satellite whose propagation fails
// (an element set from 2018, eight years before the date: past the propagator's five-year span), even
// when placed with the whole list as at every frame.
TEST_F(MovingObjects, AnObjectWithoutAPositionIsNowhere) {
    MovingObject::loadPlanets();
    const std::string records[] = {
        R"({"keywords":["comet"],"names":{"common":{"default":"X"},"uniqueId":"cX"},"data":{},)"
        R"("orbit":{"className":"OrbitKepler","periapsisEpoch":2451545,"periapsisDistance":1,"k":-1,)"
        R"("eccentricity":0.5},"brightness":{"model":"comet","M1":5,"k1":10},"wikilinks":{}})",
        R"({"keywords":["satellite"],"names":{"common":{"default":"ISS"},"uniqueId":"s1998-067A"},)"
        R"("data":{"cospar":"1998-067A"},"orbit":{"className":"OrbitSGP4","parentId":"p3",)"
        R"("line1":"1 25544U 98067A   18184.80969102  .00001614  00000-0  31745-4 0  9993",)"
        R"("line2":"2 25544  51.6414 295.8524 0003435 262.6267 204.2868 15.54005638121106"},)"
        R"("brightness":{"model":"sphere","H":4},"wikilinks":{}})",
    };
    CaptureLog log;
    const double t = 2461389.9375;
    for (const std::string& text : records) {
        auto broken = MovingObject::fromCodable(record(text));
        ASSERT_TRUE(broken) << text;
        SCOPED_TRACE(broken->name());
        EXPECT_FALSE(Orbit::isPresent(broken->positionAtTime(t)));
        broken->updateToTime(t);
        EXPECT_FALSE(Orbit::isPresent(broken->position()));
        MovingObject::satellites() = {broken};
        MovingObject::updateAllToTime(t);
        EXPECT_FALSE(Orbit::isPresent(broken->position()));
        MovingObject::satellites().clear();
        Location::current()->setWithLongitude(-75 * kDeg, 40 * kDeg);
        EXPECT_FALSE(broken->isUpAt(t));
        EXPECT_FALSE(broken->isUpAt(*Location::current(), t));
        auto sky = std::make_shared<FakeSkyViewState>();
        sky->jd = t;
        SkyViewState::setShared(sky);
        for (MapMode mode : {MapMode::planetarium, MapMode::wholeMap, MapMode::threeD}) {
            sky->mode = mode;
            EXPECT_FALSE(broken->tableEnabled()) << int(mode);
        }
        SkyViewState::setShared(nullptr);
    }
}
