// The per-frame bulk update of every moving object: the planets and moons, 1,000 asteroids, 500 comets
// and 5,000 satellites from the built-in files (the satellite file repeated to reach 5,000); and the
// update with 10,000 satellites and with the most the satellite feed accepts (30,000, the size of the
// largest public catalogue), to show that the cost grows linearly with their number, and the first frame
// after such a list arrives (every satellite's spline anchored afresh).
//
// The satellites are the built-in orbits with their element sets' epochs moved to within a day before the
// benchmark's date (the built-in sets date from 2018: propagated eight years on, every one is past the
// propagator's five-year span and has no position, and deep-space orbits integrate the whole span at each
// re-anchoring). A satellite without a position after an update has failed: the counter "failed" reports
// how many, and BM_UpdateSatellites stops with an error at the first.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "astro/Orbit.h"
#include "catalog/feeds/SatelliteDownloader.h"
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

// Days since the start of the year (1 on 1 January, 0 h) and the two-digit year of a Julian date, as an
// element set's epoch field: "YYDDD.DDDDDDDD".
std::string epochField(double julianDate) {
    // 1 January 2000, 0 h is JD 2451544.5; years from there on (Gregorian, to 2099).
    int year = 2000;
    double start = 2451544.5;
    for (;;) {
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        const double next = start + (leap ? 366 : 365);
        if (julianDate < next) break;
        start = next;
        ++year;
    }
    char field[16];
    std::snprintf(field, sizeof field, "%02d%012.8f", year % 100, julianDate - start + 1);
    return field;
}

// The modulo-10 checksum of an element set line's first 68 columns.
char checksum(const std::string& line) {
    int sum = 0;
    for (std::size_t i = 0; i < 68 && i < line.size(); ++i) {
        if (line[i] >= '0' && line[i] <= '9') sum += line[i] - '0';
        if (line[i] == '-') sum += 1;
    }
    return char('0' + sum % 10);
}

// The built-in satellite file with every element set's epoch moved to within a day before `julianDate`
// (spread over the day in steps of 0.1 day), the other elements kept.
std::string satellitesWithEpochsNear(double julianDate) {
    std::string text = *readFile(*bundleResource("satellites", "json"));
    const std::string key = "\"line1\":\"";
    int n = 0;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t line = at + key.size();
        std::string one = text.substr(line, 69);
        one.replace(18, 14, epochField(julianDate - 0.1 * (1 + n++ % 10)));
        one[68] = checksum(one);
        text.replace(line, 69, one);
    }
    return text;
}

// `count` satellites with epochs near `julianDate` (the file repeated as often as needed).
MovingObjectList satellitesNear(double julianDate, std::size_t count) {
    const std::string data = satellitesWithEpochsNear(julianDate);
    MovingObjectList out;
    while (out.size() < count) {
        MovingObjectList all = MovingObject::loadMovingObjectsWithData(data);
        if (all.empty()) break;
        for (std::size_t i = 0; i < all.size() && out.size() < count; ++i)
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
    MovingObject::satellites() = satellitesNear(kStart, 5000);
    MovingObject::updateAllToTime(kStart); // the splines' first anchoring is not a frame's work
}

// Satellites without a position after the last update.
std::size_t failedSatellites() {
    std::size_t failed = 0;
    for (const MovingObjectPtr& satellite : MovingObject::satellites())
        failed += !Orbit::isPresent(satellite->position());
    return failed;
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
    state.counters["failed"] = double(failedSatellites());
}
BENCHMARK(BM_UpdateAllToTime);

void BM_UpdateSatellites(benchmark::State& state) {
    setUp();
    // The planets and moons stay (the satellites' parent is among them); nothing else is updated.
    const MovingObjectList saved = MovingObject::satellites();
    const MovingObjectList asteroids = MovingObject::asteroids(), comets = MovingObject::comets();
    MovingObject::asteroids().clear();
    MovingObject::comets().clear();
    MovingObject::satellites() = satellitesNear(kStart, std::size_t(state.range(0)));
    double t = kStart;
    MovingObject::updateAllToTime(t);
    std::size_t failed = failedSatellites();
    if (failed > 0) {
        state.SkipWithError((std::to_string(failed) + " satellites failed to propagate").c_str());
        MovingObject::satellites() = saved;
        MovingObject::asteroids() = asteroids;
        MovingObject::comets() = comets;
        return;
    }
    for (auto _ : state) {
        MovingObject::updateAllToTime(t);
        t += 1.0 / 86400 / 60;
    }
    failed = failedSatellites();
    state.counters["satellites"] = double(MovingObject::satellites().size());
    state.counters["failed"] = double(failed);
    state.SetLabel("one frame's update of the planets, moons and these satellites; epochs within a day");
    MovingObject::satellites() = saved;
    MovingObject::asteroids() = asteroids;
    MovingObject::comets() = comets;
}
BENCHMARK(BM_UpdateSatellites)
    ->Arg(10000)
    ->Arg(std::int64_t(SatelliteDownloader::kMaxSatellites))
    ->Unit(benchmark::kMicrosecond);

// The first frame after a new satellite list arrives: each satellite's spline is anchored (three
// propagations) before it is placed.
void BM_FirstUpdateOfNewSatellites(benchmark::State& state) {
    setUp();
    const MovingObjectList saved = MovingObject::satellites();
    const MovingObjectList asteroids = MovingObject::asteroids(), comets = MovingObject::comets();
    MovingObject::asteroids().clear();
    MovingObject::comets().clear();
    const std::string data = satellitesWithEpochsNear(kStart);
    std::size_t failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MovingObject::satellites().clear();
        MovingObjectList fresh;
        while (fresh.size() < std::size_t(state.range(0))) {
            MovingObjectList all = MovingObject::loadMovingObjectsWithData(data);
            for (std::size_t i = 0; i < all.size() && fresh.size() < std::size_t(state.range(0)); ++i)
                fresh.push_back(all[i]);
        }
        MovingObject::satellites() = std::move(fresh);
        state.ResumeTiming();
        MovingObject::updateAllToTime(kStart);
        state.PauseTiming();
        failed = failedSatellites();
        state.ResumeTiming();
    }
    state.counters["satellites"] = double(state.range(0));
    state.counters["failed"] = double(failed);
    MovingObject::satellites() = saved;
    MovingObject::asteroids() = asteroids;
    MovingObject::comets() = comets;
    MovingObject::updateAllToTime(kStart);
}
BENCHMARK(BM_FirstUpdateOfNewSatellites)
    ->Arg(std::int64_t(SatelliteDownloader::kMaxSatellites))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
