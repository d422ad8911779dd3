#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

#include "SkyRenderSupport.h"
#include "foundation/Logger.h"
#include "platform/Settings.h"
#include "render/ConstellationImageRenderer.h"
#include "sky/Constellation.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// A constellation at the direction whose artwork square (0.4 wide) stands upright around it, seen with
// +z up. The artwork is the stand-in texture "OrvellaTestArt".
ConstellationPtr constellationAt(const Vec3d& direction, bool withArt = true) {
    auto c = std::make_shared<Constellation>();
    c->_position = direction.normalized();
    const Vec3d d = c->_position;
    const Vec3d right = d.cross(Vec3d(0, 0, 1)).normalized(), up = right.cross(d);
    auto corner = [&](double sx, double sy) {
        Vec3d p = d + right * (0.2 * sx) + up * (0.2 * sy);
        return Vec3f(float(p[0]), float(p[1]), float(p[2]));
    };
    c->v1 = corner(-1, -1); // texture (0, 0)
    c->v2 = corner(-1, 1);  // (0, 1)
    c->v3 = corner(1, 1);   // (1, 1)
    c->v4 = corner(1, -1);  // (1, 0)
    if (withArt) c->imageFileName = "OrvellaTestArt";
    return c;
}

class ConstellationImageRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderDevice();
        primeTexture("OrvellaTestArt.png", solidTexture(255, 255, 255));
        a = constellationAt(Vec3d(1, 0, 0));
        b = constellationAt(Vec3d(-1, 0.1, 0));
        Constellation::constellations() = {a, b};
    }
    void TearDown() override {
        screenshotMode = false;
        Constellation::constellations().clear();
    }

    // `whole`, when given, receives the number of pictures the renderer drew whole.
    gpu::Image frame(const Camera& camera, int* whole = nullptr) {
        auto pipeline = makeTexturedPipelineState(false);
        return renderSky(camera, [&](auto& encoder) {
            const int drawn = renderer.draw(pipeline, encoder, camera);
            if (whole) *whole = drawn;
        });
    }
    void frames(const Camera& camera, int n) {
        for (int i = 0; i < n; ++i)
            renderer.updateCurrentConstellation(camera);
    }

    ConstellationImageRenderer renderer;
    ConstellationPtr a, b;
    Camera towardsA = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1), 128, 20 * kDegree);
    Camera towardsB = skyCamera(Vec3d(-1, 0.1, 0).normalized(), Vec3d(0, 0, 1), 128, 20 * kDegree);
};

} // namespace

TEST_F(ConstellationImageRendererTest, FirstArtworkShowsAtOnceLaterOnesCrossFadeOverSeventeenFrames) {
    // The first frame chooses at once and shows the picture whole: the sky's first frame is complete.
    int whole = -1;
    auto first = frame(towardsA, &whole);
    EXPECT_EQ(renderer.currentConstellation.lock(), a);
    EXPECT_FALSE(renderer.previousConstellation.lock());
    EXPECT_FLOAT_EQ(renderer.currentConstellationImageAlpha, 1.0f);
    EXPECT_FALSE(renderer.fading());
    EXPECT_EQ(whole, 1);
    // White artwork at a quarter opacity over black.
    EXPECT_NEAR(pixelAt(first, 64, 64, 0), 64, 2);
    EXPECT_NEAR(pixelAt(first, 64, 64, 2), 64, 2);
    frame(towardsA, &whole);
    EXPECT_EQ(whole, 1);

    // Turning to B: A becomes the previous one (still whole on this frame) and B starts at 0.
    frame(towardsB, &whole);
    EXPECT_EQ(renderer.currentConstellation.lock(), b);
    EXPECT_EQ(renderer.previousConstellation.lock(), a);
    EXPECT_FLOAT_EQ(renderer.currentConstellationImageAlpha, 0.0f);
    EXPECT_TRUE(renderer.fading());
    EXPECT_EQ(whole, 1);
    // Mid-fade neither picture is whole.
    frame(towardsB, &whole);
    EXPECT_EQ(whole, 0);
    frames(towardsB, 15);
    EXPECT_NEAR(renderer.currentConstellationImageAlpha, 0.96f, 1e-5);
    EXPECT_TRUE(renderer.fading());
    // A fades out on the frame B reaches full opacity, the 17th step.
    auto full = frame(towardsB, &whole);
    EXPECT_FLOAT_EQ(renderer.currentConstellationImageAlpha, 1.0f);
    EXPECT_FALSE(renderer.fading());
    EXPECT_EQ(whole, 1);
    EXPECT_NEAR(pixelAt(full, 64, 64, 0), 64, 2);
}

TEST_F(ConstellationImageRendererTest, FieldOfViewFade) {
    EXPECT_DOUBLE_EQ(ConstellationImageRenderer::fieldOfViewFade(7 * kDegree), 0);
    EXPECT_NEAR(ConstellationImageRenderer::fieldOfViewFade(10.5 * kDegree), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(ConstellationImageRenderer::fieldOfViewFade(30 * kDegree), 1);
    screenshotMode = true;
    Camera narrow = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1), 128, 10.5 * kDegree);
    EXPECT_NEAR(pixelAt(frame(narrow), 64, 64, 0), 32, 2);
    Camera tiny = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1), 128, 6 * kDegree);
    EXPECT_EQ(pixelAt(frame(tiny), 64, 64, 0), 0);
}

TEST_F(ConstellationImageRendererTest, ScreenshotModeShowsTheArtworkAtOnce) {
    screenshotMode = true;
    auto image = frame(towardsA);
    EXPECT_FLOAT_EQ(renderer.currentConstellationImageAlpha, 1.0f);
    EXPECT_EQ(renderer.previousConstellation.lock(), a);
    EXPECT_NEAR(pixelAt(image, 64, 64, 0), 64, 2);
    // The artwork stays on the sky sphere: moving the eye does not move it.
    Camera moved = towardsA;
    moved.position = Vec3d(0, 30, 2);
    moved.needsUpdate = true;
    EXPECT_NEAR(pixelAt(frame(moved), 64, 64, 0), 64, 2);
}

TEST_F(ConstellationImageRendererTest, AFullyFadedPictureIsNotDrawn) {
    screenshotMode = true;
    auto pipeline = makeTexturedPipelineState(false);
    int draws = -1;
    renderSky(towardsA, [&](auto& encoder) {
        renderer.draw(pipeline, encoder, towardsA);
        draws = encoder.drawCount();
    });
    // The current picture at full opacity; the previous one, faded out entirely, is left out.
    EXPECT_EQ(renderer.previousConstellation.lock(), a);
    EXPECT_EQ(draws, 1);
}

TEST_F(ConstellationImageRendererTest, NothingInFrontFadesTheArtworkOut) {
    frames(towardsA, 18);
    ASSERT_EQ(renderer.currentConstellation.lock(), a);
    // Looking straight up: every dot product is 0 or below.
    Camera zenith = skyCamera(Vec3d(0, 0, 1), Vec3d(1, 0, 0), 128, 20 * kDegree);
    Constellation::constellations() = {a, constellationAt(Vec3d(0, 1, -0.01))};
    frames(zenith, 1);
    EXPECT_FALSE(renderer.currentConstellation.lock());
    EXPECT_EQ(renderer.previousConstellation.lock(), a);
    EXPECT_FLOAT_EQ(renderer.currentConstellationImageAlpha, 0.0f);
    frames(zenith, 17);
    EXPECT_FALSE(renderer.currentConstellation.lock());
}

TEST_F(ConstellationImageRendererTest, ReferencesDoNotKeepConstellationsAliveAndArtIsOptional) {
    auto lone = constellationAt(Vec3d(1, 0, 0), false);
    Constellation::constellations() = {lone};
    screenshotMode = true;
    int draws = -1;
    auto pipeline = makeTexturedPipelineState(false);
    renderSky(towardsA, [&](auto& encoder) {
        renderer.draw(pipeline, encoder, towardsA);
        draws = encoder.drawCount();
    });
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(renderer.currentConstellation.lock(), lone);
    Constellation::constellations().clear();
    lone.reset();
    EXPECT_FALSE(renderer.currentConstellation.lock());
}

// A figure without artwork, as read from a figure file that names none (the Chinese figures, Serpens in
// the others): an empty file name. Nothing is drawn and nothing is looked for.
TEST_F(ConstellationImageRendererTest, AnEmptyArtworkNameIsNoArtwork) {
    auto bare = constellationAt(Vec3d(1, 0, 0), false);
    bare->imageFileName = "";
    Constellation::constellations() = {bare};
    screenshotMode = true;
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    int draws = -1;
    auto pipeline = makeTexturedPipelineState(false);
    renderSky(towardsA, [&](auto& encoder) {
        renderer.draw(pipeline, encoder, towardsA);
        draws = encoder.drawCount();
    });
    Logger::shared().setOutput(&std::cerr);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(renderer.currentConstellation.lock(), bare);
    EXPECT_EQ(log.str(), "");
}

TEST_F(ConstellationImageRendererTest, BundleArtworkOfTheConstellationInView) {
    Constellation::constellations().clear();
    Constellation::loadConstellations();
    auto andromeda = Constellation::withName("Andromeda");
    ASSERT_TRUE(andromeda);
    screenshotMode = true;
    Camera view = skyCamera(andromeda->_position, Vec3d(0, 0, 1), 128, 60 * kDegree);
    auto image = frame(view);
    EXPECT_EQ(renderer.currentConstellation.lock(), andromeda);
    EXPECT_GT(litCount(image, 0, 8), 100);
    Constellation::reset();
}
