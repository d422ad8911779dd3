// Catalogue benchmarks: octree walks of the built-in star catalogue, name searches and cache hits.

#include <benchmark/benchmark.h>

#include "FakeCamera.h"
#include "catalog/Cache.h"
#include "catalog/Cursor.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "catalog/StarDatabase.h"
#include "sky/DeepSkyObject.h"

using namespace orvella;

namespace {

std::string resource(const char* name) {
    return std::string(ORVELLA_RESOURCES_DIR) + "/" + name;
}

StarDatabase& stars() {
    static auto db = StarDatabase::open(resource("stars.db"));
    return *db;
}

// A 60-degree field towards Orion, from the Sun.
test::FakeCamera orion() {
    return test::FakeCamera(Vec3d(0.0, 0.0, 0.0), Vec3d(0.1, 1.0, 0.1), Vec3d(0.0, 0.0, 1.0), 60);
}

void walk(benchmark::State& state, StarDatabase& db, double magnitude) {
    auto camera = orion();
    std::size_t visited = 0;
    // Load the nodes first: this measures the walk of a sky that has filled in.
    db.visitVisibleObjects(camera, magnitude, false, [](const ObjectPtr&) {});
    for (auto _ : state) {
        visited = 0;
        db.visitVisibleObjects(camera, magnitude, false, [&](const ObjectPtr&) { ++visited; });
    }
    state.counters["stars"] = double(visited);
    state.counters["nodes"] = double(db.loadedNodeCount());
}

// Nodes already loaded: the cost of a drawing pass once the sky has filled in.
void BM_Walk60DegreesToMagnitude6_5(benchmark::State& state) {
    walk(state, stars(), 6.5);
}
BENCHMARK(BM_Walk60DegreesToMagnitude6_5)->Unit(benchmark::kMicrosecond);

void BM_Walk60DegreesToFaintestStar(benchmark::State& state) {
    walk(state, stars(), 30.0);
}
BENCHMARK(BM_Walk60DegreesToFaintestStar)->Unit(benchmark::kMillisecond);

// The first pass on a freshly opened catalogue, loading every node it needs.
void BM_FirstWalkWithLoading(benchmark::State& state) {
    auto camera = orion();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = StarDatabase::open(resource("stars.db"));
        state.ResumeTiming();
        db->visitVisibleObjects(camera, 6.5, false, [](const ObjectPtr&) {});
    }
}
BENCHMARK(BM_FirstWalkWithLoading)->Unit(benchmark::kMillisecond);

// Reading every node of the whole sky down to a limiting magnitude (tenths in the argument) from a
// freshly opened catalogue: what reading the whole sky ahead at start-up would cost (start-up reads
// only the first view's part, as BM_FirstWalkWithLoading does for one field).
void BM_FirstWalkWholeSky(benchmark::State& state) {
    const double magnitude = double(state.range(0)) / 10;
    std::size_t stars = 0, nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = StarDatabase::open(resource("stars.db"));
        state.ResumeTiming();
        stars = 0;
        if (NodePtr root = db->getNode(1, false))
            db->visitVisibleStars(PlaneNormals{}, false, *root, Vec3d(0.0, 0.0, 0.0),
                                  FixedObjectDatabase::brightnessForMagnitude(magnitude),
                                  [&](const ObjectPtr&) { ++stars; });
        nodes = db->loadedNodeCount();
    }
    state.counters["stars"] = double(stars);
    state.counters["nodes"] = double(nodes);
    state.SetLabel("every node of the whole sky read from a fresh catalogue, no time budget");
}
BENCHMARK(BM_FirstWalkWholeSky)->Arg(65)->Arg(75)->Arg(80)->Arg(85)->Unit(benchmark::kMillisecond);

void BM_StarNameSearch(benchmark::State& state) {
    auto& db = stars();
    for (auto _ : state) {
        auto c = db.db()->cursor();
        c->execute("select object_id from search_index where word is ? intersect "
                   "select object_id from search_index where word like ?",
                   {"alpha", "orio%"});
        std::size_t n = 0;
        for (const Row& r : *c)
            n += db.getObject(*r.int64AtColumn(0)) != nullptr;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_StarNameSearch)->Unit(benchmark::kMicrosecond);

// The application's deep-sky search for a typed text, as the catalogue screen runs it: the exact
// search (catalogue designations and names) and the prefix search over the name index, each giving
// the objects themselves.
void BM_DeepSkyExactAndPrefixSearch(benchmark::State& state) {
    setenv("ORVELLA_RESOURCES", ORVELLA_RESOURCES_DIR, 0);
    if (!deepSkyObjectDatabase()) DeepSkyObject::loadObjects();
    std::size_t found = 0;
    for (auto _ : state) {
        found = DeepSkyObject::searchFor("M 3", false).size();
        found += DeepSkyObject::searchFor("M 3", true).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
    state.SetLabel("DeepSkyObject::searchFor(\"M 3\") exact and prefix, as the catalogue screen");
}
BENCHMARK(BM_DeepSkyExactAndPrefixSearch)->Unit(benchmark::kMicrosecond);

void BM_CacheHit(benchmark::State& state) {
    Cache cache("Bench");
    for (std::int64_t i = 0; i < 10000; ++i)
        cache.addObject(std::string("label ") + std::to_string(i), "starLabel." + std::to_string(i));
    const CacheKey key = std::string("starLabel.4242");
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.objectForKey(key));
}
BENCHMARK(BM_CacheHit);

} // namespace
