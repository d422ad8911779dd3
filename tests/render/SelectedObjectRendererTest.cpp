#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SkyRenderSupport.h"
#include "render/MetalTextures.h"
#include "render/SelectedObjectRenderer.h"
#include "sky/CelestialObject.h"

using namespace orvella;
using namespace orvella::test;

namespace {

struct PointObject : CelestialObject {
    explicit PointObject(const Vec3d& p) : p(p) {}
    Vec3d p;
    Vec3d position() const override { return p; }
    Vec3d positionAtTime(double) const override { return p; }
    std::optional<std::string> uniqueId() const override { return std::nullopt; }
    std::string description() const override { return "point"; }
};

class SelectedObjectRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Red target, green arrow: the pixels tell which picture was drawn.
        primeTexture("target", solidTexture(255, 0, 0));
        primeTexture("arrow", solidTexture(0, 255, 0));
    }
    Camera camera = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1));
};

} // namespace

TEST(SelectedObjectRenderer, PulseRunsOnceASecond) {
    // The mark is 16, 18, 16, 14, 16 points in half-size over one second; the arrow 36, 41, 36, 31, 36.
    const double target[] = {16, 18, 16, 14, 16}, arrow[] = {36, 41, 36, 31, 36};
    for (int i = 0; i < 5; ++i) {
        double g = SelectedObjectRenderer::pulse(10.0 + i * 0.25);
        EXPECT_NEAR(2 * g + 16, target[i], 1e-9) << i;
        EXPECT_NEAR(5 * g + 36, arrow[i], 1e-9) << i;
    }
}

TEST_F(SelectedObjectRendererTest, TargetSurroundsTheProjectedObject) {
    // An object 0.2 rad left of the centre along the screen's x axis.
    PointObject object(Vec3d(1, std::tan(0.2), 0));
    const Vec2d q = camera.project(object.p);
    auto image = renderSky(camera, [&](auto& encoder) {
        SelectedObjectRenderer::draw(encoder, camera, &object, 0.25); // g = 1: half-size 18
    });
    const int x = int(q[0]), y = int(q[1]);
    EXPECT_GT(pixelAt(image, x, y, 0), 200);
    EXPECT_GT(pixelAt(image, x + 17, y, 0), 200);
    EXPECT_GT(pixelAt(image, x - 17, y - 17, 0), 200);
    EXPECT_LT(pixelAt(image, x + 20, y, 0), 10);
    EXPECT_LT(pixelAt(image, x, y + 20, 0), 10);
    EXPECT_EQ(litCount(image, 1), 0); // no arrow
    EXPECT_NEAR(litCount(image, 0), 36 * 36, 2 * 36 + 1);
}

TEST_F(SelectedObjectRendererTest, NightVisionDrawsTheMarkInRed) {
    // An object behind the camera: the green arrow. Night vision draws it in red of its brightness.
    PointObject object(Vec3d(-1, 0.1, 0));
    auto normal = renderSky(camera, [&](auto& encoder) {
        SelectedObjectRenderer::draw(encoder, camera, &object, 0.25, /*redMode=*/false);
    });
    auto red = renderSky(camera, [&](auto& encoder) {
        SelectedObjectRenderer::draw(encoder, camera, &object, 0.25, /*redMode=*/true);
    });
    const int arrow = litCount(normal, 1);
    EXPECT_GT(arrow, 100);
    EXPECT_EQ(litCount(normal, 0), 0);
    EXPECT_NEAR(litCount(red, 0), arrow, arrow / 10);
    EXPECT_EQ(litCount(red, 1, 0), 0);
    EXPECT_EQ(litCount(red, 2, 0), 0);
}

TEST_F(SelectedObjectRendererTest, ScaleFactorWorksInPoints) {
    Camera c = camera;
    c.scaleFactor = 2;
    PointObject object(Vec3d(1, 0, 0));
    auto mark = SelectedObjectRenderer::marker(c, object.p, 0);
    // Centre (32, 32) points on a 64-point screen.
    EXPECT_FALSE(mark.arrow);
    EXPECT_FLOAT_EQ(mark.corners[0][0], 16.0f);
    EXPECT_FLOAT_EQ(mark.corners[3][1], 48.0f);
}

TEST_F(SelectedObjectRendererTest, ArrowPointsToAnObjectOffTheLeftEdge) {
    // Screen x runs along right = forward x up = (0, -1, 0): +y is left. 1 rad across, so 0.6 rad is off.
    PointObject object(Vec3d(1, std::tan(0.6), 0));
    auto mark = SelectedObjectRenderer::marker(camera, object.p, 0);
    ASSERT_TRUE(mark.arrow);
    Vec2f centre = (mark.corners[0] + mark.corners[3]) * 0.5f;
    EXPECT_NEAR(centre[0], 64 - 128 / 3.0, 1e-3);
    EXPECT_NEAR(centre[1], 64, 1e-3);
    // The texture's second coordinate (A to B) runs towards the object: leftwards.
    Vec2f ab = mark.corners[1] - mark.corners[0];
    EXPECT_LT(ab[0], -50);
    EXPECT_NEAR(ab[1], 0, 1e-3);

    auto image =
        renderSky(camera, [&](auto& encoder) { SelectedObjectRenderer::draw(encoder, camera, &object, 0); });
    EXPECT_GT(pixelAt(image, int(centre[0]), 64, 1), 200);
    EXPECT_LT(pixelAt(image, 100, 64, 1), 10);
    EXPECT_EQ(litCount(image, 0), 0);
}

TEST_F(SelectedObjectRendererTest, ArrowForAnObjectToTheRightIsAxisAligned) {
    PointObject object(Vec3d(1, -std::tan(0.6), 0));
    auto mark = SelectedObjectRenderer::marker(camera, object.p, 0);
    ASSERT_TRUE(mark.arrow);
    const float h = 36 / std::sqrt(2.0f);
    const float cx = float(64 + 128 / 3.0);
    EXPECT_NEAR(mark.corners[0][0], cx - h, 1e-3); // A bottom left
    EXPECT_NEAR(mark.corners[0][1], 64 - h, 1e-3);
    EXPECT_NEAR(mark.corners[1][0], cx + h, 1e-3); // B bottom right
    EXPECT_NEAR(mark.corners[1][1], 64 - h, 1e-3);
    EXPECT_NEAR(mark.corners[2][0], cx - h, 1e-3); // C top left
    EXPECT_NEAR(mark.corners[2][1], 64 + h, 1e-3);
    EXPECT_NEAR(mark.corners[3][0], cx + h, 1e-3); // D top right
}

TEST_F(SelectedObjectRendererTest, ObjectStraightBehindStillGetsAnArrowOnTheCircle) {
    PointObject object(Vec3d(-1, 1e-9, 0));
    auto mark = SelectedObjectRenderer::marker(camera, object.p, 0);
    ASSERT_TRUE(mark.arrow);
    Vec2f centre = (mark.corners[0] + mark.corners[3]) * 0.5f;
    EXPECT_NEAR(std::hypot(centre[0] - 64, centre[1] - 64), 128 / 3.0, 1e-3);
}

TEST_F(SelectedObjectRendererTest, NoSelectionEncodesNothing) {
    int draws = -1;
    renderSky(camera, [&](auto& encoder) {
        SelectedObjectRenderer::draw(encoder, camera, nullptr, 0);
        SelectedObjectRenderer::draw(encoder, camera, nullptr);
        draws = encoder.drawCount();
    });
    EXPECT_EQ(draws, 0);
}

TEST(SelectedObjectRendererBundle, ArrowPicturePointsAlongTheSecondTextureCoordinate) {
    test::renderDevice();
    auto arrow = loadNamedTexture("arrow");
    ASSERT_TRUE(arrow);
    ASSERT_TRUE(loadNamedTexture("target"));
    const int w = arrow->width(), h = arrow->height();
    const auto bytes = arrow->getBytes();
    // Opaque texels of the texture row nearest coordinate v.
    auto widthAt = [&](double v) {
        const int row = std::min(h - 1, int(v * h));
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += bytes[(std::size_t(row) * w + x) * 4 + 3] > 128 ? 1 : 0;
        return n;
    };
    // Narrow shaft at small v, wide head base in the middle, narrowing towards the tip at large v.
    EXPECT_GT(widthAt(0.47), 2 * widthAt(0.3));
    EXPECT_GT(widthAt(0.47), 3 * widthAt(0.8));
    EXPECT_EQ(widthAt(0.95), 0);
}
