// One day's visible-pass search for one satellite (the ISS over Atlanta), with the satellite's positions
// through the spline that the object model keeps in front of every orbit, and straight from SGP4.

#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "astro/AstroObject.h"
#include "astro/Location.h"
#include "astro/OrbitDE404.h"
#include "astro/OrbitSGP4.h"
#include "astro/OrbitSpline.h"
#include "astro/Rotator.h"
#include "astro/SatellitePasses.h"

using namespace orvella;

namespace {

constexpr double kLyPerKm = 1.0570008340246156e-13;
constexpr double kLyPerAU = 1.581250740982066e-5;
constexpr double kDeg = M_PI / 180;

const char* kIss1 = "1 25544U 98067A   09119.77864163  .00009789  00000-0  76089-4 0  7650";
const char* kIss2 = "2 25544  51.6397 195.1243 0008906 304.8273 151.9344 15.72498628598335";

class Sun : public AstroObject {
public:
    Vec3d positionAtTime(double) override { return Vec3d(0, 0, 0); }
    std::optional<std::string> uniqueId() const override { return "s0"; }
    std::string description() const override { return "Sun"; }
};

class Earth : public AstroObject {
public:
    Vec3d positionAtTime(double t) override { return orbit.positionAtTime(t) * kLyPerAU; }
    std::optional<std::string> uniqueId() const override { return "p3"; }
    std::string description() const override { return "Earth"; }
    std::shared_ptr<const Rotator> rotator() const override { return rot; }
    std::optional<Mat3d> shapeMatrix() const override {
        return Mat3d::fromRows(
            {6378.137 * kLyPerKm, 0, 0, 0, 6378.137 * kLyPerKm, 0, 0, 0, 6356.752 * kLyPerKm});
    }
    OrbitDE404 orbit{OrbitDE404::kEarthIndex};
    std::shared_ptr<Rotator> rot =
        std::make_shared<RotatorDE404>(2451545.0 - 280.46061837 / 360.98564736629, 360.0 / 360.98564736629);
};

class Moon : public AstroObject {
public:
    explicit Moon(std::shared_ptr<Earth> earth) : earth(std::move(earth)) {}
    Vec3d positionAtTime(double t) override {
        return earth->positionAtTime(t) + orbit.positionAtTime(t) * kLyPerAU;
    }
    std::optional<std::string> uniqueId() const override { return "m301"; }
    std::string description() const override { return "Moon"; }
    std::shared_ptr<Earth> earth;
    OrbitDE404 orbit{OrbitDE404::kMoonIndex};
};

class Satellite : public AstroObject {
public:
    Satellite(std::shared_ptr<Earth> earth, std::shared_ptr<Orbit> orbit)
        : earth(std::move(earth)), orbit(std::move(orbit)) {}
    Vec3d positionAtTime(double t) override {
        return earth->positionAtTime(t) + orbit->positionAtTime(t) * kLyPerAU;
    }
    std::optional<std::string> uniqueId() const override { return "t25544"; }
    std::string description() const override { return "ISS"; }
    double apparentMagnitudeAtTime(const Vec3d& observer, double t) override {
        return -2 + 5 * std::log10((positionAtTime(t) - observer).length() / kLyPerKm / 1000);
    }
    std::shared_ptr<Earth> earth;
    std::shared_ptr<Orbit> orbit;
};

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
