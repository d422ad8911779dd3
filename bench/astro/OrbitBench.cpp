#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "astro/DE404Theory.h"
#include "astro/OrbitCodable.h"
#include "astro/OrbitDE404.h"
#include "astro/OrbitKepler.h"
#include "astro/OrbitSpline.h"

using namespace orvella;

namespace {

OrbitCodable keplerRecord(double e) {
    OrbitCodable r;
    r.periapsisEpoch = 2451545.0;
    r.periapsisDistance = 0.6;
    r.k = 0.01720209895 * 0.01720209895;
    r.eccentricity = e;
    r.inclination = 12;
    r.argumentOfPerihelion = 200;
    r.longitudeOfAscendingNode = 80;
    return r;
}

// The nine planets (the Earth through the barycentre and the Moon) and the Moon at one date.
void BM_PlanetsAndMoonOneDate(benchmark::State& state) {
    std::vector<std::unique_ptr<OrbitDE404>> orbits;
    for (int i = 1; i <= 10; ++i)
        orbits.push_back(std::make_unique<OrbitDE404>(i));
    double t = 2460000.5;
    for (auto _ : state) {
        for (const auto& orbit : orbits)
            benchmark::DoNotOptimize(orbit->positionAtTime(t));
        t += 0.001;
    }
}
BENCHMARK(BM_PlanetsAndMoonOneDate);

void BM_LunarTheory(benchmark::State& state) {
    double t = 2460000.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lunarPosition(t));
        t += 0.001;
    }
}
BENCHMARK(BM_LunarTheory);

void BM_KeplerSolve(benchmark::State& state) {
    OrbitKepler orbit(keplerRecord(double(state.range(0)) / 100));
    double t = 2451545.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(orbit.positionAtTime(t));
        t += 1.37;
    }
}
BENCHMARK(BM_KeplerSolve)->Arg(20)->Arg(95)->Arg(100)->Arg(150);

void BM_SplineLookup(benchmark::State& state) {
    OrbitSpline spline(std::make_shared<OrbitDE404>(4));
    spline.setTimeIncrement(OrbitSpline::objectTimeIncrement(spline.orbitalPeriod()));
    double t = 2460000.5001;
    spline.positionAtTime(t);
    for (auto _ : state) {
        benchmark::DoNotOptimize(spline.positionAtTime(t));
        t += 1e-7; // stays inside one segment
    }
}
BENCHMARK(BM_SplineLookup);

} // namespace
