// The per-frame bulk update of every moving object: the planets and moons, 1,000 asteroids, 500 comets
// and 5,000 satellites from the built-in files (the satellite file repeated to reach 5,000); and the
// update with 10,000 and 30,000 satellites, to show that the cost grows linearly with their number.

#include <benchmark/benchmark.h>

#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

using namespace orvella;

namespace {

// A moment between the splines' grid points (a segment anchored exactly on one is made again on each call).
constexpr double kStart = 2461388.623456;

MovingObjectList firstOf(const char* name, std::size_t count) {
    MovingObjectList all = MovingObject::loadMovingObjectsWithData(*readFile(*bundleResource(name, "json")));
    MovingObjectList out;
    for (std::size_t i = 0; out.size() < count && !all.empty(); ++i) {
        if (i == all.size()) {
            all = MovingObject::loadMovingObjectsWithData(*readFile(*bundleResource(name, "json")));
            i = 0;
        }
        out.push_back(all[i]);
    }
    return out;
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    Star::loadStarsFrom(ORVELLA_RESOURCES_DIR);
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    MovingObject::asteroids() = firstOf("asteroids", 606);
    // The built-in asteroid file holds 606 bodies: the comets' orbits make up the thousand.
    auto more = firstOf("comets", 394 + 500);
    MovingObject::asteroids().insert(MovingObject::asteroids().end(), more.begin(), more.begin() + 394);
    MovingObject::comets() = MovingObjectList(more.begin() + 394, more.end());
    MovingObject::satellites() = firstOf("satellites", 5000);
    MovingObject::updateAllToTime(kStart); // the splines' first anchoring is not a frame's work
}

void BM_UpdateAllToTime(benchmark::State& state) {
    setUp();
    double t = kStart;
    for (auto _ : state) {
        MovingObject::updateAllToTime(t);
        t += 1.0 / 86400 / 60; // one frame at 60 frames a second of real time
    }
    state.counters["objects"] = double(MovingObject::planets().size() + MovingObject::moons().size() +
                                       MovingObject::asteroids().size() + MovingObject::comets().size() +
                                       MovingObject::satellites().size());
}
BENCHMARK(BM_UpdateAllToTime);

void BM_UpdateSatellites(benchmark::State& state) {
    setUp();
    // The planets and moons stay (the satellites' parent is among them); nothing else is updated.
    const MovingObjectList saved = MovingObject::satellites();
    const MovingObjectList asteroids = MovingObject::asteroids(), comets = MovingObject::comets();
    MovingObject::asteroids().clear();
    MovingObject::comets().clear();
    MovingObject::satellites() = firstOf("satellites", std::size_t(state.range(0)));
    double t = kStart;
    MovingObject::updateAllToTime(t);
    for (auto _ : state) {
        MovingObject::updateAllToTime(t);
        t += 1.0 / 86400 / 60;
    }
    state.counters["satellites"] = double(MovingObject::satellites().size());
    MovingObject::satellites() = saved;
    MovingObject::asteroids() = asteroids;
    MovingObject::comets() = comets;
}
BENCHMARK(BM_UpdateSatellites)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);

} // namespace
