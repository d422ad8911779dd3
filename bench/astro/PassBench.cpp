// One day's visible-pass search for one satellite (the ISS over Atlanta), with the satellite's positions
// through the spline that the object model keeps in front of every orbit, and straight from SGP4.

#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "SolarSystemBodies.h"
#include "astro/AstroObject.h"
#include "astro/Location.h"
#include "astro/OrbitDE404.h"
#include "astro/OrbitSGP4.h"
#include "astro/OrbitSpline.h"
#include "astro/Rotator.h"
#include "astro/SatellitePasses.h"

using namespace orvella;

namespace {

constexpr double kDeg = M_PI / 180;

const char* kIss1 = "1 25544U 98067A   09119.77864163  .00009789  00000-0  76089-4 0  7650";
const char* kIss2 = "2 25544  51.6397 195.1243 0008906 304.8273 151.9344 15.72498628598335";

using fakes::Earth;
using fakes::Moon;
using fakes::Satellite;
using fakes::Sun;

void searchOneDay(benchmark::State& state, bool throughSpline) {
    auto earth = std::make_shared<Earth>();
    setHomePlanet(earth);
    setTheSun(std::make_shared<Sun>());
    setTheMoon(std::make_shared<Moon>(earth));
    auto sgp4 = std::make_shared<OrbitSGP4>(kIss1, kIss2);
    std::shared_ptr<Orbit> orbit =
        throughSpline ? std::shared_ptr<Orbit>(OrbitSpline::forMovingObject(sgp4)) : sgp4;
    Satellite iss(earth, orbit);
    Location atlanta(33.7489954 * kDeg, -84.3879824 * kDeg, earth);
    const double from = 2454951.5; // 2009 April 30
    std::size_t passes = 0;
    for (auto _ : state) {
        auto found = appearancesFrom(from, from + 1, atlanta, 0.0, iss, *orbit, from);
        passes = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["passes"] = double(passes);
    setTheMoon(nullptr);
    setTheSun(nullptr);
    setHomePlanet(nullptr);
}

void BM_PassSearchOneDaySpline(benchmark::State& state) {
    searchOneDay(state, true);
}
void BM_PassSearchOneDaySgp4(benchmark::State& state) {
    searchOneDay(state, false);
}

} // namespace

BENCHMARK(BM_PassSearchOneDaySpline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassSearchOneDaySgp4)->Unit(benchmark::kMillisecond);
