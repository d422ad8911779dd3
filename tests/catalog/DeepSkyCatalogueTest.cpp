#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "FakeCamera.h"
#include "TestSupport.h"
#include "catalog/Cursor.h"
#include "catalog/DSOSprite.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "foundation/Bundle.h"

using namespace orvella;

namespace {

std::shared_ptr<DeepSkyObjectDatabase> fixtureDso() {
    auto db = DeepSkyObjectDatabase::open(test::fixturePath("catalog/dso.db").string());
    EXPECT_TRUE(db);
    return db;
}

// The object model's name search over common names, translations, search names and designations.
std::vector<std::int64_t> nameSearch(DeepSkyObjectDatabase& db, const std::string& text, bool fuzzy) {
    std::string op = fuzzy ? "like" : "is";
    std::string sql = "   select distinct object_id from objects\n"
                      "   left join common_names using(object_id)\n"
                      "   left join translations using(object_id)\n"
                      "   left join catalog_names using(object_id)\n"
                      "   where common_name " +
                      op +
                      " ?\n"
                      "   or translation " +
                      op +
                      " ? collate nocase\n"
                      "   or search_name " +
                      op +
                      " ?\n"
                      "   or name " +
                      op +
                      " ?\n"
                      "   order by v_mag\n"
                      "   limit 100";
    std::string p = fuzzy ? text + "%" : text;
    std::vector<std::int64_t> out;
    auto c = db.db()->cursor();
    c->execute(sql, {p, p, p, p});
    for (const Row& r : *c)
        out.push_back(*r.int64AtColumn(0));
    return out;
}

std::vector<std::string> catalogNames(DeepSkyObjectDatabase& db, std::int64_t id) {
    std::vector<std::string> out;
    auto c = db.db()->cursor();
    c->execute("select name from catalog_names where object_id is ? order by priority desc", {id});
    for (const Row& r : *c)
        out.push_back(*r.stringAtColumn(0));
    return out;
}

} // namespace

TEST(DeepSkyCatalogue, DesignationsFindObjects) {
    auto db = fixtureDso();
    auto m31 = db->findObjectWithCatalogName("M 31");
    ASSERT_TRUE(m31);
    EXPECT_EQ(db->findObjectWithCatalogName("NGC 224"), m31);
    EXPECT_EQ(m31->dsoType, DSOType::galaxy);
    EXPECT_EQ(m31->classification, "SA(s)b");
    EXPECT_TRUE(m31->validDistance);
    // 778 kpc, about 2.5 million light-years.
    EXPECT_NEAR(m31->position.length() / 1e6, 2.54, 0.05);
    EXPECT_EQ(catalogNames(*db, m31->index)[0], "M 31");

    auto ngc7000 = db->findObjectWithCatalogName("NGC 7000");
    ASSERT_TRUE(ngc7000);
    EXPECT_EQ(ngc7000->dsoType, DSOType::nebula);
    EXPECT_EQ(db->findObjectWithCatalogName("C 20"), ngc7000) << "Caldwell cross-identification";
    EXPECT_EQ(db->findObjectWithCatalogName("M 13")->dsoType, DSOType::globularCluster);
    EXPECT_EQ(db->findObjectWithCatalogName("M 57")->dsoType, DSOType::planetaryNebula);
    EXPECT_EQ(db->findObjectWithCatalogName("M 45")->dsoType, DSOType::openCluster);
    EXPECT_FALSE(db->findObjectWithCatalogName("M 999"));
    EXPECT_FALSE(db->findObjectWithCatalogName(std::nullopt));
}

TEST(DeepSkyCatalogue, NameSearch) {
    auto db = fixtureDso();
    auto m31 = db->findObjectWithCatalogName("M 31")->index;
    auto ngc7000 = db->findObjectWithCatalogName("NGC 7000")->index;
    EXPECT_EQ(nameSearch(*db, "M 31", false), std::vector<std::int64_t>{m31});
    EXPECT_EQ(nameSearch(*db, "M31", false), std::vector<std::int64_t>{m31});
    EXPECT_EQ(nameSearch(*db, "NGC 7000", false), std::vector<std::int64_t>{ngc7000});
    EXPECT_EQ(nameSearch(*db, "Andromeda Galaxy", false), std::vector<std::int64_t>{m31});
    EXPECT_EQ(nameSearch(*db, "north america", true), std::vector<std::int64_t>{ngc7000});
    EXPECT_EQ(nameSearch(*db, "Andromeda-Galaxie", false), std::vector<std::int64_t>{m31}) << "a translation";
    EXPECT_TRUE(nameSearch(*db, "M'", true).empty()) << "a quote is an ordinary character";
}

TEST(DeepSkyCatalogue, ListsByMagnitude) {
    auto db = fixtureDso();
    auto all = db->getAllObjects(std::nullopt);
    EXPECT_EQ(std::int64_t(all.size()), db->count());
    auto messier = db->getAllObjects(std::string("M"));
    EXPECT_GE(messier.size(), 100u);
    EXPECT_LE(messier.size(), 110u);
    std::set<std::int64_t> seen;
    double last = -100;
    for (const auto& o : messier) {
        bool isMessier = false;
        for (const auto& n : catalogNames(*db, o->index))
            isMessier |= n.rfind("M ", 0) == 0;
        EXPECT_TRUE(isMessier) << o->index;
        auto c = db->db()->execute("select v_mag from objects where object_id is ?", {o->index});
        double v = *c->next()->doubleAtColumn(0);
        EXPECT_GE(v, last);
        last = v;
        seen.insert(o->index);
    }
    EXPECT_EQ(db->object(messier[0]->index), messier[0]) << "lists hand out the cached objects";
}

TEST(DeepSkyCatalogue, KindsAndSelectionPriority) {
    const std::pair<const char*, DSOType> kinds[] = {{"G", DSOType::galaxy},
                                                     {"L", DSOType::globularCluster},
                                                     {"O", DSOType::openCluster},
                                                     {"P", DSOType::planetaryNebula},
                                                     {"N", DSOType::nebula},
                                                     {"D", DSOType::darkNebula},
                                                     {"C", DSOType::openClusterAndNebula},
                                                     {"", DSOType::openClusterAndNebula}};
    for (const auto& [category, type] : kinds)
        EXPECT_EQ(dsoTypeFromCategory(category), type) << category;

    // An object of magnitude 3 seen from the camera has priority 1; each magnitude fainter divides it by
    // 10^0.4.
    DeepSkyRecord o;
    o.position = Vec3d(10.0, 0.0, 0.0);
    o.luminosityAt1LightYear = std::pow(10.0, -3.0 / 2.5) * 100;
    auto camera = test::FakeCamera::wholeSky();
    EXPECT_NEAR(o.selectionPriority(camera), 1.0f, 1e-6);
    o.luminosityAt1LightYear /= std::pow(10.0, 0.4);
    EXPECT_NEAR(o.selectionPriority(camera), std::pow(10.0, -0.4), 1e-6);
}

TEST(DeepSkyCatalogue, WalkFindsTheObjectUnderTheFinger) {
    auto db = fixtureDso();
    // A tap's search is time-limited; a clock that stands still keeps a slow machine from cutting it short.
    db->setClock([] { return 100.0; });
    auto m42 = db->findObjectWithCatalogName("M 42");
    test::FakeCamera camera(Vec3d(0.0, 0.0, 0.0), m42->position, Vec3d(0.0, 0.0, 1.0), 10);
    double c = camera.size() / 2;
    EXPECT_EQ(db->objectAtScreenPoint(camera, nullptr, c, c, 10, 12.0), m42);
    std::set<std::int64_t> visited;
    db->visitVisibleObjects(camera, 12.0, false, [&](const ObjectPtr& o) { visited.insert(o->index); });
    EXPECT_TRUE(visited.count(m42->index));
    EXPECT_FALSE(visited.count(db->findObjectWithCatalogName("M 31")->index)) << "outside the field";
}

TEST(DeepSkySprites, RowsAttachToTheirObjects) {
    auto db = fixtureDso();
    test::TempDir dir;
    std::string path = (dir.path() / "sprites.db").string();
    Connection::open(path, kOpenReadWriteCreate)
        ->executescript(
            "create table sprites (catalog_name, filename, center_x, center_y, center_z, up_x, up_y, up_z);"
            "insert into sprites values ('M 31', 'm31.png', 1, 0, 0, 0, 1, 0);"
            "insert into sprites values ('NGC 7000', 'ngc7000.png', 1, null, 0, 0, 0, 1);"
            "insert into sprites values ('M 42', 'first.png', 0, 0, 1, 0, 1, 0);"
            "insert into sprites values ('M 42', 'second.png', 0, 0, 1, 0, 1, 0);"
            "insert into sprites values ('XYZ 1', 'x.png', 0, 0, 1, 0, 1, 0);"
            "insert into sprites values (null, 'y.png', 0, 0, 1, 0, 1, 0);");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(DSOSprite::load_sprites_from_path(path, db.get()));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Couldn't find XYZ 1: "), std::string::npos) << err;
    EXPECT_NE(err.find("Couldn't find nil: "), std::string::npos) << err;

    auto m31 = db->findObjectWithCatalogName("M 31");
    auto sprite = std::any_cast<std::shared_ptr<DSOSprite>>(m31->metaData.at("sprite"));
    float l = float(m31->position.length());
    EXPECT_EQ(sprite->filename, "m31.png");
    EXPECT_TRUE(sprite->should_render);
    EXPECT_FLOAT_EQ(sprite->center_vector[0], l);
    EXPECT_FLOAT_EQ(sprite->up_vector[1], l);
    EXPECT_EQ(sprite->up_vector[3], 1.0f);

    auto nebula = std::any_cast<std::shared_ptr<DSOSprite>>(
        db->findObjectWithCatalogName("NGC 7000")->metaData.at("sprite"));
    EXPECT_FALSE(nebula->should_render);
    EXPECT_EQ(nebula->center_vector, Vec4f(0.0f, 0.0f, 0.0f, 1.0f));

    auto orion = std::any_cast<std::shared_ptr<DSOSprite>>(
        db->findObjectWithCatalogName("M 42")->metaData.at("sprite"));
    EXPECT_EQ(orion->filename, "second.png") << "the later row wins";

    // Sprites stay on their objects when the octree loads the nodes that hold them.
    db->visitVisibleObjects(test::FakeCamera::wholeSky(), 30, false, [](const ObjectPtr&) {});
    EXPECT_TRUE(db->findObjectWithCatalogName("M 31")->metaData.count("sprite"));

    EXPECT_FALSE(DSOSprite::load_sprites_from_path(std::nullopt, db.get()));
}

TEST(DeepSkySprites, BuiltInTableOpens) {
    auto path = (resourcesDirectory() / "dso_sprites.db").string();
    auto db = fixtureDso();
    EXPECT_TRUE(DSOSprite::load_sprites_from_path(path, db.get()));
}
