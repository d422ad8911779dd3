#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "SkyRenderSupport.h"
#include "TestSupport.h"
#include "foundation/Bundle.h"
#include "render/ConstellationBoundariesRenderer.h"
#include "render/ConstellationLinesRenderer.h"
#include "sky/Constellation.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// A figure vertex file of the given points.
std::filesystem::path writeVertexFile(const TempDir& dir, const std::string& name,
                                      const std::vector<Vec3f>& points) {
    auto path = dir.path() / name;
    std::ofstream out(path, std::ios::binary);
    std::int32_t count = std::int32_t(points.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& p : points)
        for (int i = 0; i < 3; ++i) {
            float f = p[i];
            out.write(reinterpret_cast<const char*>(&f), 4);
        }
    return path;
}

// Blue of the line colour (0x7f) at the pixel, or near it.
int lineBlueAround(const gpu::Image& image, const Vec2d& q) {
    int m = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            m = std::max(m, pixelAt(image, int(q[0]) + dx, int(q[1]) + dy, 2));
    return m;
}

Vec2d lerp(const Vec2d& a, const Vec2d& b, double t) {
    return a + (b - a) * t;
}

class ConstellationLinesTest : public ::testing::Test {
protected:
    void SetUp() override { renderDevice(); }
    void TearDown() override { Constellation::reset(); }
    TempDir dir;
    Camera camera = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1));
    // Two "stars" on the sky sphere and a third far from their segment.
    Vec3f a{0.97f, 0.2f, 0.1f}, b{0.97f, -0.2f, -0.15f}, c{0.97f, -0.2f, 0.25f};
};

Vec2d projected(const Camera& camera, const Vec3f& p) {
    return camera.project(Vec3d(p[0], p[1], p[2]));
}

} // namespace

TEST_F(ConstellationLinesTest, SegmentJoinsTheProjectedStars) {
    Constellation::loadLineVerticesFromPath(writeVertexFile(dir, "v.bin", {a, b}));
    auto linesPipeline = makeLinesPipelineState(false);
    auto image = renderSky(
        camera, [&](auto& encoder) { ConstellationLinesRenderer::draw(linesPipeline, encoder, camera); });
    const Vec2d pa = projected(camera, a), pb = projected(camera, b);
    for (double t : {0.3, 0.5, 0.7})
        EXPECT_GT(lineBlueAround(image, lerp(pa, pb, t)), 100) << t;
    // The line stops short of both stars, leaving them clear.
    for (double t : {0.0, 1.0})
        EXPECT_LT(lineBlueAround(image, lerp(pa, pb, t)), 5) << t;
    // The colour is the constellation line colour 33507f.
    const Vec2d mid = lerp(pa, pb, 0.5);
    EXPECT_NEAR(pixelAt(image, int(mid[0]), int(mid[1]), 0) * 127.0 / lineBlueAround(image, mid), 0x33, 12);
    EXPECT_LT(lineBlueAround(image, projected(camera, c)), 5);
    // The vertices moved into the buffer.
    EXPECT_TRUE(Constellation::lineVertices().empty());
    EXPECT_TRUE(ConstellationLinesRenderer::lineVertexBuffer());
}

TEST_F(ConstellationLinesTest, OddVertexCountLeavesTheLastVertexOut) {
    // a-b is one segment; b-c would be the next, but c is alone.
    Constellation::loadLineVerticesFromPath(writeVertexFile(dir, "v.bin", {a, b, c}));
    auto linesPipeline = makeLinesPipelineState(false);
    auto image = renderSky(
        camera, [&](auto& encoder) { ConstellationLinesRenderer::draw(linesPipeline, encoder, camera); });
    const Vec2d pa = projected(camera, a), pb = projected(camera, b), pc = projected(camera, c);
    EXPECT_GT(lineBlueAround(image, lerp(pa, pb, 0.5)), 100);
    EXPECT_LT(lineBlueAround(image, lerp(pb, pc, 0.5)), 5);
}

TEST_F(ConstellationLinesTest, AnotherStyleRebuildsTheBuffer) {
    auto linesPipeline = makeLinesPipelineState(false);
    Constellation::loadLineVerticesFromPath(writeVertexFile(dir, "one.bin", {a, b}));
    renderSky(camera,
              [&](auto& encoder) { ConstellationLinesRenderer::draw(linesPipeline, encoder, camera); });
    Constellation::loadLineVerticesFromPath(writeVertexFile(dir, "two.bin", {b, c}));
    auto image = renderSky(
        camera, [&](auto& encoder) { ConstellationLinesRenderer::draw(linesPipeline, encoder, camera); });
    const Vec2d pa = projected(camera, a), pb = projected(camera, b), pc = projected(camera, c);
    EXPECT_GT(lineBlueAround(image, lerp(pb, pc, 0.5)), 100);
    EXPECT_LT(lineBlueAround(image, lerp(pa, pb, 0.5)), 5);
}

TEST_F(ConstellationLinesTest, NoVerticesDrawNothing) {
    auto linesPipeline = makeLinesPipelineState(false);
    int draws = -1;
    renderSky(camera, [&](auto& encoder) {
        ConstellationLinesRenderer::draw(linesPipeline, encoder, camera);
        draws = encoder.drawCount();
    });
    EXPECT_EQ(draws, 0);
}

TEST_F(ConstellationLinesTest, BoundarySegmentIsDrawnAndAnUnpairedPointIsLeftOut) {
    ConstellationBoundaries boundaries;
    boundaries.vertices = {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
    boundaries.nVertices = 3;
    auto segments = ConstellationBoundariesRenderer::makeSegmentBuffer(boundaries);
    EXPECT_EQ(segments.count, 1u);
    auto linesPipeline = makeLinesPipelineState(false);
    auto image = renderSky(camera, [&](auto& encoder) {
        ConstellationBoundariesRenderer::draw(linesPipeline, encoder, camera, segments);
    });
    const Vec2d pa = projected(camera, a), pb = projected(camera, b);
    EXPECT_GT(lineBlueAround(image, lerp(pa, pb, 0.3)), 100);
    EXPECT_EQ(ConstellationBoundariesRenderer::makeSegmentBuffer(ConstellationBoundaries()).count, 0u);
}

TEST_F(ConstellationLinesTest, SharedBoundariesComeFromTheBundle) {
    // The bundle's boundary file: every point on the unit sphere, paired into segments.
    const auto& shared = ConstellationBoundaries::shared();
    ASSERT_GT(shared.nVertices, 0);
    EXPECT_EQ(ConstellationBoundariesRenderer::segmentBuffer().count, std::size_t(shared.nVertices / 2));
    auto linesPipeline = makeLinesPipelineState(false);
    auto image = renderSky(camera, [&](auto& encoder) {
        ConstellationBoundariesRenderer::draw(linesPipeline, encoder, camera);
    });
    EXPECT_GT(litCount(image, 2), 0);
}

TEST_F(ConstellationLinesTest, BundleFiguresAreDrawn) {
    Constellation::loadLineVerticesFromPath(resourcesDirectory() / "vertices_classic.bin");
    ASSERT_GT(Constellation::lineVertexCount(), 100);
    auto linesPipeline = makeLinesPipelineState(false);
    // Wide views in four directions: figures show in most of them.
    int lit = 0;
    for (const Vec3d& d : {Vec3d(1, 0, 0), Vec3d(-1, 0, 0), Vec3d(0, 1, 0), Vec3d(0, -1, 0)}) {
        Camera view = skyCamera(d, Vec3d(0, 0, 1), 128, 1.5);
        lit += litCount(
            renderSky(view,
                      [&](auto& encoder) { ConstellationLinesRenderer::draw(linesPipeline, encoder, view); }),
            2);
    }
    EXPECT_GT(lit, 500);
}
