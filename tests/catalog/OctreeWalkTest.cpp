#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "FakeCamera.h"
#include "TestSupport.h"
#include "catalog/Cursor.h"
#include "catalog/StarDatabase.h"
#include "foundation/Logger.h"

using namespace orvella;
using test::FakeCamera;

namespace {

std::shared_ptr<StarDatabase> fixtureStars() {
    auto db = StarDatabase::open(test::fixturePath("catalog/stars.db").string());
    EXPECT_TRUE(db);
    return db;
}

struct Source {
    std::int64_t id;
    Vec3d position;
    double lum;
};

// Every object of the catalogue, read straight from its table.
std::vector<Source> allObjects(StarDatabase& db) {
    std::vector<Source> out;
    auto c = db.db()->execute("select object_id, position_x, position_y, position_z, lum_1ly from objects");
    while (auto r = c->next())
        out.push_back({*r->int64AtColumn(0),
                       Vec3d(*r->doubleAtColumn(1), *r->doubleAtColumn(2), *r->doubleAtColumn(3)),
                       *r->doubleAtColumn(4)});
    return out;
}

// The ids a brute-force scan says are visible: bright enough from the eye and inside the view.
std::set<std::int64_t> expectedVisible(StarDatabase& db, const FakeCamera& camera, double magnitude) {
    double limit = FixedObjectDatabase::brightnessForMagnitude(magnitude);
    std::set<std::int64_t> ids;
    for (const Source& s : allObjects(db)) {
        double s2 = (s.position - camera.eye()).lengthSquared();
        if (s2 > 0 && s.lum / s2 < limit) continue;
        auto star = db.getObject(s.id);
        if (camera.sees(s.position, star->radius())) ids.insert(s.id);
    }
    return ids;
}

std::set<std::int64_t> walk(StarDatabase& db, const FakeCamera& camera, double magnitude, bool timeLimited) {
    std::set<std::int64_t> ids;
    db.visitVisibleObjects(camera, magnitude, timeLimited, [&](const ObjectPtr& o) { ids.insert(o->index); });
    return ids;
}

} // namespace

TEST(OctreeWalk, OpensTheFixtureAndCountsItsObjects) {
    auto db = fixtureStars();
    auto c = db->db()->execute("select count(*) from objects");
    EXPECT_EQ(db->count(), c->next()->int64AtColumn(0));
    EXPECT_GT(db->count(), 200);
}

TEST(OctreeWalk, VersionMismatchIsLoggedAndRefused) {
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    std::string path = test::fixturePath("catalog/stars.db").string();
    EXPECT_FALSE(StarDatabase::open(path, 2));
    Logger::shared().setOutput(&std::cerr);
    EXPECT_NE(log.str().find("Cannot load " + path), std::string::npos);
    EXPECT_NE(log.str().find("  requiredVersion = 2"), std::string::npos);
    EXPECT_NE(log.str().find("  version         = 1"), std::string::npos);

    // A catalogue without a version row reads as version -1.
    test::TempDir dir;
    std::string bare = (dir.path() / "bare.db").string();
    Connection::open(bare, kOpenReadWriteCreate)
        ->executescript("create table metadata (key, value); create table objects (x);");
    std::ostringstream log2;
    Logger::shared().setOutput(&log2);
    EXPECT_FALSE(StarDatabase::open(bare, 1));
    Logger::shared().setOutput(&std::cerr);
    EXPECT_NE(log2.str().find("  version         = -1"), std::string::npos);
    EXPECT_TRUE(StarDatabase::open(bare, std::nullopt))
        << "without a required version the version is not read";
}

TEST(OctreeWalk, NodesHoldTheirBrightestObjectsFirst) {
    auto db = fixtureStars();
    // The tree's invariant: a node's lum_1ly bounds everything below it, its sphere holds it all, and its
    // own objects come brightest first.
    std::function<double(std::int64_t, const OctTreeNode*)> check = [&](std::int64_t id,
                                                                        const OctTreeNode* parent) {
        NodePtr node = db->getNode(id, false);
        double brightest = 0;
        for (std::size_t i = 0; i < node->objects.size(); ++i) {
            const auto& o = node->objects[i];
            if (i > 0) {
                EXPECT_LE(o->luminosityAt1LightYear, node->objects[i - 1]->luminosityAt1LightYear);
            }
            EXPECT_LE((o->position - node->position).length(), node->radius * (1 + 1e-12) + 1e-9);
            if (parent) {
                EXPECT_LE((o->position - parent->position).length(), parent->radius * (1 + 1e-12) + 1e-9);
            }
            brightest = std::max(brightest, o->luminosityAt1LightYear);
        }
        for (std::int64_t child : node->subTreeIds)
            brightest = std::max(brightest, check(child, node.get()));
        EXPECT_GE(node->absLum, brightest);
        return brightest;
    };
    check(1, nullptr);
    EXPECT_GT(db->loadedNodeCount(), 10u) << "the fixture must have a real tree";
}

TEST(OctreeWalk, HonoursTheMagnitudeLimit) {
    auto db = fixtureStars();
    auto camera = FakeCamera::wholeSky();
    for (double magnitude : {-1.0, 1.055, 2.055, 3.555}) {
        auto c = db->db()->execute("select count(*) from objects where v_mag <= ?", {magnitude});
        auto visited = walk(*db, camera, magnitude, false);
        EXPECT_EQ(std::int64_t(visited.size()), *c->next()->int64AtColumn(0)) << magnitude;
        EXPECT_EQ(visited, expectedVisible(*db, camera, magnitude));
        EXPECT_TRUE(visited.count(0)) << "the Sun, at the eye, always passes";
    }
}

TEST(OctreeWalk, HonoursTheFrustumFromAnyEye) {
    auto db = fixtureStars();
    struct Case {
        Vec3d eye, direction;
        double fov, magnitude;
    };
    const Case cases[] = {
        {Vec3d(0.0, 0.0, 0.0), Vec3d(0.1, 1.0, 0.1), 60, 3.0},     // towards Orion
        {Vec3d(0.0, 0.0, 0.0), Vec3d(-0.2, -0.5, -0.8), 20, 3.55}, // a narrow southern field
        {Vec3d(20.0, -50.0, 5.0), Vec3d(-1.0, 0.3, 0.0), 90, 2.0}, // away from the Sun
    };
    for (const Case& k : cases) {
        FakeCamera camera(k.eye, k.direction, Vec3d(0.0, 0.0, 1.0), k.fov);
        auto visited = walk(*db, camera, k.magnitude, false);
        EXPECT_EQ(visited, expectedVisible(*db, camera, k.magnitude));
        EXPECT_FALSE(visited.empty());
    }
}

TEST(OctreeWalk, StopsAtTheTimeBudgetAndResumes) {
    auto db = fixtureStars();
    auto camera = FakeCamera::wholeSky();
    const double magnitude = 3.55;
    auto full = expectedVisible(*db, camera, magnitude);

    // Each reading of the clock moves it on by 10 ms, so a pass loads only a few nodes.
    double now = 100.0;
    db->setClock([&] { return now += 0.01; });
    std::size_t previous = 0;
    int passes = 0;
    std::set<std::int64_t> visited;
    // Until a pass says it left nothing for later.
    for (bool left = true; left;) {
        ASSERT_LT(++passes, 100) << "the sky never filled in";
        db->forgetNodesLeft();
        visited = walk(*db, camera, magnitude, true);
        left = db->leftNodesForLater();
        EXPECT_TRUE(std::includes(full.begin(), full.end(), visited.begin(), visited.end()));
        EXPECT_TRUE(visited == full || left) << "a pass that missed stars must say it left nodes";
        std::size_t loaded = db->loadedNodeCount() + db->nodesWithObjectsCount();
        EXPECT_GT(loaded, previous) << "every pass loads something new until the sky is complete";
        previous = loaded;
    }
    EXPECT_EQ(visited, full);
    EXPECT_GT(passes, 2) << "the first pass must have stopped early";
    EXPECT_NE(db->blockTimeStart, 0.0);

    // Loaded nodes are always walked, whatever the budget.
    now = 1e6;
    EXPECT_EQ(walk(*db, camera, magnitude, true), full);
    EXPECT_FALSE(db->leftNodesForLater());
}

TEST(OctreeWalk, UntimedPassLoadsEverythingItNeeds) {
    auto db = fixtureStars();
    double now = 100.0;
    db->setClock([&] { return now += 1.0; });
    EXPECT_EQ(walk(*db, FakeCamera::wholeSky(), 3.55, false),
              expectedVisible(*db, FakeCamera::wholeSky(), 3.55));
}

TEST(OctreeWalk, PlaneAndSphereEdgeCases) {
    // A hand-made tree: the root's sphere touches the plane x = 0 from behind, and one object lies on it.
    test::TempDir dir;
    std::string path = (dir.path() / "edge.db").string();
    Connection::open(path, kOpenReadWriteCreate)
        ->executescript(
            "create table metadata (key, value); insert into metadata values ('version', 1);"
            "create table objects (object_id integer primary key, position_x, position_y, position_z, "
            "valid_dist,"
            " abs_mag, bv_color, color_r, color_g, color_b, radius, spectral_type, lum_1ly);"
            "create table hip_hd (object_id, hip, hip_comp, hd);"
            "create table tree_nodes (node_id, parent_id, center_x, center_y, center_z, radius, lum_1ly);"
            "create table tree_leaves (parent_id, object_id);"
            "insert into tree_nodes values (1, null, -10, 0, 0, 10, 100);"
            "insert into objects values (1, 0, 3, 0, 1, null, 0, 1, 1, 1, null, null, 100);"
            "insert into objects values (2, -1, 3, 0, 1, null, 0, 1, 1, 1, null, null, 90);"
            "insert into tree_leaves values (1, 1), (1, 2);");
    auto db = StarDatabase::open(path);
    ASSERT_TRUE(db);
    NodePtr root = db->getNode(1, false);
    PlaneNormals planes = {Vec3d(1.0, 0.0, 0.0), Vec3d(), Vec3d(), Vec3d()};
    std::vector<std::int64_t> seen;
    db->visitVisibleStars(planes, false, *root, Vec3d(0.0, 0.0, 0.0), 1.0,
                          [&](const ObjectPtr& o) { seen.push_back(o->index); });
    EXPECT_EQ(seen, std::vector<std::int64_t>{1}) << "touching sphere walked, object on the plane kept";

    // The eye inside the node's sphere: no brightness cut for the node, no threshold for its objects.
    seen.clear();
    db->visitVisibleStars({Vec3d(), Vec3d(), Vec3d(), Vec3d()}, false, *root, Vec3d(-1.0, 3.0, 0.0), 1e9,
                          [&](const ObjectPtr& o) { seen.push_back(o->index); });
    EXPECT_EQ(seen, std::vector<std::int64_t>{2}) << "only the object at the eye is bright enough";
}

TEST(OctreeWalk, TapSelection) {
    auto db = fixtureStars();
    // A tap's search is time-limited; a clock that stands still keeps a slow machine from cutting it short.
    db->setClock([] { return 100.0; });
    auto sirius = db->getObject(1);
    ASSERT_TRUE(sirius);
    FakeCamera camera(Vec3d(0.0, 0.0, 0.0), sirius->position, Vec3d(0.0, 0.0, 1.0), 40);
    double c = camera.size() / 2;
    EXPECT_EQ(db->starAtScreenPoint(camera, c + 5, c - 5, 30, 6.0), sirius);
    EXPECT_EQ(db->objectAtScreenPoint(camera, nullptr, c, c, 30, 6.0), sirius);

    // Nothing within the radius: the current object stays, or nothing is chosen.
    EXPECT_EQ(db->starAtScreenPoint(camera, 5, 5, 1, 6.0), nullptr);
    auto current = db->getObject(2);
    EXPECT_EQ(db->objectAtScreenPoint(camera, current, 5, 5, 1, 6.0), current);
    // A brighter current object keeps its place against Sirius.
    auto sun = db->getObject(0);
    EXPECT_EQ(db->objectAtScreenPoint(camera, sun, c, c, 30, 6.0), sun);
}

TEST(OctreeWalk, CulledNodesNeverReadTheirObjects) {
    auto db = fixtureStars();
    FakeCamera camera(Vec3d(0.0, 0.0, 0.0), Vec3d(0.0, 0.0, 1.0), Vec3d(1.0, 0.0, 0.0), 15);
    walk(*db, camera, 3.555, false);
    EXPECT_LT(db->nodesWithObjectsCount(), db->loadedNodeCount());
    EXPECT_EQ(walk(*db, camera, 3.555, false), expectedVisible(*db, camera, 3.555));
}

TEST(OctreeWalk, SearchesAndWalksShareTheCatalogue) {
    auto db = fixtureStars();
    std::vector<ObjectPtr> fromSearch(db->count());
    std::thread searcher([&] {
        for (std::int64_t id = db->count() - 1; id >= 0; --id)
            fromSearch[std::size_t(id)] = db->getObject(id);
    });
    for (int i = 0; i < 5; ++i)
        walk(*db, FakeCamera::wholeSky(), 3.555, false);
    searcher.join();
    for (std::int64_t id = 0; id < db->count(); ++id)
        EXPECT_EQ(db->getObject(id), fromSearch[std::size_t(id)]) << "one id, one object";
}

namespace {
class IncompleteDatabase : public FixedObjectDatabase {
public:
    static std::unique_ptr<IncompleteDatabase> open(const std::string& path) {
        std::unique_ptr<IncompleteDatabase> db(new IncompleteDatabase());
        return db->FixedObjectDatabase::open(path, std::nullopt) ? std::move(db) : nullptr;
    }
};
} // namespace

TEST(OctreeWalkDeathTest, BaseClassHasNoObjectReader) {
    auto db = IncompleteDatabase::open(test::fixturePath("catalog/stars.db").string());
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->getObject(1));
    EXPECT_DEATH(db->getObjects(1), "Need to overload getObjects!");
}

TEST(OctreeWalk, ACycleInTheTreeIsADamagedCatalogueNotAStackOverflow) {
    test::TempDir dir;
    auto path = dir.path() / "cycle.db";
    std::filesystem::copy_file(test::fixturePath("catalog/stars.db"), path);
    {
        auto db = Connection::open(path.string(), kOpenReadWriteCreate);
        // The root becomes a child of one of its own children.
        db->executescript(
            "update tree_nodes set parent_id = (select node_id from tree_nodes where parent_id = 1 "
            "limit 1) where node_id = 1");
    }
    auto stars = StarDatabase::open(path.string());
    ASSERT_TRUE(stars);
    EXPECT_DEATH(walk(*stars, FakeCamera::wholeSky(), 30, false),
                 "Damaged catalogue .*cycle.db: tree node 1 lies below itself");
}

// With a reporter installed, as the application installs one, a read that fails is reported once, with the
// catalogue's path and SQLite's message, and the catalogue answers as an empty one from then on.
TEST(OctreeWalk, AFailedReadIsReportedOnceAndTheCatalogueAnswersEmpty) {
    test::TempDir dir;
    auto path = dir.path() / "leafless.db";
    std::filesystem::copy_file(test::fixturePath("catalog/stars.db"), path);
    Connection::open(path.string(), kOpenReadWriteCreate)->executescript("drop table tree_leaves");
    std::vector<std::pair<std::string, std::string>> reports;
    FixedObjectDatabase::setDamageReporter(
        [&](const std::string& file, const std::string& problem) { reports.emplace_back(file, problem); });
    struct Reset {
        ~Reset() { FixedObjectDatabase::setDamageReporter({}); }
    } reset;
    auto stars = StarDatabase::open(path.string());
    ASSERT_TRUE(stars);
    EXPECT_FALSE(stars->damaged());
    EXPECT_TRUE(walk(*stars, FakeCamera::wholeSky(), 30, false).empty());
    EXPECT_TRUE(walk(*stars, FakeCamera::wholeSky(), 30, false).empty());
    EXPECT_FALSE(stars->getObject(1));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, path.string());
    EXPECT_EQ(reports[0].second, "no such table: tree_leaves");
    EXPECT_TRUE(stars->damaged());
}

// What makes a catalogue file unusable is named before it is opened for use.
TEST(OctreeWalk, ProblemsWithACatalogueFileAreNamed) {
    test::TempDir dir;
    const std::string fixture = test::fixturePath("catalog/stars.db").string();
    const std::string garbage = (dir.path() / "garbage.db").string();
    std::ofstream(garbage) << std::string(8192, 'x');
    const std::string rootless = (dir.path() / "rootless.db").string();
    std::filesystem::copy_file(fixture, rootless);
    Connection::open(rootless, kOpenReadWriteCreate)
        ->executescript("delete from tree_nodes where node_id = 1");
    struct Case {
        std::string path;
        std::optional<std::int64_t> version;
        std::optional<std::string> problem;
    };
    for (const Case& c :
         {Case{fixture, 1, std::nullopt}, Case{fixture, std::nullopt, std::nullopt},
          Case{(dir.path() / "none.db").string(), 1, "is missing"},
          Case{dir.path().string(), 1, "is not a file"}, Case{garbage, 1, "file is not a database"},
          Case{fixture, 2, "is not a catalogue of version 2 (it says 1)"},
          Case{rootless, 1, "has no root in its tree"}})
        EXPECT_EQ(FixedObjectDatabase::problemWithFile(c.path, c.version), c.problem) << c.path;
}
