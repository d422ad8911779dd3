#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <set>
#include <sstream>

#include "FakeCamera.h"
#include "TestSupport.h"
#include "catalog/Cursor.h"
#include "catalog/ObjectLookup.h"
#include "catalog/StarDatabase.h"
#include "foundation/Logger.h"

using namespace orvella;

namespace {

std::shared_ptr<StarDatabase> fixtureStars() {
    auto db = StarDatabase::open(test::fixturePath("catalog/stars.db").string());
    EXPECT_TRUE(db);
    return db;
}

std::set<std::int64_t> ids(StarDatabase& db, const std::string& sql, const SqlParams& params) {
    std::set<std::int64_t> out;
    auto c = db.db()->cursor();
    c->execute(sql, params);
    for (const Row& r : *c)
        if (auto id = r.int64AtColumn(0)) out.insert(*id);
    return out;
}

std::optional<std::string> text(StarDatabase& db, const std::string& sql, const SqlParams& params) {
    auto c = db.db()->cursor();
    c->execute(sql, params);
    auto r = c->next();
    return r ? r->stringAtColumn(0) : std::nullopt;
}

// The word search of the object model: every word but the last exactly, the last as a prefix.
std::set<std::int64_t> wordSearch(StarDatabase& db, const std::vector<std::string>& words) {
    std::string sql;
    SqlParams params;
    for (std::size_t i = 0; i < words.size(); ++i) {
        bool last = i + 1 == words.size();
        if (i) sql += " intersect ";
        sql += last ? "select object_id from search_index where word like ?"
                    : "select object_id from search_index where word is ?";
        params.emplace_back(last ? words[i] + "%" : words[i]);
    }
    return ids(db, sql, params);
}

std::int64_t hip(StarDatabase& db, int number) {
    auto found = ids(db, "select object_id from hip_hd where hip is ?", {number});
    return found.size() == 1 ? *found.begin() : -1;
}

double magnitude(const CatalogObject& o) {
    return -2.5 * std::log10(o.apparentLuminosity);
}

} // namespace

TEST(StarCatalogue, TheSunIsObjectZero) {
    auto db = fixtureStars();
    auto sun = db->star(0);
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->position, Vec3d(0.0, 0.0, 0.0));
    EXPECT_DOUBLE_EQ(sun->apparentLuminosity, sun->luminosityAt1LightYear / 1.581250740982066e-05);
    EXPECT_FLOAT_EQ(sun->radius(), 7.353554565270315e-08f) << "radius column 1 is one solar radius";
    EXPECT_EQ(sun->spectralClass, "G2V");
    // Absolute magnitude 4.83 (the Sun's published value) on the luminosity scale of the catalogue.
    EXPECT_NEAR(-2.5 * std::log10(sun->luminosityAt1LightYear / 1063.7797628258138), 4.83, 1e-12);
}

TEST(StarCatalogue, StarsAgreeWithPublishedValues) {
    auto db = fixtureStars();
    struct Case {
        const char* name;
        int hip;
        double vmag, distanceLy, tolerance;
    };
    // V magnitudes and Hipparcos distances (parallaxes 379.21, 6.55, 88.83 and 7.54 mas).
    const Case cases[] = {{"Sirius", 32349, -1.46, 8.60, 0.05},
                          {"Betelgeuse", 27989, 0.45, 498, 5},
                          {"Arcturus", 69673, -0.05, 36.7, 0.2},
                          {"Polaris", 11767, 1.97, 433, 5}};
    for (const Case& k : cases) {
        std::int64_t id = hip(*db, k.hip);
        auto star = db->star(id);
        ASSERT_TRUE(star) << k.name;
        EXPECT_EQ(text(*db,
                       "select common_name from common_names where object_id is ? and preferred_name is 1",
                       {id}),
                  k.name);
        EXPECT_NEAR(magnitude(*star), k.vmag, 0.1) << k.name;
        EXPECT_TRUE(star->distanceIsMeaningful);
        EXPECT_NEAR(star->position.length(), k.distanceLy, k.tolerance) << k.name;
    }
    EXPECT_EQ(hip(*db, 32349), 1) << "Sirius is the brightest star after the Sun";
}

TEST(StarCatalogue, ObjectsAreMadeOnce) {
    auto db = fixtureStars();
    auto first = db->getObject(5);
    EXPECT_EQ(db->getObject(5), first);
    bool found = false;
    db->visitVisibleObjects(test::FakeCamera::wholeSky(), 3.0, false, [&](const ObjectPtr& o) {
        if (o->index == 5) found = o == first;
    });
    EXPECT_TRUE(found) << "the octree hands out the object already made for the id";
    EXPECT_FALSE(db->getObject(999999));
}

TEST(StarCatalogue, NameSearchFindsStars) {
    auto db = fixtureStars();
    std::int64_t sirius = hip(*db, 32349), betelgeuse = hip(*db, 27989), rigilKent = hip(*db, 71683);
    EXPECT_TRUE(wordSearch(*db, {"sirius"}).count(sirius));
    EXPECT_TRUE(wordSearch(*db, {"betelg"}).count(betelgeuse)) << "the last word is a prefix";
    EXPECT_TRUE(wordSearch(*db, {"beteigeuze"}).count(betelgeuse)) << "names in other languages";
    EXPECT_EQ(wordSearch(*db, {"alpha", "canis", "maj"}), (std::set<std::int64_t>{sirius}));
    EXPECT_TRUE(wordSearch(*db, {"alpha", "cen"}).count(rigilKent));
    EXPECT_TRUE(wordSearch(*db, {"xyzzy"}).empty());

    EXPECT_EQ(ids(*db, "select object_id from gliese where gliese like ?", {"244%"}),
              (std::set<std::int64_t>{sirius}));
    EXPECT_EQ(ids(*db, "select object_id from hip_hd where hd is ?", {48915}),
              (std::set<std::int64_t>{sirius}));
}

TEST(StarCatalogue, DesignationsAndNames) {
    auto db = fixtureStars();
    std::int64_t sirius = hip(*db, 32349), betelgeuse = hip(*db, 27989);
    EXPECT_EQ(text(*db, "select bayer from bayer_flamsteed where object_id is ?", {sirius}), "α");
    EXPECT_EQ(text(*db, "select flamsteed from bayer_flamsteed where object_id is ?", {sirius}), "9");
    EXPECT_EQ(text(*db, "select constellation from bayer_flamsteed where object_id is ?", {sirius}),
              "Canis Majoris");
    EXPECT_EQ(text(*db,
                   "select localized_name from localized_names where object_id is ? and language_iso is ?",
                   {betelgeuse, "de"}),
              "Beteigeuze");
    EXPECT_EQ(text(*db, "select gliese from gliese where object_id is ?", {sirius}), "244A");
    auto c = db->db()->cursor();
    c->execute("select hip, hip_comp from hip_hd where object_id is ?", {sirius});
    auto r = c->next();
    EXPECT_EQ(r->int64AtColumn(0), 32349);
    EXPECT_FALSE(r->stringAtColumn(1));
}

TEST(StarCatalogue, RowReaderDefaults) {
    test::TempDir dir;
    std::string path = (dir.path() / "rows.db").string();
    Connection::open(path, kOpenReadWriteCreate)
        ->executescript(
            "create table metadata (key, value); insert into metadata values ('version', 1);"
            "create table objects (object_id integer primary key, position_x, position_y, position_z,"
            " valid_dist, abs_mag, bv_color, color_r, color_g, color_b, radius, spectral_type, lum_1ly);"
            "create table hip_hd (object_id, hip, hip_comp, hd);"
            "insert into objects (object_id, position_x, position_y, position_z, lum_1ly)"
            " values (7, 3, 4, 0, 50);");
    auto db = StarDatabase::open(path);
    auto star = db->star(7);
    ASSERT_TRUE(star);
    EXPECT_FALSE(star->spectralClass);
    EXPECT_FALSE(star->distanceIsMeaningful);
    EXPECT_EQ(star->radius(), 0.0f);
    EXPECT_EQ(star->color, Vec3f(0.0f, 0.0f, 0.0f));
    EXPECT_DOUBLE_EQ(star->apparentLuminosity, 2.0);
}

TEST(StarCatalogue, ObjectLookupBindsTheIdFirstAndLogsAFailingStatement) {
    auto db = fixtureStars();
    std::int64_t betelgeuse = hip(*db, 27989);
    EXPECT_EQ(lookupObjectText(db.get(), betelgeuse,
                               "select localized_name from localized_names where object_id is ? and "
                               "language_iso is ?",
                               {Value("de")}, "Star"),
              "Beteigeuze");
    int rows = 0;
    EXPECT_TRUE(lookupObjectRows(
        db.get(), betelgeuse, "select hip from hip_hd where object_id is ?", {},
        [&](const Row& row) { rows += row.int64AtColumn(0) == 27989; }, "Star"));
    EXPECT_EQ(rows, 1);

    std::ostringstream log;
    Logger::shared().setOutput(&log);
    EXPECT_FALSE(lookupObjectRows(
        db.get(), betelgeuse, "select nothing from no_such_table where object_id is ?", {}, [](const Row&) {},
        "Star"));
    Logger::shared().setOutput(&std::cerr);
    EXPECT_NE(log.str().find("Star lookup failed: "), std::string::npos) << log.str();
    EXPECT_FALSE(lookupObjectText(nullptr, betelgeuse, "select 1", {}, "Star"));
}
