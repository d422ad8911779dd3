// CPU time per second of the real sky view while the sky is still (only the clock moves): the widget
// then draws about once a second. Needs a display, e.g. `xvfb-run -a build/bench/app/bench_app_window`.
// The counter cpu_per_s is process CPU seconds per wall-clock second over the measured stretch.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "BenchSky.h"
#include "app/SkyView.h"
#include "foundation/ProcessTime.h"

using namespace orvella;

namespace {

void BM_StillSkyCpuPerSecond(benchmark::State& state) {
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    bench::useBuiltInResources();
    static int argc = 1;
    static char name[] = "bench_app_window";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static bool loaded = false;
    if (!loaded) bench::loadWholeSky();
    loaded = true;
    auto sky = std::make_shared<SkyViewController>(true);
    SkyViewController::setShared(sky);
    bench::showEverything(*sky);
    sky->setNowFlag(true);
    SkyView view(sky);
    view.resize(1280, 720);
    view.show();
    // Let the first frames load what they need and the view settle to its slow rate.
    QTest::qWait(3000);
    double cpu = 0, wall = 0;
    long long frames = 0;
    for (auto _ : state) {
        const double c0 = processCpuSeconds();
        const long long f0 = view.frameCount();
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(5000);
        wall += double(timer.nsecsElapsed()) / 1e9;
        cpu += processCpuSeconds() - c0;
        frames += view.frameCount() - f0;
    }
    state.counters["cpu_per_s"] = cpu / wall;
    state.counters["frames_per_s"] = double(frames) / wall;
    SkyViewController::setShared(nullptr);
}
BENCHMARK(BM_StillSkyCpuPerSecond)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
