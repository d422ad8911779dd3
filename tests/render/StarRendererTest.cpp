#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "RenderSupport.h"
#include "catalog/Cursor.h"
#include "catalog/StarDatabase.h"
#include "gpu/CommandBuffer.h"
#include "gpu/RenderTarget.h"
#include "render/MetalTextures.h"
#include "render/StarRenderer.h"

using namespace orvella;

namespace {

const Vec4f kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Vec4f kOrigin(0.0f, 10.0f, 0.0f, 1.0f);

// A star renderer made while the main screen has the given scale (the scale is restored afterwards).
std::unique_ptr<StarRenderer> makeRenderer(double scale) {
    test::renderDevice();
    setMainScreenScale(scale);
    auto renderer = std::make_unique<StarRenderer>();
    setMainScreenScale(1);
    return renderer;
}

std::size_t burstCount(const StarRenderer& r) {
    std::size_t n = 0;
    for (const auto& q : r.bursts)
        n += q.size();
    return n;
}

// Looking along +y with +z up, 128 x 128 pixels at scale 1, a field of view of 1 radian.
Camera testCamera() {
    Camera camera;
    camera.screenWidth = 128;
    camera.screenHeight = 128;
    camera.fieldOfView = 1;
    camera.zNear = 1.0570008340246156e-11;
    camera.zFar = 150000;
    camera.lookAtWithUp(Vec3d(0, 1, 0), Vec3d(0, 0, 1));
    return camera;
}

gpu::Image drawStars(StarRenderer& renderer, const Camera& camera, int* draws = nullptr) {
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, int(camera.screenWidth), int(camera.screenHeight));
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    renderer.draw(*encoder, camera);
    if (draws) *draws = encoder->drawCount();
    encoder->endEncoding();
    commands->commit();
    return target.readPixels();
}

// Sum of the red channel in a square of half-size h around (x, y) given from the bottom-left.
long brightnessAround(const gpu::Image& image, double x, double y, int h) {
    long sum = 0;
    int cx = int(std::floor(x)), cy = image.height - 1 - int(std::floor(y));
    for (int j = cy - h; j <= cy + h; ++j)
        for (int i = cx - h; i <= cx + h; ++i)
            if (i >= 0 && j >= 0 && i < image.width && j < image.height) sum += image.pixel(i, j)[0];
    return sum;
}

} // namespace

TEST(StarRenderer, LightsBelowTheLimitAddNothingAndAtTheLimitAnInvisiblePoint) {
    auto r = makeRenderer(2);
    r->addStar(kOrigin, kWhite, -0.1f, 1, 0);
    r->addStar(kOrigin, kWhite, std::nanf(""), 1, 0);
    EXPECT_TRUE(r->pointVertices.empty());
    r->addStar(kOrigin, kWhite, 0, 1, 0);
    ASSERT_EQ(r->pointVertices.size(), 1u);
    EXPECT_EQ(r->pointVertices[0].color[3], 0.0f);
    EXPECT_TRUE(r->balls.empty());
}

TEST(StarRenderer, SpriteLayersFollowTheBrightnessOnAScaleTwoScreen) {
    auto r = makeRenderer(2);
    EXPECT_FLOAT_EQ(r->c15(), 0.75f);

    r->addStar(kOrigin, kWhite, 1.8f, 1, 0); // e = 0.81
    ASSERT_EQ(r->balls.size(), 1u);
    EXPECT_TRUE(r->flares.empty());
    EXPECT_NEAR(r->balls[0].color[3], (0.81f - 0.75f) / 0.75f, 1e-5);
    EXPECT_FLOAT_EQ(r->balls[0].radius, 0.81f);

    r->addStar(kOrigin, Vec4f(1.0f, 1.0f, 1.0f, 0.8f), 2.5f, 2, 0); // e = 1.5625
    ASSERT_EQ(r->flares.size(), 1u);
    EXPECT_NEAR(r->flares[0].color[3], 0.8 * 0.529 * 0.5625 / 14, 1e-6);
    EXPECT_FLOAT_EQ(r->flares[0].radius, 3 * 1.5625f * 2);
    EXPECT_EQ(burstCount(*r), 0u);

    r->addStar(kOrigin, Vec4f(0.5f, 1.0f, 1.0f, 1.0f), 8, 2, 0); // e = 16
    EXPECT_FLOAT_EQ(r->balls.back().radius, 7.5f * 2);
    EXPECT_FLOAT_EQ(r->flares.back().radius, 22.5f * 2);
    ASSERT_EQ(burstCount(*r), 2u);
    EXPECT_FLOAT_EQ(r->bursts[0][0].radius, 150.0f * 2);
    EXPECT_FLOAT_EQ(r->bursts[0][0].color[0], 0.5f / 15);
    EXPECT_FLOAT_EQ(r->bursts[0][0].color[1], 1.0f / 15);
}

TEST(StarRenderer, BurstsCrossFadeFromOneTextureToTheNextEachSecond) {
    auto r = makeRenderer(2);
    struct Case {
        double t;
        std::size_t from, to;
        float fromAlpha, toAlpha;
    };
    for (Case c : {Case{7.25, 1, 2, 0.75f, 0.25f}, Case{8.9, 2, 0, 0.1f, 0.9f}}) {
        for (auto& q : r->bursts)
            q.clear();
        r->addStar(kOrigin, kWhite, 8, 1, c.t);
        ASSERT_EQ(r->bursts[c.from].size(), 1u) << c.t;
        ASSERT_EQ(r->bursts[c.to].size(), 1u) << c.t;
        EXPECT_NEAR(r->bursts[c.from][0].color[3], c.fromAlpha, 1e-6) << c.t;
        EXPECT_NEAR(r->bursts[c.to][0].color[3], c.toAlpha, 1e-6) << c.t;
    }
}

TEST(StarRenderer, StarsAppearAtTheirProjectionsBrighterWithMoreMagnitudes) {
    auto r = makeRenderer(1);
    Camera camera = testCamera();
    const Vec3d faint(-2, 10, 1.5), bright(2.5, 10, -2);
    r->addStar(Vec4f(float(faint[0]), float(faint[1]), float(faint[2]), 1.0f), kWhite, 2.5f, 1);
    r->addStar(Vec4f(float(bright[0]), float(bright[1]), float(bright[2]), 1.0f), kWhite, 5, 1);
    int draws = 0;
    gpu::Image image = drawStars(*r, camera, &draws);
    EXPECT_EQ(draws, 3); // points, balls, flares

    Vec2d pf = camera.project(faint), pb = camera.project(bright);
    ASSERT_LT(pf[0], 64);
    ASSERT_GT(pb[0], 64);
    long f = brightnessAround(image, pf[0], pf[1], 2), b = brightnessAround(image, pb[0], pb[1], 2);
    EXPECT_GT(f, 200);
    EXPECT_GT(b, f);
    // The bright star's sprite is wider: light 4 pixels out from its centre, none around the faint one.
    EXPECT_GT(image.pixel(int(pb[0]) + 4, 127 - int(pb[1]))[0],
              image.pixel(int(pf[0]) + 4, 127 - int(pf[1]))[0]);
    // Darkness away from both.
    EXPECT_EQ(brightnessAround(image, 64, 110, 3), 0);
    EXPECT_EQ(brightnessAround(image, 64, 20, 3), 0);
}

TEST(StarRenderer, AStarBehindTheCameraIsNotDrawn) {
    auto r = makeRenderer(1);
    r->addStar(Vec4f(0.0f, -10.0f, 0.0f, 1.0f), kWhite, 5, 1);
    gpu::Image image = drawStars(*r, testCamera());
    EXPECT_EQ(brightnessAround(image, 64, 64, 63), 0);
}

TEST(StarRenderer, DrawingEmptiesTheQueuesAndTheNextDrawDrawsNothing) {
    auto r = makeRenderer(1);
    r->addStar(kOrigin, kWhite, 9, 1, 0.5);
    int draws = 0;
    drawStars(*r, testCamera(), &draws);
    EXPECT_EQ(draws, 5); // points, balls, flares and two burst textures
    EXPECT_TRUE(r->pointVertices.empty());
    EXPECT_TRUE(r->balls.empty());
    EXPECT_TRUE(r->flares.empty());
    EXPECT_EQ(r->bursts.size(), 3u);
    EXPECT_EQ(burstCount(*r), 0u);
    gpu::Image image = drawStars(*r, testCamera(), &draws);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(brightnessAround(image, 64, 64, 10), 0);
}

TEST(StarRenderer, RedModeRebuildsEveryPipelineAndDrawsRedOnly) {
    auto r = makeRenderer(1);
    auto points = r->pointsPipelineState, balls = r->ballsPipelineState, flares = r->flaresPipelineState;
    r->redModeFlag = true;
    r->makePipelines();
    EXPECT_NE(r->pointsPipelineState, points);
    EXPECT_NE(r->ballsPipelineState, balls);
    EXPECT_NE(r->flaresPipelineState, flares);
    r->addStar(kOrigin, kWhite, 5, 1);
    gpu::Image image = drawStars(*r, testCamera());
    const auto* centre = image.pixel(64, 64);
    EXPECT_GT(int(centre[0]), 100);
    EXPECT_EQ(int(centre[1]), 0);
    EXPECT_EQ(int(centre[2]), 0);
}

namespace {
std::shared_ptr<StarRecord> namedStar(StarDatabase& db, const std::string& word) {
    auto c = db.db()->execute("select object_id from search_index where word like ?", {word + "%"});
    auto row = c->next();
    return row ? db.star(*row->int64AtColumn(0)) : nullptr;
}
} // namespace

// The renderer's camera drives the catalogue's octree walk; the stars it hands over, queued with their
// magnitudes above the limit, light up at their projections, the brighter star more.
TEST(StarRenderer, CatalogueStarsFromTheOctreeWalkShineWhereTheCameraProjectsThem) {
    loadStars();
    auto db = starDatabase();
    ASSERT_TRUE(db);
    auto betelgeuse = namedStar(*db, "betelgeuse"), bellatrix = namedStar(*db, "bellatrix");
    ASSERT_TRUE(betelgeuse && bellatrix);

    Camera camera = testCamera();
    camera.screenWidth = camera.screenHeight = 256;
    camera.fieldOfView = 0.5;
    camera.lookAtWithUp(betelgeuse->position, Vec3d(0, 0, 1));
    const OctreeCamera& octreeCamera = camera;
    EXPECT_EQ(octreeCamera.eye(), camera.position);

    const double limit = 3;
    auto r = makeRenderer(1);
    std::map<std::int64_t, float> values;
    db->visitVisibleObjects(octreeCamera, limit, false, [&](const ObjectPtr& o) {
        if (o->index == 0) return; // the Sun, at the eye
        EXPECT_TRUE(camera.isVisible(o->position)) << o->index;
        Vec3d d = o->position - camera.position;
        float v = float(2.5 * std::log10(o->luminosityAt1LightYear / d.dot(d)) + limit);
        values[o->index] = v;
        r->addStar(Vec4f(float(d[0]), float(d[1]), float(d[2]), 1.0f), kWhite, v, 1);
    });
    unloadStars();
    ASSERT_TRUE(values.count(betelgeuse->index) && values.count(bellatrix->index));
    // Published V magnitudes: Betelgeuse about 0.45 (variable), Bellatrix 1.64.
    EXPECT_NEAR(limit - values[betelgeuse->index], 0.45, 0.15);
    EXPECT_NEAR(limit - values[bellatrix->index], 1.64, 0.1);

    gpu::Image image = drawStars(*r, camera);
    Vec2d pb = camera.project(betelgeuse->position), pl = camera.project(bellatrix->position);
    EXPECT_NEAR(pb[0], 128, 1e-6);
    EXPECT_NEAR(pb[1], 128, 1e-6);
    long b = brightnessAround(image, pb[0], pb[1], 3), l = brightnessAround(image, pl[0], pl[1], 3);
    EXPECT_GT(l, 100); // a faint point only: 1.36 magnitudes above the limit
    EXPECT_GT(b, l);
}
