#include <benchmark/benchmark.h>

#include "astro/Location.h"
#include "astro/MagneticDeclination.h"
#include "astro/Rotator.h"

using namespace orvella;

namespace {
class BenchEarth : public AstroObject {
public:
    Vec3d positionAtTime(double) override { return Vec3d(); }
    std::optional<std::string> uniqueId() const override { return "p3"; }
    std::string description() const override { return "Earth"; }
    std::shared_ptr<const Rotator> rotator() const override { return rot; }
    std::optional<Mat3d> shapeMatrix() const override {
        return Mat3d::fromRows({6.74e-10, 0, 0, 0, 6.74e-10, 0, 0, 0, 6.72e-10});
    }
    std::shared_ptr<Rotator> rot = std::make_shared<RotatorDE404>(2451544.223, 0.99726956633);
};
} // namespace

static void BM_HorizontalCoordinates10000(benchmark::State& state) {
    auto earth = std::make_shared<BenchEarth>();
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
