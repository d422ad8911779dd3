/*
 * Tests deep-sky objects from the built-in catalogue: kinds, descriptions and thumbnails taken
 * from the type and classification, names in two languages, lookups by id and designation, search,
 * the measured values of M 31 and selection priority. The last test checks the indexed name search
 * against a plain SQL scan of the catalogue's tables. The catalogue is loaded once for the suite
 * and shared by every test, and each test runs in British English with the earlier language
 * restored afterwards.
 */
#include <cmath>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "catalog/Cursor.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "foundation/Logger.h"
#include "platform/Translate.h"
#include "sky/DeepSkyObject.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// A camera whose eye can be set. The plane normals and projection return zero values, which is
// enough for the selection-priority test with its eye at the origin.
struct EyeCamera : OctreeCamera {
    Vec3d at;
    Vec3d eye() const override { return at; }
    std::array<Vec3d, 4> frustumPlaneNormals() const override { return {}; }
    Vec2d project(const Vec3d&) const override { return {}; }
};

// The built-in catalogue, with the language restored after each test.
struct DeepSky : ::testing::Test {
    std::string language = Translate::translateLanguage();
    // Loads only when no catalogue is open yet, so a catalogue opened earlier is reused.
    static void SetUpTestSuite() {
        if (!deepSkyObjectDatabase()) DeepSkyObject::loadObjects();
    }
    void SetUp() override {
        ASSERT_TRUE(deepSkyObjectDatabase());
        Translate::setTranslateLanguage("en-GB");
    }
    void TearDown() override { Translate::setTranslateLanguage(language); }
    // On an unknown designation this records a non-fatal failure and returns the null pointer, so
    // the test goes on.
    static DeepSkyObjectPtr named(const std::string& designation) {
        auto object = DeepSkyObject::findObjectWithCatalogName(designation);
        EXPECT_TRUE(object) << designation;
        return object;
    }
};

} // namespace

// Kinds, descriptions and classification titles of well-known objects.
TEST_F(DeepSky, KindsOfKnownObjects) {
    struct Case {
        const char* designation;
        DSOType type;
        const char* description;
        const char* classTitle;
        const char* thumbnail;
    } cases[] = {
        {"M 31", DSOType::galaxy, "Spiral Galaxy", "Hubble Class", "spiral_galaxy_thumb"},
        {"M 87", DSOType::galaxy, "Elliptical Galaxy", "Hubble Class", "elliptical_galaxy_thumb"},
        {"M 13", DSOType::globularCluster, "Globular Cluster", "Shapley-Sawyer", "globularClusterThumb"},
        {"M 45", DSOType::openCluster, "Open Cluster", "Trumpler Class", "openClusterThumb"},
        {"M 57", DSOType::planetaryNebula, "Planetary nebula", "Morphology", "planetary_nebula_thumb"},
        {"M 42", DSOType::nebula, "Nebula", "Class", "nebulaThumb"},
    };
    // For each kind, the description and the table subtext are the same text.
    for (const Case& c : cases) {
        auto o = named(c.designation);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->dsoType, c.type) << c.designation;
        EXPECT_EQ(o->basicDescription(), c.description) << c.designation;
        EXPECT_EQ(o->tableSubtext(), c.description) << c.designation;
        EXPECT_EQ(o->classificationDescription(), c.classTitle) << c.designation;
        EXPECT_EQ(o->categoryThumbnail()->name, c.thumbnail) << c.designation;
    }
}

// The classification alone sets the galaxy description. A class the cases do not recognise, or no
// class at all, gives an empty description but still the spiral thumbnail.
TEST_F(DeepSky, GalaxyClassesAndOtherKinds) {
    struct Case {
        std::optional<std::string> classification;
        const char* description;
        const char* thumbnail;
    } cases[] = {
        {"SBc", "Barred Spiral Galaxy", "barred_spiral_galaxy_thumb"},
        {"S0 pec", "Lenticular Galaxy", "lenticular_galaxy_thumb"},
        {"Sa", "Spiral Galaxy", "spiral_galaxy_thumb"},
        {"E3", "Elliptical Galaxy", "elliptical_galaxy_thumb"},
        {"IBm", "Irregular Galaxy", "irregular_galaxy_thumb"},
        {"cD", "", "spiral_galaxy_thumb"},
        {std::nullopt, "", "spiral_galaxy_thumb"},
    };
    for (const Case& c : cases) {
        DeepSkyObject o;
        o.classification = c.classification;
        EXPECT_EQ(o.basicDescription(), c.description) << c.classification.value_or("none");
        EXPECT_EQ(o.categoryThumbnail()->name, c.thumbnail) << c.classification.value_or("none");
    }
    DeepSkyObject mixed;
    // Category "C" is the mixed open cluster and nebula kind, with its own description and
    // thumbnail.
    mixed.dsoType = dsoTypeFromCategory("C");
    EXPECT_EQ(mixed.basicDescription(), "Open Cluster / Nebula");
    EXPECT_EQ(mixed.categoryThumbnail()->name, "clusterNebulaThumb");
    mixed.dsoType = DSOType::darkNebula;
    EXPECT_EQ(DeepSkyObject::symbolTextureNames().at(DSOType::darkNebula), "darkNebulaSymbolTexture.png");
    EXPECT_EQ(mixed.basicDescription(), "Dark nebula");
}

TEST_F(DeepSky, NamesAndDesignations) {
    auto m31 = named("M 31");
    ASSERT_TRUE(m31);
    // M 31 is object 20, so its unique id is "d20". Designations come highest priority first, and
    // the summary starts with them joined by commas.
    EXPECT_EQ(m31->uniqueId(), "d20");
    EXPECT_EQ(m31->name(), "Andromeda Galaxy");
    EXPECT_EQ(m31->description(), "<DeepSkyObject Andromeda Galaxy>");
    auto designations = m31->catalogNames();
    ASSERT_GE(designations.size(), 2u);
    EXPECT_EQ(designations[0], "M 31"); // highest priority first
    EXPECT_EQ(designations[1], "NGC 224");
    EXPECT_EQ(m31->summaryFieldsFromPosition(Vec3d()).front().rfind("M 31, NGC 224", 0), 0u);

    auto m13 = named("M 13");
    EXPECT_EQ(m13->name(), "Great Star Cluster in Hercules");
    EXPECT_EQ(m13->otherNamesArray(), std::vector<std::string>{"Hercules Globular Cluster"});
    // The other names list the extra common names first, then the designations.
    EXPECT_EQ(m13->otherNames()->rfind("Hercules Globular Cluster, M 13, NGC 6205", 0), 0u);

    // Names follow the language at call time, with no reload. When there is no name in that
    // language, the table text falls back to the first designation.
    Translate::setTranslateLanguage("de");
    EXPECT_EQ(m31->name(), "Andromeda-Galaxie");
    EXPECT_EQ(m31->tableText(), "Andromeda-Galaxie");
    EXPECT_EQ(m13->name(), "Großer Sternhaufen im Herkules");
    // No German name: the name is empty and the list shows the first designation.
    auto m10 = named("M 10");
    EXPECT_EQ(m10->name(), "");
    EXPECT_EQ(m10->tableText(), "M 10");
    {
        // The catalogue has no encyclopedia titles: an ordinary state, logged below the run's default level.
        std::ostringstream log;
        // Output goes to a string at the level a normal run uses; looking up a missing link must
        // log nothing there. Level and output are put back before the check.
        Logger::shared().setOutput(&log);
        const LogLevel level = Logger::shared().level;
        Logger::shared().level = Logger::levelForRun(false);
        EXPECT_FALSE(m13->wikilink());
        Logger::shared().level = level;
        Logger::shared().setOutput(&std::cerr);
        EXPECT_EQ(log.str(), "");
    }

    // One object per id, whichever way it is found.
    EXPECT_EQ(CelestialObject::findByUniqueId("d20"), m31);
    EXPECT_EQ(DeepSkyObject::findObjectWithObjectId(20), m31);
    EXPECT_EQ(DeepSkyObject::findObjectWithCatalogName("NGC 224"), m31);
    EXPECT_FALSE(DeepSkyObject::findObjectWithCatalogName("NGC 99999"));
    EXPECT_FALSE(DeepSkyObject::findObjectWithCatalogName(std::nullopt));

    DeepSkyObject bare;
    EXPECT_EQ(bare.name(), "");
    EXPECT_EQ(bare.tableText(), "");
}

TEST_F(DeepSky, Search) {
    auto m31 = named("M 31");
    // Exact search matches common names case-sensitively, so the lower-case English name finds
    // nothing, while translations match in any case.
    EXPECT_EQ(DeepSkyObject::searchFor("M 31", false), std::vector<DeepSkyObjectPtr>{m31});
    EXPECT_EQ(DeepSkyObject::searchFor("andromeda galaxy", false), std::vector<DeepSkyObjectPtr>{});
    EXPECT_EQ(DeepSkyObject::searchFor("Andromeda Galaxy", false), std::vector<DeepSkyObjectPtr>{m31});
    // Translations ignore case.
    EXPECT_EQ(DeepSkyObject::searchFor("andromeda-galaxie", false), std::vector<DeepSkyObjectPtr>{m31});
    auto fuzzy = DeepSkyObject::searchForString("Androm", true);
    EXPECT_NE(std::find(fuzzy.begin(), fuzzy.end(), m31), fuzzy.end());

    // "M" begins a hundred designations: at most 100 objects, each once, brightest first.
    auto many = DeepSkyObject::searchFor("M", true);
    EXPECT_EQ(many.size(), 100u);
    EXPECT_EQ(std::set<DeepSkyObjectPtr>(many.begin(), many.end()).size(), many.size());
    EXPECT_GE(many.front()->apparentLuminosity(), many.back()->apparentLuminosity());

    // Matching ignores case and accepts a prefix of a single name. Text that spans two names, as
    // in the third case, does not match.
    EXPECT_TRUE(m31->matchesWithString("ngc 22"));
    EXPECT_TRUE(m31->matchesWithString("andromeda gal"));
    EXPECT_FALSE(m31->matchesWithString("andromeda m 31")); // the whole text in one name

    // all("M") returns every object with an M designation, which is expected to be between 100 and
    // 110.
    auto messier = DeepSkyObject::all("M");
    EXPECT_GE(messier.size(), 100u);
    EXPECT_LE(messier.size(), 110u);
}

// Brightness, size and distance of M 31 against published values.
TEST_F(DeepSky, MeasuresOfAndromeda) {
    auto m31 = named("M 31");
    // V = 3.4 (integrated); the catalogue's magnitude 4.36 is that of its brightness.
    std::string line = m31->magnitudesLine(Vec3d());
    // The magnitude line starts with the catalogue value 4.36, shown rounded to one decimal.
    EXPECT_EQ(line.rfind("m = +4.3", 0), 0u) << line;
    // Distance about 2.5 million light-years.
    EXPECT_NEAR(m31->_position().length(), 2.54e6, 0.1e6);
    EXPECT_TRUE(m31->distanceIsMeaningful());
    EXPECT_EQ(m31->distanceLine(Vec3d()).rfind("Distance: ", 0), 0u);
    // About 3 degrees by 1 degree (the RC3's 190' x 60').
    EXPECT_EQ(m31->apparentDimensionsString(), "2.96° × 1.16°");
    // The pivot distance is five times the length of the semi-major axis, to within 0.1%.
    EXPECT_NEAR(m31->pivotDistance(), 5 * m31->semiMajorAxis.length(), 1e-3 * m31->pivotDistance());

    auto pleiades = named("M 45");
    // The Pleiades have no meaningful distance, and the line shows "?" in place of a number.
    EXPECT_FALSE(pleiades->distanceIsMeaningful());
    EXPECT_EQ(pleiades->distanceLine(Vec3d()), "Distance: ?");
}

TEST_F(DeepSky, SelectionPriority) {
    DeepSkyObject o;
    o.set_position(Vec3d(0, 0, 100));
    // From the eye at the origin, the light from distance 100 is L / 100² = 10^−1.2, which is
    // magnitude 3; that brightness gives priority 1.
    o.setLuminosityAt1LightYear(std::pow(10.0, -3 / 2.5) * 100 * 100); // magnitude 3 from the origin
    EyeCamera camera;
    EXPECT_NEAR(o.selectionPriority(camera), 1.0f, 1e-5);
    // Dividing the luminosity by 10^0.4 ≈ 2.512 makes the object one magnitude fainter, and the
    // priority drops by the same factor to ≈ 0.398.
    o.setLuminosityAt1LightYear(o.luminosityAt1LightYear() / std::pow(10.0, 0.4)); // a magnitude fainter
    EXPECT_NEAR(o.selectionPriority(camera), 1.0 / std::pow(10.0, 0.4), 1e-5);
}

// The name search through its index finds what a plain scan of the four name tables finds: the same
// objects for names and prefixes, and for a prefix with more than a hundred matches, a hundred of the
// same brightnesses.
TEST_F(DeepSky, IndexedSearchMatchesAPlainScan) {
    // The left joins give one row for each combination of names, so distinct removes repeats.
    // Sorting by v_mag ascending puts the brightest first before the cut to 100 rows. For a
    // prefix, each field is compared with LIKE against the text followed by %.
    auto scan = [](const std::string& text, bool fuzzy) {
        const std::string op = fuzzy ? "like" : "is";
        const std::string sql = "select distinct object_id, v_mag from objects\n"
                                "left join common_names using(object_id)\n"
                                "left join translations using(object_id)\n"
                                "left join catalog_names using(object_id)\n"
                                "where common_name " +
                                op +
                                " ?\n"
                                "or translation " +
                                op +
                                " ? collate nocase\n"
                                "or search_name " +
                                op +
                                " ?\n"
                                "or name " +
                                op +
                                " ?\n"
                                "order by v_mag\n"
                                "limit 100";
        const std::string pattern = fuzzy ? text + "%" : text;
        auto cursor = deepSkyObjectDatabase()->db()->cursor();
        cursor->execute(sql, {Value(pattern), Value(pattern), Value(pattern), Value(pattern)});
        // The magnitude may be missing, so it is kept optional and compared as such.
        std::vector<std::pair<std::int64_t, std::optional<double>>> rows;
        while (auto row = cursor->next())
            rows.emplace_back(*row->int64AtColumn(0), row->doubleAtColumn(1));
        return rows;
    };
    struct Query {
        const char* text;
        bool fuzzy;
    };
    for (const Query& q :
         {Query{"M 3", true}, Query{"m 3", true}, Query{"NGC 22", true}, Query{"andr", true},
          Query{"Orion", true}, Query{"IC 43", true}, Query{"M", true}, Query{"N", true},
          Query{"M 31", false}, Query{"Andromeda Galaxy", false}, Query{"andromeda-galaxie", false},
          Query{"andromeda galaxy", false}, Query{"NGC 224", false}, Query{"zzz", true}}) {
        SCOPED_TRACE(std::string(q.text) + (q.fuzzy ? " (prefix)" : ""));
        const auto expected = scan(q.text, q.fuzzy);
        const auto found = DeepSkyObject::searchFor(q.text, q.fuzzy);
        ASSERT_EQ(found.size(), expected.size());
        // Below 100 matches the two searches must find the same set of ids. At the cut, objects
        // with equal magnitudes may be picked differently, so only the magnitudes are compared,
        // place by place.
        if (expected.size() < 100) {
            std::set<std::int64_t> a, b;
            for (const auto& row : expected)
                a.insert(row.first);
            for (const auto& object : found)
                b.insert(object->index);
            EXPECT_EQ(a, b);
        } else {
            auto vmag = [](std::int64_t id) {
                auto cursor = deepSkyObjectDatabase()->db()->cursor();
                cursor->execute("select v_mag from objects where object_id = ?", {Value(id)});
                return cursor->next()->doubleAtColumn(0);
            };
            for (std::size_t i = 0; i < found.size(); ++i)
                EXPECT_EQ(vmag(found[i]->index), expected[i].second) << i;
        }
    }
}
