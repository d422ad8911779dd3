// Propagations per second (items/s) of SGP4 for a near-earth and for deep-space element sets.

#include <benchmark/benchmark.h>

#include "astro/SGP4.h"

using namespace orvella;

namespace {

// Near earth: the original Spacetrack Report #3 SGP4 test case.
constexpr const char* kNearEarth1 = "1 88888U          80275.98708465  .00073094  13844-3  66816-4 0    87";
constexpr const char* kNearEarth2 = "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518  1058";
// Deep space, no resonance: the original SDP4 test case (2.3 revolutions per day).
constexpr const char* kDeepSpace1 = "1 11801U          80230.29629788  .01431103  00000-0  14311-1      13";
constexpr const char* kDeepSpace2 = "2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848    13";
// Deep space, 12-hour resonance (Molniya): integrated from epoch on every call.
constexpr const char* kResonant1 = "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813";
constexpr const char* kResonant2 = "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656";

// Propagates over a day from epoch in one-minute steps; state.range(0) shifts the start by that many
// days, which matters only for resonant orbits.
void propagate(benchmark::State& state, const char* line1, const char* line2) {
    SGP4 sgp4(line1, line2);
    const double start = sgp4.epoch() + double(state.range(0));
    int minute = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sgp4.getDeltaAtTime(start + minute / 1440.0));
        minute = (minute + 1) % 1440;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Sgp4NearEarth(benchmark::State& state) {
    propagate(state, kNearEarth1, kNearEarth2);
}
void BM_Sgp4DeepSpace(benchmark::State& state) {
    propagate(state, kDeepSpace1, kDeepSpace2);
}
void BM_Sgp4DeepSpaceResonant(benchmark::State& state) {
    propagate(state, kResonant1, kResonant2);
}

} // namespace

BENCHMARK(BM_Sgp4NearEarth)->Arg(0);
BENCHMARK(BM_Sgp4DeepSpace)->Arg(0);
BENCHMARK(BM_Sgp4DeepSpaceResonant)->Arg(0)->Arg(30);
