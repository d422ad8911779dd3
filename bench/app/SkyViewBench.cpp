// Frame time of the full sky at 1920 x 1080 through the headless context (Mesa's software driver where
// there is no GPU): every catalogue, all display switches, the Milky Way and the ground. Each iteration
// is one whole frame as the sky view shows it on a software driver: update, encoding, drawing, the
// frame read back into a picture and that picture painted into a window-sized picture (the window's
// backing store; handing it to the X server is not included). The time is wall time; the CPU time is
// the process's over all threads (the software rasteriser's own threads do most of the drawing).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <vector>

#include "BenchSky.h"
#include "gpu/Device.h"
#include "gpu/HeadlessContext.h"
#include "gpu/RenderTarget.h"
#include "platform/Styles.h"
#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "render/RenderContext.h"
#include "render/Renderer.h"
#include "sky/Constellation.h"

using namespace orvella;

namespace {

class OffscreenView : public MetalView {
public:
    std::unique_ptr<gpu::RenderTarget> target;
    std::optional<gpu::RenderPassDescriptor> currentRenderPassDescriptor() override {
        if (!target) target = std::make_unique<gpu::RenderTarget>(metalDevice(), 1920, 1080);
        return target->passDescriptor(clearColor);
    }
    // The sky view's picture presentation: the frame read back (which waits for the GL to draw it) and
    // painted into the window's picture.
    void presentDrawable() override {
        if (picture.size() != QSize(target->width(), target->height()))
            picture = QImage(target->width(), target->height(), QImage::Format_RGB32);
        target->readBGRA(picture.bits(), std::size_t(picture.bytesPerLine()));
        if (window.size() != picture.size()) window = QImage(picture.size(), QImage::Format_RGB32);
        QPainter painter(&window);
        painter.drawImage(QPointF(0, 0), picture);
    }
    QImage picture, window;
};

// A stand-in of the bundle picture's size class: six 1024-pixel faces side by side.
std::shared_ptr<gpu::Texture> standIn(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    constexpr int n = 1024;
    auto texture = metalDevice().makeTexture(
        gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, 6 * n, n, false));
    std::vector<std::uint8_t> bytes(std::size_t(6 * n) * n * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = r;
        bytes[i + 1] = g;
        bytes[i + 2] = b;
        bytes[i + 3] = a;
    }
    texture->replaceRegion(0, 0, 6 * n, n, 0, 0, bytes.data());
    return texture;
}

struct Setup {
    OffscreenView view;
    std::shared_ptr<SkyViewController> sky;
    Setup() {
        bench::useBuiltInResources();
        gpu::HeadlessContext::shared();
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_app";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        setCurrentColorPixelFormat(gpu::PixelFormat::rgba8Unorm);
        if (!bench::bundleHasPicture("milkyWay"))
            textureCache().objectForKey("milkyWay", [] { return standIn(20, 20, 40, 255); });
        if (!bench::bundleHasPicture("horizon"))
            textureCache().objectForKey("horizon", [] { return standIn(10, 30, 10, 200); });
        bench::loadWholeSky();
        // The label styles and the constellation art, as start-up sets them up.
        Styles::setup();
        Constellation::initTextures();
        sky = std::make_shared<SkyViewController>(true);
        SkyViewController::setShared(sky);
        view.boundsSize = Vec2d(1920, 1080);
        sky->metalView = &view;
        bench::showEverything(*sky);
        sky->setupMetal();
        sky->startAnimation();
        // Warm up: the octree's nodes, the labels' textures and the pipelines.
        for (int i = 0; i < 30; ++i)
            sky->drawInMTKView(view);
    }
};

void BM_FullSkyFrame1920x1080(benchmark::State& state) {
    static Setup s;
    for (auto _ : state)
        s.sky->drawInMTKView(s.view);
    state.counters["stars_limit"] = s.sky->starLimitingMagnitude;
    const Renderer::FrameReport& drawn = s.sky->renderer->lastFrame();
    state.counters["stars"] = drawn.stars;
    state.counters["labels"] = drawn.labels;
    // The application's frame names what it shows: a frame without labels is not the one to time.
    if (drawn.labels == 0) state.SkipWithError("the frame drew no labels");
    state.counters["art"] = drawn.art;
    state.SetLabel("wall time and process CPU (all threads) per frame drawn, read back and painted; " +
                   gpu::Device::systemDefault()->name());
}
BENCHMARK(BM_FullSkyFrame1920x1080)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace
