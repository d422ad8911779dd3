#include <gtest/gtest.h>

#include <cmath>

#include "SkyRenderSupport.h"
#include "platform/Styles.h"
#include "render/MeteorShowerRenderer.h"
#include "sky/MeteorShower.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kYear = 365.256363004;
// The Julian date of activity day number d in the year from 1 January 2011.
double dateOfDay(double d) {
    return 2455197.5 + kYear + d;
}

MeteorShowerPtr shower(const Vec3d& radiant, double start, double end, double frequency) {
    auto s = std::make_shared<MeteorShower>();
    s->_position = radiant.normalized();
    s->startDay = start;
    s->endDay = end;
    s->frequency = frequency;
    return s;
}

class MeteorShowerRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderDevice();
        Styles::setup(); // installs the meteor-shower colour
        // Red strong sprite, green weak sprite.
        primeTexture("meteorShowerStrong", solidTexture(255, 0, 0));
        primeTexture("meteorShowerWeak", solidTexture(0, 255, 0));
    }
    void TearDown() override { MeteorShower::meteorShowers().clear(); }

    gpu::Image render(double julianDate) {
        auto pipeline = makeTexturedPipelineState(false);
        return renderSky(camera, [&](auto& encoder) {
            MeteorShowerRenderer::draw(pipeline, encoder, camera, julianDate);
        });
    }

    Camera camera = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1), 256);
};

} // namespace

TEST_F(MeteorShowerRendererTest, ActiveRadiantGetsA48PointSpriteAtItsPixel) {
    // Across the turn of the year: active on day 5; above 30 per hour, the strong sprite.
    const Vec3d radiant(1, 0.1, 0.05);
    MeteorShower::meteorShowers() = {shower(radiant, 350, 10, 120)};
    auto image = render(dateOfDay(5));
    const Vec2d q = camera.project(radiant);
    const int x = int(q[0]), y = int(q[1]);
    EXPECT_NEAR(pixelAt(image, x, y, 0), 153, 2); // 0.6 of the meteor-shower colour
    EXPECT_GT(pixelAt(image, x + 22, y - 22, 0), 140);
    EXPECT_LT(pixelAt(image, x + 26, y, 0), 5);
    EXPECT_NEAR(litCount(image, 0), 48 * 48, 2 * 48 + 1);
    EXPECT_EQ(litCount(image, 1, 200), 0);
}

TEST_F(MeteorShowerRendererTest, ActivityAndSpriteChoice) {
    // Rate exactly 30: the weak sprite.
    MeteorShower::meteorShowers() = {shower(Vec3d(1, 0, 0), 350, 10, 30)};
    auto weak = render(dateOfDay(360));
    EXPECT_GT(pixelAt(weak, 128, 128, 1), 140);
    EXPECT_LT(pixelAt(weak, 128, 128, 0), 5);
    // Outside the season, and exactly on its first day: nothing.
    EXPECT_EQ(litCount(render(dateOfDay(100)), 1), 0);
    EXPECT_EQ(litCount(render(dateOfDay(350)), 1), 0);
    // Equal start and end days: never active.
    MeteorShower::meteorShowers() = {shower(Vec3d(1, 0, 0), 40, 40, 30)};
    EXPECT_EQ(litCount(render(dateOfDay(40)), 1), 0);
}

TEST_F(MeteorShowerRendererTest, RadiantsBehindOrOffScreenGetNoSprite) {
    EXPECT_FALSE(MeteorShowerRenderer::radiantPoint(camera, Vec3d(-1, 0, 0)));
    EXPECT_FALSE(MeteorShowerRenderer::radiantPoint(camera, Vec3d(1, 1, 0).normalized()));
    auto centre = MeteorShowerRenderer::radiantPoint(camera, Vec3d(1, 0, 0));
    ASSERT_TRUE(centre);
    EXPECT_NEAR((*centre)[0], 128, 1e-9);
    EXPECT_NEAR((*centre)[1], 128, 1e-9);
    // Only the orientation counts: a camera far away sees the radiant at the same point.
    Camera moved = camera;
    moved.position = Vec3d(1000, 50, -7);
    moved.needsUpdate = true;
    auto same = MeteorShowerRenderer::radiantPoint(moved, Vec3d(1, 0.1, 0).normalized());
    auto here = MeteorShowerRenderer::radiantPoint(camera, Vec3d(1, 0.1, 0).normalized());
    ASSERT_TRUE(same && here);
    EXPECT_NEAR((*same)[0], (*here)[0], 1e-6);

    MeteorShower::meteorShowers() = {shower(Vec3d(-1, 0, 0), 350, 10, 120),
                                     shower(Vec3d(1, 1, 0), 350, 10, 120)};
    EXPECT_EQ(litCount(render(dateOfDay(5)), 0), 0);
}
