#include <gtest/gtest.h>

#include <numbers>

#include "RenderSupport.h"
#include "foundation/Localization.h"
#include "gpu/CommandBuffer.h"
#include "gpu/RenderTarget.h"
#include "platform/Styles.h"
#include "render/ClutterPrevention.h"
#include "render/LabelRenderer.h"
#include "render/MetalTextures.h"

using namespace orvella;

namespace {

// 128 x 128 pixels at scale 1, a field of view of 1 radian, looking along `forward` with +z up. The
// observer's frame is the scene's: north +x, west +y, zenith +z.
Camera camera(const Vec3d& forward, const Vec3d& up = Vec3d(0, 0, 1)) {
    Camera c;
    c.screenWidth = 128;
    c.screenHeight = 128;
    c.fieldOfView = 1;
    c.lookAtWithUp(forward, up);
    return c;
}

struct Rendered {
    gpu::Image image;
    int draws = 0;
};

template <typename Draw> Rendered render(const Camera& c, Draw draw) {
    auto& device = test::renderDevice();
    test::ensureGuiApplication();
    gpu::RenderTarget target(device, int(c.screenWidth), int(c.screenHeight));
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    draw(*encoder);
    Rendered r{{}, encoder->drawCount()};
    encoder->endEncoding();
    commands->commit();
    r.image = target.readPixels();
    return r;
}

// Brightest channel value in a box given from the bottom-left (inclusive).
int brightest(const gpu::Image& image, int x0, int y0, int x1, int y1) {
    int m = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (int c = 0; c < 3; ++c)
                m = std::max(m, int(image.pixel(x, image.height - 1 - y)[c]));
    return m;
}

std::vector<std::string> placedLetters(const Camera& c) {
    std::vector<std::string> letters;
    for (const auto& p : LabelRenderer::compassPlacements(c, Float4x4()))
        letters.push_back(p.label);
    return letters;
}

using Letters = std::vector<std::string>;

} // namespace

TEST(LabelRenderer, PlacedLabelsAreDrawnInTheirRectanglesAndTheListIsEmptied) {
    ClutterPrevention::clear();
    test::ensureGuiApplication();
    AttributedText text;
    text.text = "WWW";
    text.pointSize = 16;
    Vec2d size = ClutterPrevention::labelSize(text);
    ClutterPrevention::addWithRect({10, 70, size[0], size[1]}, text, 1);
    ClutterPrevention::addClearRectWithRect({60, 10, 40, 40}, 2); // reserved: not drawn
    Camera c = camera(Vec3d(1, 0, 0));
    LabelRenderer renderer;
    Rendered r = render(c, [&](gpu::RenderCommandEncoder& e) {
        renderer.drawLabels(makeTexturedPipelineState(false), e, c);
    });
    EXPECT_EQ(r.draws, 1);
    EXPECT_TRUE(ClutterPrevention::labels().empty());
    EXPECT_GT(brightest(r.image, 12, 72, int(10 + size[0]) - 3, int(70 + size[1]) - 3), 200);
    EXPECT_EQ(brightest(r.image, 0, 0, 127, 66), 0);
    EXPECT_EQ(brightest(r.image, int(10 + size[0]) + 2, 60, 127, 127), 0);
}

TEST(LabelRenderer, AnEmptyListDrawsNothing) {
    ClutterPrevention::clear();
    Camera c = camera(Vec3d(1, 0, 0));
    LabelRenderer renderer;
    Rendered r = render(c, [&](gpu::RenderCommandEncoder& e) {
        renderer.drawLabels(makeTexturedPipelineState(false), e, c);
    });
    EXPECT_EQ(r.draws, 0);
    EXPECT_TRUE(ClutterPrevention::labels().empty());
}

TEST(LabelRenderer, CompassPointsInFrontAndOnScreenOnly) {
    // Due north at the horizon: "N" at the centre, "S" behind, "E" and "W" off to the sides.
    auto north = LabelRenderer::compassPlacements(camera(Vec3d(1, 0, 0)), Float4x4());
    ASSERT_EQ(north.size(), 1u);
    EXPECT_EQ(north[0].label, "N");
    EXPECT_NEAR(north[0].anchor[0], 64, 1e-3);
    EXPECT_NEAR(north[0].anchor[1], 64, 1e-3);
    // East is -west.
    EXPECT_EQ(placedLetters(camera(Vec3d(0, -1, 0))), (Letters{"E"}));
    EXPECT_EQ(placedLetters(camera(Vec3d(-1, 0, 0))), (Letters{"S"}));
    // Looking straight up: none.
    EXPECT_EQ(placedLetters(camera(Vec3d(0, 0, 1), Vec3d(1, 0, 0))), Letters{});
    // Looking 10 degrees below north: "N" above the centre.
    auto low = LabelRenderer::compassPlacements(camera(Vec3d(1, 0, -0.17632698)), Float4x4());
    ASSERT_EQ(low.size(), 1u);
    EXPECT_GT(low[0].anchor[1], 64 + 10);
}

TEST(LabelRenderer, CompassLetterAndIconHangBelowTheHorizonPoint) {
    Styles::buildLabelStyles();
    Camera c = camera(Vec3d(1, 0, 0));
    LabelRenderer renderer;
    Rendered r = render(c, [&](gpu::RenderCommandEncoder& e) {
        renderer.drawCompassLabels(makeTexturedPipelineState(false), e, c, Float4x4());
    });
    EXPECT_EQ(r.draws, 2); // icon and letter of "N"
    // The icon's tip just under the anchor at (64, 64), in the compass colour (teal: green > red).
    const auto* tip = r.image.pixel(64, 127 - 60);
    EXPECT_GT(int(tip[1]), int(tip[0]) + 30);
    // The letter from 7 points below the anchor, nothing above the horizon.
    EXPECT_GT(brightest(r.image, 54, 40, 74, 57), 100);
    EXPECT_EQ(brightest(r.image, 0, 66, 127, 127), 0);
}

TEST(LabelRenderer, CompassLettersAreLocalised) {
    setTranslationLookup([](const std::string& key) -> std::optional<std::string> {
        if (key == "N") return "Nord";
        return std::nullopt;
    });
    Styles::buildLabelStyles();
    Camera c = camera(Vec3d(1, 0, 0));
    LabelRenderer renderer;
    render(c, [&](gpu::RenderCommandEncoder& e) {
        renderer.drawCompassLabels(makeTexturedPipelineState(false), e, c, Float4x4());
    });
    setTranslationLookup(nullptr);
    EXPECT_TRUE(textureCache().contains(attributedText("Nord", Styles::compassLabelStyle()).cacheKey()));
}

TEST(LabelRenderer, StylesBecomeTextAttributes) {
    TextAttributes style;
    style.font = Font::system(16, FontWeight::bold);
    style.foregroundColor = Color::fromHex("4b8e95");
    AttributedText t = attributedText("E", style);
    EXPECT_EQ(t.fontFamily, "Helvetica");
    EXPECT_EQ(t.pointSize, 16);
    EXPECT_TRUE(t.bold);
    EXPECT_NEAR(t.color[1], 0x8e / 255.0, 1e-6);
}
