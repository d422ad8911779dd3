#include <gtest/gtest.h>

#include <cmath>

#include "FakeCamera.h"
#include "catalog/Cursor.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "catalog/StarDatabase.h"

using namespace orvella;

// The catalogues shipped in resources/.

TEST(BuiltInCatalogues, NakedEyeSkyFromTheSun) {
    loadStars();
    auto db = starDatabase();
    ASSERT_TRUE(db);
    EXPECT_GT(db->count(), 110000);
    std::size_t visited = 0;
    ObjectPtr brightest;
    db->visitVisibleObjects(test::FakeCamera::wholeSky(), 6.5, false, [&](const ObjectPtr& o) {
        ++visited;
        if (o->index != 0 && (!brightest || o->apparentLuminosity > brightest->apparentLuminosity))
            brightest = o;
    });
    EXPECT_GE(visited, 8000u);
    EXPECT_LE(visited, 9500u);
    ASSERT_TRUE(brightest);
    EXPECT_EQ(brightest->index, 1);
    auto c =
        db->db()->execute("select common_name from common_names where object_id is ? and preferred_name is 1",
                          {brightest->index});
    EXPECT_EQ(c->next()->stringAtColumn(0), "Sirius");

    c = db->db()->execute("select object_id from search_index where word like ?", {"betelgeuse%"});
    auto row = c->next();
    ASSERT_TRUE(row);
    auto betelgeuse = db->star(*row->int64AtColumn(0));
    EXPECT_NEAR(-2.5 * std::log10(betelgeuse->apparentLuminosity), 0.45, 0.1);
    unloadStars();
    EXPECT_FALSE(starDatabase());
}

TEST(BuiltInCatalogues, DeepSkyCatalogueAndItsNotice) {
    loadDeepSkyObjects();
    auto db = deepSkyObjectDatabase();
    ASSERT_TRUE(db);
    EXPECT_GT(db->count(), 10000);
    for (const char* name : {"M 31", "NGC 7000", "M 1", "C 80", "IC 434"})
        EXPECT_TRUE(db->findObjectWithCatalogName(std::string(name))) << name;
    auto c = db->db()->execute("select value from metadata where key is 'license'");
    EXPECT_EQ(c->next()->stringAtColumn(0), "CC-BY-SA-4.0");
    EXPECT_TRUE(DeepSkyObjectDatabase::textureNames().empty());
}
