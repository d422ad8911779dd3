#include <cmath>

#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "catalog/Cache.h"
#include "catalog/StarDatabase.h"
#include "foundation/Time.h"
#include "platform/Translate.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kHour = 15 * kDeg;
constexpr double kArcmin = kDeg / 60;

struct Stars : ::testing::Test {
    void SetUp() override { openFixtureStars(); }
    static StarPtr star(std::int64_t n) { return Star::getObject(n); }
    static std::set<std::int64_t> numbers(const StarSet& stars) {
        std::set<std::int64_t> out;
        for (const StarPtr& s : stars)
            out.insert(s->index);
        return out;
    }
};

// Right ascension and declination of the direction from the Earth at J2000.
Vec2d raDecFromEarth(const StarPtr& s) {
    TestEarth earth;
    Vec3d d = s->position() - earth.positionAtTime(kJ2000);
    double ra = std::atan2(d[1], d[0]);
    if (ra < 0) ra += 2 * M_PI;
    return Vec2d(ra, std::asin(d[2] / d.length()));
}

} // namespace

// Published: Sirius (HIP 32349, HD 48915, GJ 244A) V = -1.46, B-V = 0.00, A1V, at 06h45m08.9s -16 42' 58"
// (J2000) and 8.6 light-years; Polaris (HIP 11767, HD 8890) V = 1.98, B-V = 0.60, F7Ib, at 02h31m49.1s
// +89 15' 51"; epsilon Centauri (HIP 66657, HD 118716) V = 2.30, B1III, at 13h39m53.3s -53 27' 59".
TEST_F(Stars, SiriusPolarisAndEpsilonCentauriAgreeWithPublishedValues) {
    TestEarth earth;
    Vec3d fromEarth = earth.positionAtTime(kJ2000);
    struct Case {
        std::int64_t number;
        const char* name;
        double raH, raM, raS, decD, decM, decS, v, bv;
        const char* description;
    };
    for (const Case& c :
         {Case{1, "Sirius", 6, 45, 8.9, -16, -42, -58, -1.46, 0.00, "White Main Sequence Star"},
          Case{47, "Polaris", 2, 31, 49.1, 89, 15, 51, 1.98, 0.60, "White Supergiant Star"},
          Case{76, "ε Centauri", 13, 39, 53.3, -53, -27, -59, 2.30, -0.17, "Blue Giant Star"}}) {
        SCOPED_TRACE(c.name);
        StarPtr s = star(c.number);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->name(), c.name);
        Vec2d radec = raDecFromEarth(s);
        EXPECT_NEAR(radec[0] * std::cos(radec[1]),
                    (c.raH + c.raM / 60 + c.raS / 3600) * kHour * std::cos(radec[1]), kArcmin);
        EXPECT_NEAR(radec[1], (c.decD + c.decM / 60 + c.decS / 3600) * kDeg, kArcmin);
        EXPECT_NEAR(s->apparentMagnitudeAtTime(fromEarth, kJ2000), c.v, 0.05);
        EXPECT_NEAR(*s->bv(), c.bv, 0.05);
        EXPECT_EQ(s->basicDescription(), c.description);
        EXPECT_EQ(s->uniqueId(), "s" + std::to_string(c.number));
        EXPECT_EQ(s->illuminator().get(), s.get());
    }
    EXPECT_NEAR(star(1)->_position().length(), 8.6, 0.05);
}

// The drawing colour follows B-V: Sirius (0.0) is blue-white, Polaris (0.6) yellow-white, the Sun (0.65)
// and Arcturus (1.23) yellower and redder.
TEST_F(Stars, ColourFollowsBMinusV) {
    Vec3f sirius = star(1)->color, polaris = star(47)->color, arcturus = star(3)->color;
    EXPECT_FLOAT_EQ(sirius[2], 1.0f);
    EXPECT_LT(sirius[0], sirius[1]);
    EXPECT_FLOAT_EQ(polaris[0], 1.0f);
    EXPECT_GT(polaris[1], polaris[2]);
    EXPECT_FLOAT_EQ(arcturus[0], 1.0f);
    EXPECT_LT(arcturus[2], polaris[2]);
    EXPECT_LT(arcturus[1], polaris[1]);
}

TEST_F(Stars, DesignationsAndNames) {
    StarPtr sirius = star(1);
    EXPECT_EQ(sirius->names(), (std::vector<std::string>{"Sirius", "α Canis Majoris", "9 Canis Majoris",
                                                         "GJ 244A", "HD 48915", "HIP 32349"}));
    EXPECT_EQ(sirius->otherNames(), "α Canis Majoris, 9 Canis Majoris, GJ 244A, HD 48915, HIP 32349");
    EXPECT_EQ(sirius->tableSubtext(), "α Canis Majoris, 9 Canis Majoris, HIP 32349");
    EXPECT_EQ(sirius->detailName(), "α/9 Canis Majoris, HIP 32349");
    EXPECT_EQ(sirius->fullBayer(), "α Canis Majoris");
    EXPECT_EQ(sirius->gliese(), "GJ 244A");
    EXPECT_EQ(sirius->hd(), "HD 48915");
    EXPECT_EQ(sirius->fullHipparcos(), "HIP 32349");
    EXPECT_EQ(sirius->luminosityClassRoman(), "V");
    EXPECT_EQ(sirius->label()->string(), "Sirius");

    // No proper name: the Bayer designation names the star.
    StarPtr eps = star(76);
    EXPECT_EQ(eps->localizedName(), std::nullopt);
    EXPECT_EQ(eps->commonNames(), std::vector<std::string>());
    EXPECT_EQ(eps->names(), (std::vector<std::string>{"ε Centauri", "HD 118716", "HIP 66657"}));
    EXPECT_EQ(eps->otherNames(), "HD 118716, HIP 66657");
    EXPECT_EQ(eps->tableSubtext(), "ε Centauri, HIP 66657");
    EXPECT_EQ(eps->detailName(), "ε Centauri, HIP 66657");
    EXPECT_EQ(eps->flamsteedName(), std::nullopt);
    EXPECT_EQ(eps->label()->string(), "ε"); // the Bayer letter alone

    // Polaris is "Polarstern" in German; the label cache is rebuilt after a language change.
    StarPtr polaris = star(47);
    EXPECT_EQ(polaris->cachedLabel()->string(), "Polaris");
    std::string language = Translate::translateLanguage();
    Translate::setTranslateLanguage("de");
    Star::localize();
    EXPECT_EQ(polaris->name(), "Polarstern");
    EXPECT_EQ(polaris->cachedLabel()->string(), "Polarstern");
    Translate::setTranslateLanguage(language);
    Star::localize();
    EXPECT_EQ(polaris->name(), "Polaris");
}

TEST_F(Stars, SpectralClassWords) {
    struct Case {
        std::optional<std::string> spectral;
        std::optional<std::string> description;
        std::optional<std::string> luminosity;
    };
    for (const Case& c :
         {Case{"K0III", "Orange Giant Star", "III"}, Case{"G2V", "Yellow Main Sequence Star", "V"},
          Case{"B8Ia", "Blue Supergiant Star", "I"}, Case{"M", "Red Main Sequence Star", "V"},
          Case{"X5V", " Main Sequence Star", "V"}, Case{"A0", "White Star", ""},
          Case{"", " Main Sequence Star", "V"}, Case{std::nullopt, std::nullopt, std::nullopt}}) {
        Star s;
        s.spectralClass = c.spectral;
        EXPECT_EQ(s.basicDescription(), c.description) << c.spectral.value_or("(none)");
        EXPECT_EQ(s.luminosityClassRoman(), c.luminosity);
    }
}

TEST_F(Stars, AStarWithoutNamesOrDistance) {
    auto s = std::make_shared<Star>();
    s->index = 999999; // no rows anywhere
    s->spectralClass = "G2V";
    s->setApparentLuminosity(std::pow(10.0, -3.0 / 2.5));
    EXPECT_EQ(s->name(), "");
    EXPECT_EQ(s->otherNames(), "");
    EXPECT_EQ(s->label(), std::nullopt);
    EXPECT_TRUE(std::isnan(s->absoluteMagnitude()));
    EXPECT_TRUE(std::isnan(s->meanRadius()));
    EXPECT_TRUE(std::isnan(s->radiusKm()));
    EXPECT_TRUE(std::isnan(s->temperature()));
    EXPECT_NEAR(s->apparentMagnitudeFrom(Vec3d(5, 5, 5)), 3.0, 1e-12);
    auto lines = s->summaryFieldsFromPosition(Vec3d());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "m = +3.00");
    EXPECT_EQ(lines[2], "    Class: G2V");
    s->spectralClass.reset();
    EXPECT_EQ(s->summaryFieldsFromPosition(Vec3d())[2], "");
}

TEST_F(Stars, SummaryLinesOfSirius) {
    auto lines = star(1)->summaryFieldsFromPosition(Vec3d());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "α/9 Canis Majoris, HIP 32349");
    EXPECT_EQ(lines[1], "m = -1.44  M = +1.45");
    EXPECT_EQ(lines[2].substr(0, 10), "Distance: ");
    EXPECT_NE(lines[2].find("ly    Class: A1V+DA"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].substr(0, 3), "06h");
}

TEST_F(Stars, SunAndPhysicalValues) {
    StarPtr sun = Star::getSun();
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->name(), "Sun");
    EXPECT_EQ(theSun().get(), static_cast<AstroObject*>(sun.get()));
    EXPECT_EQ(Star::count(), 289);
    EXPECT_NEAR(sun->radiusKm(), 695700, 1000);
    EXPECT_NEAR(sun->radiusSolarRadii(), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(sun->temperature(), 5772);
    // The Sun from the Earth: -26.74.
    EXPECT_NEAR(sun->apparentMagnitudeFrom(Vec3d(kAuLy, 0, 0)), -26.74, 0.01);
    EXPECT_DOUBLE_EQ(sun->zDepth(), 2 * double(sun->_radius()));
    EXPECT_DOUBLE_EQ(sun->pivotDistance(), 30);
}

TEST_F(Stars, SearchByCatalogueNumber) {
    for (const char* text :
         {"HIP 32349", "hip32349", "Hip 32349 ", "HD 48915", "hd48915", "GJ 244", "gj 244A"})
        EXPECT_EQ(numbers(Star::searchWithString(text)), std::set<std::int64_t>{1}) << text;
    EXPECT_TRUE(Star::searchWithString("hipparcos").empty());
    EXPECT_TRUE(Star::searchWithString("HIP 99999999999").empty());
    EXPECT_TRUE(Star::searchWithHipparcos("12x").empty());
    EXPECT_EQ(numbers(Star::searchWithHipparcos("+11767")), std::set<std::int64_t>{47});
}

TEST_F(Stars, SearchByNameWords) {
    EXPECT_EQ(numbers(Star::searchWithString("Sirius")), std::set<std::int64_t>{1});
    EXPECT_EQ(numbers(Star::searchWithString("sirio")), std::set<std::int64_t>{1});
    EXPECT_EQ(numbers(Star::searchWithString("Étoile Polaire")), std::set<std::int64_t>{47});
    EXPECT_EQ(numbers(Star::searchWithString("ETOILE pol")), std::set<std::int64_t>{47});
    EXPECT_EQ(numbers(Star::searchWithString("alpha ursae min")), std::set<std::int64_t>{47});
    EXPECT_EQ(numbers(Star::searchWithString("epsilon centauri")), std::set<std::int64_t>{76});
    // Every word but the last must match a whole indexed word.
    EXPECT_TRUE(Star::searchWithString("alph ursae minoris").empty());
    EXPECT_TRUE(Star::searchWithString(" \t ").empty());
    EXPECT_TRUE(Star::searchWithTerms({}).empty());
    // The same star whichever way it is reached.
    StarPtr found = *Star::searchWithString("Sirius").begin();
    EXPECT_EQ(found, Star::getObject(1));
    EXPECT_EQ(found, CelestialObject::findByUniqueId("s1"));
}

TEST_F(Stars, SampleIsTheFirstThousandNumbers) {
    auto sample = Star::sample();
    ASSERT_EQ(sample.size(), 289u);
    EXPECT_EQ(sample.front()->name(), "Sun");
    for (std::size_t i = 0; i < sample.size(); ++i)
        EXPECT_EQ(sample[i]->index, std::int64_t(i));
}

TEST_F(Stars, ScreensComeFromTheRegistry) {
    struct Fake : Screen {
        CelestialObjectPtr object;
        std::size_t count = 0;
    };
    ObjectScreens::setDetailsFactory("star", [](const CelestialObjectPtr& o) {
        auto s = std::make_shared<Fake>();
        s->object = o;
        return s;
    });
    ObjectScreens::setListFactory("star", [](const std::vector<CelestialObjectPtr>& list) {
        auto s = std::make_shared<Fake>();
        s->count = list.size();
        return s;
    });
    StarPtr sirius = star(1);
    auto details = std::dynamic_pointer_cast<Fake>(sirius->detailsViewController());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->object, sirius);
    auto list = std::dynamic_pointer_cast<Fake>(sirius->listViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count, 289u);
    ObjectScreens::reset();
    EXPECT_EQ(sirius->detailsViewController(), nullptr);
}

TEST_F(Stars, TapPicksTheBrightestStarNearThePoint) {
    // A camera at the Sun looking at Sirius, 1000 pixels square, 10 degrees wide.
    struct Camera : OctreeCamera {
        Vec3d forward, right, up;
        double scale = 0;
        Vec3d eye() const override { return Vec3d(); }
        std::array<Vec3d, 4> frustumPlaneNormals() const override {
            double h = 5 * kDeg;
            return {forward * std::sin(h) + right * std::cos(h), forward * std::sin(h) - right * std::cos(h),
                    forward * std::sin(h) + up * std::cos(h), forward * std::sin(h) - up * std::cos(h)};
        }
        Vec2d project(const Vec3d& p) const override {
            Vec3d v = p.normalized();
            return Vec2d(500 + scale * v.dot(right) / v.dot(forward),
                         500 + scale * v.dot(up) / v.dot(forward));
        }
    } camera;
    camera.forward = star(1)->position().normalized();
    camera.right = camera.forward.cross(Vec3d(0, 0, 1)).normalized();
    camera.up = camera.right.cross(camera.forward);
    camera.scale = 500 / std::tan(5 * kDeg);
    // A tap's search is time-limited; a clock that stands still keeps a slow machine from cutting it short.
    starDatabase()->setClock([] { return 100.0; });
    EXPECT_EQ(Star::starAtScreenPoint(camera, 505, 495, 30, 6), star(1));
    EXPECT_EQ(Star::starAtScreenPoint(camera, 900, 100, 30, 6), nullptr);
    starDatabase()->setClock(nullptr);
}

TEST_F(Stars, WithoutACatalogueNothingIsFound) {
    StarPtr sirius = star(1);
    Star::unloadStars();
    EXPECT_EQ(Star::count(), 0);
    EXPECT_EQ(Star::getSun(), nullptr);
    EXPECT_EQ(theSun(), nullptr);
    EXPECT_EQ(CelestialObject::findByUniqueId("s1"), nullptr);
    EXPECT_TRUE(Star::searchWithString("Sirius").empty());
    EXPECT_TRUE(Star::searchWithString("HIP 32349").empty());
    EXPECT_TRUE(Star::sample().empty());
    // A star already made keeps its numbers; its names need the catalogue.
    EXPECT_EQ(sirius->name(), "");
    EXPECT_TRUE(std::isnan(sirius->temperature()));
    EXPECT_NEAR(*sirius->bv(), 0.009, 1e-12);
    openFixtureStars();
    EXPECT_EQ(Star::getObject(1)->name(), "Sirius");
}
