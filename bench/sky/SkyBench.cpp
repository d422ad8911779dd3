// Object-model benchmarks: one-day sunrise and moonrise searches (the almanac asks several per screen),
// star names read from the built-in catalogue, word searches, and a deep-sky name search.

#include <benchmark/benchmark.h>

#include "SkyTestSupport.h"
#include "astro/Location.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "sky/DeepSkyObject.h"
#include "sky/Star.h"

using namespace orvella;

namespace {

struct Setup {
    std::shared_ptr<test::TestEarth> earth = std::make_shared<test::TestEarth>();
    Setup() {
        setHomePlanet(earth);
        Star::loadStarsFrom(ORVELLA_RESOURCES_DIR);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_SunriseSearchOneDay(benchmark::State& state) {
    Setup& s = setup();
    StarPtr sun = Star::getSun();
    Location dc(38.9 * test::kDeg, -77.0 * test::kDeg, s.earth);
    double start = 2460847.6666666665;
    for (auto _ : state)
        benchmark::DoNotOptimize(sun->riseTimeAtLocation(dc, -0.014835298641951801, start, start + 1));
}
BENCHMARK(BM_SunriseSearchOneDay);

// The Moon from the DE404 theory, rising over Washington on the same day (the peer comparison runs the
// same search).
void BM_MoonriseSearchOneDay(benchmark::State& state) {
    Setup& s = setup();
    auto moon = std::make_shared<test::TestMoon>(s.earth);
    Location dc(38.9 * test::kDeg, -77.0 * test::kDeg, s.earth);
    double start = 2460847.6666666665;
    for (auto _ : state)
        benchmark::DoNotOptimize(moon->riseTimeAtLocation(dc, -0.8 * test::kDeg, start, start + 1));
}
BENCHMARK(BM_MoonriseSearchOneDay);

// The deep-sky name search of the search screen: a prefix typed so far, at most 100 objects.
void BM_DeepSkyPrefixSearch(benchmark::State& state) {
    if (!deepSkyObjectDatabase()) DeepSkyObject::loadObjects();
    for (auto _ : state)
        benchmark::DoNotOptimize(DeepSkyObject::searchFor("M 3", true));
}
BENCHMARK(BM_DeepSkyPrefixSearch)->Unit(benchmark::kMicrosecond);

void BM_StarNames(benchmark::State& state) {
    setup();
    StarPtr sirius = Star::getObject(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sirius->name());
        benchmark::DoNotOptimize(sirius->otherNames());
    }
}
BENCHMARK(BM_StarNames);

void BM_StarWordSearch(benchmark::State& state) {
    setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(Star::searchWithString("alpha cen"));
}
BENCHMARK(BM_StarWordSearch);

} // namespace
