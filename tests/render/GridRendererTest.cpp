#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "RenderSupport.h"
#include "gpu/CommandBuffer.h"
#include "gpu/RenderTarget.h"
#include "render/GridRenderer.h"

using namespace orvella;

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Looking along +x (the vernal equinox) with +z up, 128 x 128 pixels at scale 1.
Camera equinoxCamera(double size = 128, double fieldOfView = 1) {
    Camera camera;
    camera.screenWidth = size;
    camera.screenHeight = size;
    camera.fieldOfView = fieldOfView;
    camera.lookAtWithUp(Vec3d(1, 0, 0), Vec3d(0, 0, 1));
    return camera;
}

template <typename Draw> gpu::Image render(const Camera& camera, Draw draw) {
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, int(camera.screenWidth), int(camera.screenHeight));
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    draw(*encoder);
    encoder->endEncoding();
    commands->commit();
    return target.readPixels();
}

// Channel c at (x, y) counted from the bottom-left.
int at(const gpu::Image& image, int x, int y, int c) {
    return image.pixel(x, image.height - 1 - y)[c];
}

// The largest value of channel c in the 3 x 3 pixels around (x, y).
int brightestAround(const gpu::Image& image, int x, int y, int c) {
    int m = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            m = std::max(m, at(image, x + dx, y + dy, c));
    return m;
}

Float4x4 widened(const Mat3d& m) {
    Float4x4 f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            f.setElement(r, c, float(m(r, c)));
    return f;
}

} // namespace

TEST(GridRenderer, GeometryHasTheMeridiansAndParallelsOfTheGrid) {
    auto grid = GridRenderer::makeGridSegments();
    ASSERT_EQ(grid.size(), 3348u);
    EXPECT_EQ(grid[0].start, Vec4f(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_NEAR(grid[0].end[0], std::sin(15 * kDegree), 1e-7);
    EXPECT_NEAR(grid[0].end[1], 0, 1e-7);
    EXPECT_NEAR(grid[0].end[2], std::cos(15 * kDegree), 1e-7);
    // Parallels: 17 circles of 180 segments from polar angle 10 to 170 degrees; the equator is one.
    std::vector<float> heights;
    for (std::size_t i = 288; i < grid.size(); i += 180)
        heights.push_back(grid[i].start[2]);
    ASSERT_EQ(heights.size(), 17u);
    EXPECT_NEAR(heights.front(), std::cos(10 * kDegree), 1e-7);
    EXPECT_NEAR(heights.back(), std::cos(170 * kDegree), 1e-7);
    EXPECT_NEAR(heights[8], 0, 1e-7);
    // Each parallel closes on itself.
    EXPECT_NEAR(grid[288 + 179].end[0], grid[288].start[0], 1e-6);
    EXPECT_NEAR(grid[288 + 179].end[1], grid[288].start[1], 1e-6);

    auto circle = GridRenderer::makeCircleSegments();
    ASSERT_EQ(circle.size(), 180u);
    EXPECT_EQ(circle[0].start, Vec4f(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(circle[179].end[0], 1, 1e-6);
    EXPECT_NEAR(circle[179].end[1], 0, 1e-6);
    test::renderDevice();
    EXPECT_EQ(GridRenderer::gridSegments().count, 3348u);
    EXPECT_EQ(GridRenderer::gridSegments().buffer->length(), 3348u * 32);
}

TEST(GridRenderer, TheEquatorAndTheFirstMeridianCrossAtTheCentreOfTheView) {
    test::renderDevice();
    Camera camera = equinoxCamera();
    gpu::Image image = render(camera, [&](gpu::RenderCommandEncoder& e) {
        GridRenderer::draw(makeLinesPipelineState(false), e, camera, false, Float4x4());
    });
    // The grid colour at alpha 0.45 over black: (22, 21, 37).
    for (int x : {10, 40, 90, 120}) {
        EXPECT_NEAR(at(image, x, 64, 2), 37, 3) << x; // the equator along the middle row
        EXPECT_NEAR(at(image, x, 64, 0), 22, 3) << x;
    }
    for (int y : {10, 40, 90, 120})
        EXPECT_NEAR(at(image, 64, y, 2), 37, 3) << y; // the meridian at 0 h down the middle column
    // Between the meridians at 0 and 15 degrees and the parallels at 0 and 10 degrees: dark.
    EXPECT_EQ(at(image, 52, 54, 2), 0);
    EXPECT_EQ(at(image, 76, 74, 2), 0);
}

TEST(GridRenderer, TheEclipticLineRisesFromTheEquinoxTowardTheEast) {
    test::renderDevice();
    Camera camera = equinoxCamera();
    gpu::Image image = render(camera, [&](gpu::RenderCommandEncoder& e) {
        GridRenderer::draw(makeLinesPipelineState(false), e, camera, true, widened(eclipticToEquatorial()));
    });
    // East (+y) is to the left when facing the equinox with north up; the ecliptic climbs there at
    // the obliquity, 23.44 degrees.
    Vec2d east = camera.project(Vec3d(1, std::tan(10 * kDegree) * std::cos(23.44 * kDegree),
                                      std::tan(10 * kDegree) * std::sin(23.44 * kDegree)));
    ASSERT_LT(east[0], 64);
    ASSERT_GT(east[1], 64);
    const int x = int(east[0]), y = int(east[1]);
    EXPECT_NEAR(brightestAround(image, x, y, 0), 96, 6); // 0.75 x 0.5 x 255
    EXPECT_NEAR(brightestAround(image, x, y, 2), 28, 4);
    // The line runs on through the centre to the lower right; the mirror images are dark.
    EXPECT_NEAR(brightestAround(image, 127 - x, 127 - y, 0), 96, 6);
    EXPECT_EQ(brightestAround(image, 127 - x, y, 0), 0);
    EXPECT_EQ(brightestAround(image, x, 127 - y, 0), 0);
}

TEST(Telrad, AnglePerPointKeepsTheRingsAtTheirAngularSize) {
    Camera camera;
    camera.fieldOfView = 1;
    camera.screenWidth = 2048;
    camera.screenHeight = 1536;
    camera.scaleFactor = 2;
    double g = telradAnglePerPoint(camera);
    EXPECT_DOUBLE_EQ(g, 2.0 / 2048);
    EXPECT_NEAR(0.004363323129985824 / g, 4.468, 1e-3);
}

TEST(Telrad, ArcSegmentsRunFromStartToEnd) {
    auto arc = arcSegments(4, Vec2f(10.0f, 20.0f), Vec2f(5.0f, 0.0f), Vec2f(0.0f, 5.0f), 0.0f,
                           float(std::numbers::pi));
    ASSERT_EQ(arc.size(), 4u);
    EXPECT_EQ(arc[0].start, Vec4f(15.0f, 20.0f, 0.0f, 1.0f));
    EXPECT_NEAR(arc[1].end[0], 10, 1e-5); // the top of the half circle after two of four pieces
    EXPECT_NEAR(arc[1].end[1], 25, 1e-5);
    EXPECT_NEAR(arc[3].end[0], 5, 1e-5);
    EXPECT_EQ(arc[2].start, arc[1].end);
}

TEST(Telrad, ThreeRedRingsBrokenAtTheQuarterPoints) {
    test::renderDevice();
    // 0.2 rad across 256 points: 2 degrees is 44.68 points.
    Camera camera = equinoxCamera(256, 0.2);
    const double g = telradAnglePerPoint(camera);
    gpu::Image image = render(camera, [&](gpu::RenderCommandEncoder& e) { renderTelrad(e, camera); });
    for (double degrees : {1.0, 2.0}) {
        double r = degrees * kDegree / g;
        int x = int(std::lround(128 + r * std::cos(45 * kDegree))),
            y = int(std::lround(128 + r * std::sin(45 * kDegree)));
        int lit = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                lit = std::max(lit, at(image, x + dx, y + dy, 0));
        EXPECT_NEAR(lit, 77, 3) << degrees; // pure red through the red-mode filter: 0.3 x 255
        EXPECT_EQ(at(image, x, y, 1), 0) << degrees;
        // The gap at 0 degrees.
        EXPECT_EQ(at(image, int(128 + r), 128, 0), 0) << degrees;
        EXPECT_EQ(at(image, 128, int(128 + r), 0), 0) << degrees;
    }
    // The inner ring is whole, 5.6 points out.
    int inner = 0;
    for (int dx = 4; dx <= 7; ++dx)
        inner = std::max(inner, at(image, 128 + dx, 128, 0));
    EXPECT_NEAR(inner, 77, 3);
    EXPECT_EQ(at(image, 128, 128, 0), 0);
}
