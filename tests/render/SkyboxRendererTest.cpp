#include <gtest/gtest.h>

#include <numbers>

#include "SkyRenderSupport.h"
#include "render/SkyboxRenderer.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// One colour per face column: +X red, -X green, +Y blue, -Y yellow, +Z cyan, -Z magenta.
const std::uint8_t kFaceColours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                         {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

std::shared_ptr<gpu::Texture> faceTexture() {
    constexpr int kColumn = 16, kWidth = 6 * kColumn, kHeight = 16;
    auto texture = renderDevice().makeTexture(
        gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, kWidth, kHeight, false));
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto* c = kFaceColours[x / kColumn];
            bytes.insert(bytes.end(), {c[0], c[1], c[2], 255});
        }
    texture->replaceRegion(0, 0, kWidth, kHeight, 0, 0, bytes.data());
    return texture;
}

class SkyboxRendererTest : public ::testing::Test {
protected:
    void SetUp() override { renderDevice(); }

    gpu::Image render(SkyboxRenderer& skybox, const Camera& camera, const Mat4d& orientation = Mat4d(),
                      double alpha = 1) {
        return renderSky(camera,
                         [&](auto& encoder) { skybox.draw(texture, encoder, camera, orientation, alpha); });
    }
    // The colour at the screen centre and at a corner agree with the face (the face fills the view).
    void expectFace(const gpu::Image& image, int face, int tolerance = 3) {
        for (auto [x, y] : {std::pair{64, 64}, std::pair{4, 4}, std::pair{123, 120}})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pixelAt(image, x, y, c), kFaceColours[face][c], tolerance)
                    << "face " << face << " at " << x << "," << y << " channel " << c;
    }

    std::shared_ptr<gpu::Texture> texture = faceTexture();
};

} // namespace

TEST_F(SkyboxRendererTest, EachDirectionShowsItsFace) {
    SkyboxRenderer skybox;
    expectFace(render(skybox, skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1))), 0);
    expectFace(render(skybox, skyCamera(Vec3d(-1, 0, 0), Vec3d(0, 0, 1))), 1);
    expectFace(render(skybox, skyCamera(Vec3d(0, 1, 0), Vec3d(0, 0, 1))), 2);
    expectFace(render(skybox, skyCamera(Vec3d(0, -1, 0), Vec3d(0, 0, 1))), 3);
    expectFace(render(skybox, skyCamera(Vec3d(0, 0, 1), Vec3d(1, 0, 0))), 4);
    expectFace(render(skybox, skyCamera(Vec3d(0, 0, -1), Vec3d(1, 0, 0))), 5);
}

TEST_F(SkyboxRendererTest, OrientationTurnsTheBoxAndPositionIsIgnored) {
    SkyboxRenderer skybox;
    // A quarter turn about z carries the box's +X face to the scene's +Y.
    const Mat4d quarter = rotationMatrix4x4(Vec3d(0, 0, 1), std::numbers::pi / 2);
    expectFace(render(skybox, skyCamera(Vec3d(0, 1, 0), Vec3d(0, 0, 1)), quarter), 0);
    Camera far = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1));
    far.position = Vec3d(5e4, -3e3, 12);
    far.needsUpdate = true;
    expectFace(render(skybox, far), 0);
}

TEST_F(SkyboxRendererTest, AlphaBlendsOverTheFrame) {
    SkyboxRenderer skybox;
    auto image = render(skybox, skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1)), Mat4d(), 0.5);
    EXPECT_NEAR(pixelAt(image, 64, 64, 0), 128, 3);
    EXPECT_EQ(pixelAt(image, 64, 64, 1), 0);
}

TEST_F(SkyboxRendererTest, RedModePipelineTurnsTheSkyRed) {
    SkyboxRenderer skybox;
    skybox.redModeFlag = true;
    skybox.makePipeline();
    auto image = render(skybox, skyCamera(Vec3d(-1, 0, 0), Vec3d(0, 0, 1)));
    EXPECT_NEAR(pixelAt(image, 64, 64, 0), 150, 3); // 0.59 of the green face
    EXPECT_EQ(pixelAt(image, 64, 64, 1), 0);
}

TEST_F(SkyboxRendererTest, BoxHasSixInwardFaces) {
    auto mesh = SkyboxRenderer::makeBoxMesh(renderDevice());
    ASSERT_EQ(mesh->vertexCount, 24);
    EXPECT_EQ(mesh->submeshes.front().indexCount, 36);
    const Mesh::Vertex* v = mesh->vertices();
    for (int i = 0; i < 24; ++i) {
        // Each normal points from its face towards the eye.
        float d = v[i].position[0] * v[i].normal[0] + v[i].position[1] * v[i].normal[1] +
                  v[i].position[2] * v[i].normal[2];
        EXPECT_FLOAT_EQ(d, -0.5f) << i;
    }
}

TEST_F(SkyboxRendererTest, PictureStandsUprightInsideItsFace) {
    // Only the bottom-left quarter of the +X column is lit.
    constexpr int kColumn = 16, kWidth = 6 * kColumn;
    auto quarter = renderDevice().makeTexture(
        gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, kWidth, kColumn, false));
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < kColumn; ++y) // row 0 is the bottom
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t r = (x < kColumn / 2 && y < kColumn / 2) ? 255 : 0;
            bytes.insert(bytes.end(), {r, 0, 0, 255});
        }
    quarter->replaceRegion(0, 0, kWidth, kColumn, 0, 0, bytes.data());
    SkyboxRenderer skybox;
    const Camera camera = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1));
    auto image = renderSky(camera, [&](auto& encoder) { skybox.draw(quarter, encoder, camera, Mat4d(), 1); });
    EXPECT_GT(pixelAt(image, 20, 20, 0), 250);
    EXPECT_LT(pixelAt(image, 108, 20, 0), 5);
    EXPECT_LT(pixelAt(image, 20, 108, 0), 5);
}

TEST(SkyboxCoverageTest, BandsFollowTheOpaqueRowsWithAMarginForTheFilter) {
    // 6 faces of 4 x 8: face 0 opaque, face 1 lit in rows 2..3 only, faces 2 and 3 clear, the rest opaque.
    constexpr int kWidth = 24, kHeight = 8;
    std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4, 255);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int face = x / 4;
            const bool clear = face == 2 || face == 3 || (face == 1 && (y < 2 || y > 3));
            if (clear) rgba[(std::size_t(y) * kWidth + std::size_t(x)) * 4 + 3] = 0;
        }
    const auto c = SkyboxRenderer::coverage(rgba.data(), kWidth, kHeight);
    EXPECT_FALSE(c.opaque);
    ASSERT_TRUE(c.bands[0]);
    EXPECT_EQ(*c.bands[0], (std::pair{0.0f, 1.0f}));
    // Face 1 reaches one column into faces 0 and 2 (filtered across the seam): face 0 is opaque there.
    EXPECT_EQ(*c.bands[1], (std::pair{0.0f, 1.0f}));
    // Face 2 sees face 1's lit rows through its edge column: rows 2..3 plus one row each way.
    ASSERT_TRUE(c.bands[2]);
    EXPECT_EQ(*c.bands[2], (std::pair{1.0f / 8, 5.0f / 8}));
    // Face 3 sees the opaque face 4 through its other edge.
    EXPECT_EQ(*c.bands[3], (std::pair{0.0f, 1.0f}));

    std::vector<std::uint8_t> opaque(std::size_t(kWidth) * kHeight * 4, 255);
    EXPECT_TRUE(SkyboxRenderer::coverage(opaque.data(), kWidth, kHeight).opaque);
    std::vector<std::uint8_t> clear(std::size_t(kWidth) * kHeight * 4, 0);
    const auto none = SkyboxRenderer::coverage(clear.data(), kWidth, kHeight);
    for (const auto& band : none.bands)
        EXPECT_FALSE(band);
    EXPECT_EQ(SkyboxRenderer::makeBoxMesh(renderDevice(), none.bands), nullptr);
}

TEST_F(SkyboxRendererTest, TransparentPartsLeaveTheFrameAlone) {
    // The +X column: its lower half opaque red, its upper half clear; the other faces clear.
    constexpr int kColumn = 16, kWidth = 6 * kColumn;
    auto half = renderDevice().makeTexture(
        gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, kWidth, kColumn, false));
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < kColumn; ++y) // row 0 is the bottom
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t a = (x < kColumn && y < kColumn / 2) ? 255 : 0;
            bytes.insert(bytes.end(), {a, 0, 0, a});
        }
    half->replaceRegion(0, 0, kWidth, kColumn, 0, 0, bytes.data());
    SkyboxRenderer skybox;
    const Camera camera = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1));
    auto image = renderSky(camera, [&](auto& encoder) { skybox.draw(half, encoder, camera, Mat4d(), 1); });
    EXPECT_GT(pixelAt(image, 64, 20, 0), 250);
    EXPECT_EQ(pixelAt(image, 64, 108, 0), 0);
    // Looking up: the +Z face is clear and nothing is drawn.
    const Camera up = skyCamera(Vec3d(0, 0, 1), Vec3d(1, 0, 0));
    auto top = renderSky(up, [&](auto& encoder) { skybox.draw(half, encoder, up, Mat4d(), 1); });
    EXPECT_EQ(litCount(top, 0, 0), 0);
}
