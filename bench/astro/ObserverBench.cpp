#include <benchmark/benchmark.h>

#include "SolarSystemBodies.h"
#include "astro/Location.h"
#include "astro/MagneticDeclination.h"
#include "astro/Rotator.h"

using namespace orvella;

static void BM_HorizontalCoordinates10000(benchmark::State& state) {
    auto earth = std::make_shared<fakes::Earth>();
    Location loc(0.8, 0.2, earth);
    std::vector<Vec3d> dirs;
    for (int i = 0; i < 10000; ++i)
        dirs.push_back(Vec3d(std::cos(i * 0.1), std::sin(i * 0.1), std::sin(i * 0.37)));
    for (auto _ : state) {
        for (const Vec3d& d : dirs)
            benchmark::DoNotOptimize(loc.horizontalCoordinates(d, 2460000.5));
    }
}
BENCHMARK(BM_HorizontalCoordinates10000);

static void BM_MagneticDeclination(benchmark::State& state) {
    MagneticDeclination::model();
    for (auto _ : state)
        benchmark::DoNotOptimize(MagneticDeclination::magneticDeclinationAt(0.1, 0.8, 0, 2461000.5));
}
BENCHMARK(BM_MagneticDeclination);
