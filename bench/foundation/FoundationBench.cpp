#include <cstdlib>

#include <benchmark/benchmark.h>

#include "foundation/Mat.h"
#include "foundation/Time.h"

using namespace orvella;

static void BM_Mat4dProduct(benchmark::State& state) {
    Mat4d a = rotationMatrix4x4(Vec3d(0, 0.6, 0.8), 0.3) * Mat4d::translation(1, 2, 3);
    Mat4d b = lookAtMatrix(Vec3d(0, 0, -1), Vec3d(0, 1, 0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        Mat4d c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Mat4dProduct);

static void BM_Mat4dToFloat(benchmark::State& state) {
    Mat4d a = rotationMatrix4x4(Vec3d(0, 0.6, 0.8), 0.3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a.toFloat4x4());
    }
}
BENCHMARK(BM_Mat4dToFloat);

// The built-in Delta-T table as start-up reads it: the file parsed and the values copied out.
static void BM_LoadDeltaTTable(benchmark::State& state) {
    setenv("ORVELLA_RESOURCES", ORVELLA_RESOURCES_DIR, 0);
    for (auto _ : state)
        loadDeltaTTable();
    state.counters["entries"] = double(deltaTTableCopy().deltaT.size());
}
BENCHMARK(BM_LoadDeltaTTable)->Unit(benchmark::kMillisecond);

static void BM_UtToTT(benchmark::State& state) {
    setenv("ORVELLA_RESOURCES", ORVELLA_RESOURCES_DIR, 0);
    loadDeltaTTable();
    double jd = 2460000.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(utToTT(jd));
        jd += 0.001;
    }
}
BENCHMARK(BM_UtToTT);
