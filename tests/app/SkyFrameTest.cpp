// A whole frame of the sky view through the headless GL context: the controller's own camera at a fixed
// place and time, the real star catalogue, plain stand-ins for the Milky Way and the ground.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "AppTestSupport.h"
#include "GuiApplication.h"
#include "TestSupport.h"
#include "catalog/Cursor.h"
#include "catalog/StarDatabase.h"
#include "gpu/HeadlessContext.h"
#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "render/RenderContext.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

std::shared_ptr<gpu::Texture> solidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto texture = metalDevice().makeTexture(
        gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, 8, 8, false));
    std::vector<std::uint8_t> bytes(8 * 8 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = r;
        bytes[i + 1] = g;
        bytes[i + 2] = b;
        bytes[i + 3] = 255;
    }
    texture->replaceRegion(0, 0, 8, 8, 0, 0, bytes.data());
    return texture;
}

// A ground for the sky box: six 8 x 8 faces side by side (+X, -X, +Y, -Y, +Z, -Z of the horizon frame,
// whose +Z is the zenith); green and opaque below the horizon, clear above it.
std::shared_ptr<gpu::Texture> groundTexture() {
    constexpr int n = 8;
    auto texture = metalDevice().makeTexture(
        gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, 6 * n, n, false));
    std::vector<std::uint8_t> bytes(std::size_t(6 * n * n) * 4, 0);
    for (int row = 0; row < n; ++row)
        for (int x = 0; x < 6 * n; ++x) {
            const int face = x / n;
            const bool below = face == 5 || (face < 4 && row < n / 2);
            if (!below) continue;
            std::uint8_t* p = bytes.data() + (std::size_t(row) * 6 * n + std::size_t(x)) * 4;
            p[1] = 110;
            p[3] = 255;
        }
    texture->replaceRegion(0, 0, 6 * n, n, 0, 0, bytes.data());
    return texture;
}

StarPtr namedStar(const std::string& word) {
    auto c =
        starDatabase()->db()->execute("select object_id from search_index where word like ?", {word + "%"});
    auto row = c->next();
    return row ? Star::getObject(*row->int64AtColumn(0)) : nullptr;
}

// The brightest grey level (the smallest of the three channels) within h pixels of (x, y) counted from
// the bottom-left.
int whiteAround(const gpu::Image& image, double x, double y, int h) {
    int best = 0;
    const int cx = int(std::floor(x)), cy = image.height - 1 - int(std::floor(y));
    for (int j = cy - h; j <= cy + h; ++j)
        for (int i = cx - h; i <= cx + h; ++i)
            if (i >= 0 && j >= 0 && i < image.width && j < image.height) {
                const std::uint8_t* p = image.pixel(i, j);
                best = std::max(best, int(std::min({p[0], p[1], p[2]})));
            }
    return best;
}

} // namespace

TEST(SkyFrame, OrionsBeltAtItsProjectedPixelsOverTheMilkyWayAndTheGround) {
    TempHome home;
    gpu::HeadlessContext::shared();
    setCurrentColorPixelFormat(gpu::PixelFormat::rgba8Unorm);
    ensureGuiApplication();
    // A dark blue sky background and a green ground, in place of the bundle's pictures while the test
    // runs (the cache loads those again when asked).
    struct StandInTextures {
        StandInTextures() {
            textureCache().removeObjectForKey("milkyWay");
            textureCache().removeObjectForKey("horizon");
            textureCache().objectForKey("milkyWay", [] { return solidTexture(0, 0, 90); });
            textureCache().objectForKey("horizon", [] { return groundTexture(); });
        }
        ~StandInTextures() {
            textureCache().removeObjectForKey("milkyWay");
            textureCache().removeObjectForKey("horizon");
        }
    } standIns;

    ControllerFixture f;
    OffscreenView view;
    view.boundsSize = Vec2d(320, 240);
    f.sky->metalView = &view;
    Star::loadStars();
    ASSERT_TRUE(starDatabase());
    const std::vector<StarPtr> belt = {namedStar("alnitak"), namedStar("alnilam"), namedStar("mintaka")};
    for (const auto& s : belt)
        ASSERT_TRUE(s);

    // On the equator at longitude 0 on the turning Earth, the moment in January 2024 when Alnilam
    // stands 35 degrees up.
    MovingObject::loadPlanets();
    const auto location = Location::current();
    location->parent = MovingObject::homePlanet();
    double t = 2460320.5, bestT = t, bestError = 1e9;
    for (; t < 2460321.5; t += 1.0 / 1440) {
        const double alt = location->horizontalCoordinates(belt[1]->position(), t)[1];
        if (std::abs(alt - 35 * kDeg) < bestError) bestError = std::abs(alt - 35 * kDeg), bestT = t;
    }
    const Vec2d alnilam = location->horizontalCoordinates(belt[1]->position(), bestT);

    f.sky->loadSettings();
    f.sky->setNowFlag(false);
    f.sky->setJulianDate(bestT);
    f.sky->trackingFlag = false;
    f.sky->starLabelsFlag = f.sky->constellationLabelsFlag = false;
    // Looking 15 degrees up towards Orion: the belt 20 degrees above the centre, the ground in the lower
    // part of the 90-degree view.
    f.sky->azimuth = alnilam[0];
    f.sky->altitude = 15 * kDeg;
    f.sky->setupMetal();
    f.sky->startAnimation();
    f.sky->drawInMTKView(view);
    ASSERT_EQ(view.image.width, 320);
    ASSERT_EQ(view.image.height, 240);
    EXPECT_EQ(f.sky->renderer->options.t, bestT);
    EXPECT_TRUE(f.sky->renderer->options.horizon);

    const Camera camera = f.sky->drawingCamera();
    for (const auto& star : belt) {
        const Vec2d p = camera.project(star->position());
        ASSERT_TRUE(p[0] > 5 && p[0] < 315 && p[1] > 120 && p[1] < 235)
            << star->name() << " at " << p[0] << ", " << p[1] << "; alt " << alnilam[1] / kDeg << " az "
            << alnilam[0] / kDeg << " view az " << f.sky->azimuth / kDeg << " alt " << f.sky->altitude / kDeg;
        EXPECT_GT(whiteAround(view.image, p[0], p[1], 1), 120) << star->name();
        // Nothing as bright a little way off: the light sits where the camera projects the star.
        EXPECT_LT(whiteAround(view.image, p[0] + 12, p[1] + 9, 1), 60) << star->name();
    }
    // The sky background is the Milky Way's stand-in, the lower part the ground's.
    int sky = 0, ground = 0;
    for (int x = 0; x < 320; x += 4) {
        const std::uint8_t* top = view.image.pixel(x, 20);
        const std::uint8_t* bottom = view.image.pixel(x, 230);
        sky += top[2] > 60 && top[1] < 60 ? 1 : 0;
        ground += bottom[1] > 60 && bottom[2] < 60 ? 1 : 0;
    }
    EXPECT_GT(sky, 60);
    EXPECT_GT(ground, 60);

    Star::unloadStars();
    MovingObject::resetAll();
}
