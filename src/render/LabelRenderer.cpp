#include "render/LabelRenderer.h"

#include <array>
#include <cmath>
#include <numbers>

#include "foundation/Fatal.h"
#include "foundation/Localization.h"
#include "platform/Styles.h"
#include "render/ClutterPrevention.h"
#include "render/MetalTextures.h"
#include "render/ShaderTypes.h"

namespace orvella {

AttributedText attributedText(const std::string& text, const TextAttributes& style) {
    AttributedText result;
    result.text = text;
    if (style.font) {
        if (!style.font->isSystem()) result.fontFamily = style.font->name;
        result.pointSize = style.font->pointSize;
        result.bold = style.font->weight != FontWeight::regular;
    }
    if (style.foregroundColor) {
        const Color& c = *style.foregroundColor;
        result.color = Vec4f(float(c.red), float(c.green), float(c.blue), float(c.alpha));
    }
    return result;
}

const std::vector<LabelRenderer::Direction>& LabelRenderer::directions() {
    static const std::vector<Direction> table = {
        {0, "N"}, {std::numbers::pi / 2, "E"}, {std::numbers::pi, "S"}, {3 * std::numbers::pi / 2, "W"}};
    return table;
}

const std::shared_ptr<gpu::Texture>& LabelRenderer::compassIcon() {
    static const auto texture = cachedTextureNamed("compassDirectionIcon");
    return texture;
}

Float4x4 LabelRenderer::screenMatrix(const Camera& camera) {
    const float w = float(camera.screenWidth / camera.scaleFactor);
    const float h = float(camera.screenHeight / camera.scaleFactor);
    return Float4x4::fromRows({2 / w, 0, 0, -1, //
                               0, 2 / h, 0, -1, //
                               0, 0, 1, 0,      //
                               0, 0, 0, 1});
}

namespace {
const Vec4f kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// A model matrix scaling the unit quad to (sx, sy) and moving it to (x, y).
Float4x4 placed(float sx, float sy, float x, float y) {
    return Float4x4::fromRows({sx, 0, 0, x, //
                               0, sy, 0, y, //
                               0, 0, 1, 0,  //
                               0, 0, 0, 1});
}
// m x v.
Vec4f apply(const Float4x4& m, const Vec4f& v) {
    return m.columns[0] * v[0] + m.columns[1] * v[1] + m.columns[2] * v[2] + m.columns[3] * v[3];
}

constexpr float kNearPlaneTolerance = 1e-5f;
} // namespace

int LabelRenderer::drawLabels(const std::shared_ptr<gpu::RenderPipelineState>& texturedPipeline,
                              gpu::RenderCommandEncoder& encoder, const Camera& camera) {
    if (!texturedPipeline) fatal("No textured pipeline for the labels");
    encoder.pushDebugGroup("Labels");
    encoder.setRenderPipelineState(texturedPipeline);
    const Float4x4 s = screenMatrix(camera);
    encoder.setVertexBytes(&s, sizeof s, 1);
    const Vec2d box = ClutterPrevention::boundingBox();
    int drawn = 0;
    for (const ClutterPrevention::Label& label : ClutterPrevention::labels()) {
        if (!label.str) continue;
        ++drawn;
        const float x0 = float(label.rect.minX()), x1 = float(label.rect.maxX());
        const float y0 = float(label.rect.minY()), y1 = float(label.rect.maxY());
        const std::array<TexturedVertex, 4> quad = {{{Vec4f(x0, y0, 0.5f, 1.0f), kWhite, Vec2f(0.0f, 0.0f)},
                                                     {Vec4f(x0, y1, 0.5f, 1.0f), kWhite, Vec2f(0.0f, 1.0f)},
                                                     {Vec4f(x1, y0, 0.5f, 1.0f), kWhite, Vec2f(1.0f, 0.0f)},
                                                     {Vec4f(x1, y1, 0.5f, 1.0f), kWhite, Vec2f(1.0f, 1.0f)}}};
        encoder.setVertexBytes(quad.data(), sizeof quad, 0);
        if (auto texture = cachedTextTexture(*label.str, true, box[0], box[1]))
            encoder.setFragmentTexture(texture, 0);
        encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    }
    ClutterPrevention::clear();
    encoder.popDebugGroup();
    return drawn;
}

std::vector<LabelRenderer::CompassPlacement> LabelRenderer::compassPlacements(const Camera& camera,
                                                                              const Float4x4& frame) {
    Camera c = camera;
    c.zNear = 1;
    c.zFar = 10000;
    c.needsUpdate = true;
    const Float4x4 p = (c.metalProjectionMatrix() * c.viewRotationMatrix()).toFloat4x4();
    const float w = float(c.screenWidth / c.scaleFactor), h = float(c.screenHeight / c.scaleFactor);
    std::vector<CompassPlacement> result;
    for (const Direction& direction : directions()) {
        const float a = float(direction.azimuth);
        const Vec4f q = apply(p, apply(frame, Vec4f(std::cos(a), -std::sin(a), 0.0f, 1.0f)));
        const float x = q[0] / q[3], y = q[1] / q[3], z = q[2] / q[3];
        // The horizon point straight ahead lies on the near plane (z = 0); rounding must not drop it.
        if (!(std::abs(x) <= 1 && std::abs(y) <= 1 && z >= -1 && z <= kNearPlaneTolerance)) continue;
        result.push_back({direction.label, Vec2f(w * (x + 1) / 2, h * (y + 1) / 2)});
    }
    return result;
}

void LabelRenderer::drawCompassLabels(const std::shared_ptr<gpu::RenderPipelineState>& texturedPipeline,
                                      gpu::RenderCommandEncoder& encoder, const Camera& camera,
                                      const Float4x4& frame) {
    if (!texturedPipeline) fatal("No textured pipeline for the compass labels");
    const std::shared_ptr<gpu::Texture>& icon = compassIcon();
    const float iw = float(icon->width()), ih = float(icon->height());
    const Float4x4 s = screenMatrix(camera);
    const float scale = float(mainScreenScale());

    encoder.pushDebugGroup("CompassDirectionLabels");
    encoder.setRenderPipelineState(texturedPipeline);
    const std::array<TexturedVertex, 4> quad = {{{Vec4f(-0.5f, -1.0f, 0.5f, 1.0f), kWhite, Vec2f(0.0f, 0.0f)},
                                                 {Vec4f(0.5f, -1.0f, 0.5f, 1.0f), kWhite, Vec2f(1.0f, 0.0f)},
                                                 {Vec4f(-0.5f, 0.0f, 0.5f, 1.0f), kWhite, Vec2f(0.0f, 1.0f)},
                                                 {Vec4f(0.5f, 0.0f, 0.5f, 1.0f), kWhite, Vec2f(1.0f, 1.0f)}}};
    encoder.setVertexBytes(quad.data(), sizeof quad, 0);
    for (const CompassPlacement& placement : compassPlacements(camera, frame)) {
        const float px = placement.anchor[0], py = placement.anchor[1];
        Float4x4 m = s.multiplied(placed(iw / 3, ih / 3, px, py));
        encoder.setVertexBytes(&m, sizeof m, 1);
        encoder.setFragmentTexture(icon, 0);
        encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);

        const AttributedText text =
            attributedText(localizedString(placement.label), Styles::compassLabelStyle());
        auto texture = cachedTextTexture(text, true, 500, 500);
        if (!texture) fatal("Cannot make the compass label \"" + placement.label + "\"");
        m = s.multiplied(
            placed(float(texture->width()) / scale, float(texture->height()) / scale, px, py - 7));
        encoder.setVertexBytes(&m, sizeof m, 1);
        encoder.setFragmentTexture(texture, 0);
        encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    }
    encoder.popDebugGroup();
}

} // namespace orvella
