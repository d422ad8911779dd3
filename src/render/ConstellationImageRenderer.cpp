#include "render/ConstellationImageRenderer.h"

#include <algorithm>
#include <numbers>

#include "foundation/Fatal.h"
#include "platform/Settings.h"
#include "render/MetalTextures.h"
#include "render/ShaderTypes.h"
#include "sky/Constellation.h"

namespace orvella {

namespace {
constexpr double kDegree = std::numbers::pi / 180;
} // namespace

double ConstellationImageRenderer::fieldOfViewFade(double fieldOfView) {
    return std::clamp((fieldOfView - 7 * kDegree) / (14 * kDegree - 7 * kDegree), 0.0, 1.0);
}

Float4x4 ConstellationImageRenderer::artMatrix(const Camera& camera) {
    return (camera.projectionMatrix() * lookAtMatrix(camera.forward, camera.up)).toFloat4x4();
}

ConstellationPtr ConstellationImageRenderer::nearestConstellation(const Camera& camera) {
    ConstellationPtr best;
    double bestDot = 0;
    for (const ConstellationPtr& constellation : Constellation::constellations()) {
        if (!constellation) continue;
        const double d = constellation->_position.dot(camera.forward);
        if (d > bestDot) {
            bestDot = d;
            best = constellation;
        }
    }
    return best;
}

void ConstellationImageRenderer::updateCurrentConstellation(const Camera& camera) {
    if (currentConstellationImageAlpha < 1.0f) {
        currentConstellationImageAlpha = std::min(currentConstellationImageAlpha + kFadeStep, 1.0f);
        return;
    }
    const ConstellationPtr best = nearestConstellation(camera);
    const ConstellationPtr current = currentConstellation.lock();
    if (best && best != current) {
        previousConstellation = current;
        currentConstellation = best;
        // The first picture of the sky is there from its first frame; later ones cross-fade.
        currentConstellationImageAlpha = chosen_ ? 0 : 1;
        chosen_ = true;
    } else if (!best && current) {
        previousConstellation = current;
        currentConstellation.reset();
        currentConstellationImageAlpha = 0;
    }
    if (screenshotMode) {
        currentConstellationImageAlpha = 1;
        previousConstellation = currentConstellation;
    }
}

int ConstellationImageRenderer::draw(const std::shared_ptr<gpu::RenderPipelineState>& texturedPipeline,
                                     gpu::RenderCommandEncoder& encoder, const Camera& camera) {
    if (!texturedPipeline) fatal("No textured pipeline for the constellation art");
    const Float4x4 mvp = artMatrix(camera);
    updateCurrentConstellation(camera);
    const double w = fieldOfViewFade(camera.fieldOfView);
    encoder.pushDebugGroup("ConstellationArt");
    encoder.setRenderPipelineState(texturedPipeline);
    const bool current = drawConstellation(encoder, mvp, currentConstellation.lock(),
                                           float(currentConstellationImageAlpha * w));
    const bool previous = drawConstellation(encoder, mvp, previousConstellation.lock(),
                                            float((1.0 - currentConstellationImageAlpha) * w));
    encoder.popDebugGroup();
    // Only one of the two is whole at a time: the current one once its fade has run, or the previous
    // one before the current one has started.
    return (current && !fading()) + (previous && currentConstellationImageAlpha == 0.0f);
}

bool ConstellationImageRenderer::drawConstellation(gpu::RenderCommandEncoder& encoder, const Float4x4& mvp,
                                                   const std::shared_ptr<Constellation>& constellation,
                                                   float opacity) {
    // Fully faded (the previous picture once the current one is in): blending leaves the sky as it is.
    // A figure file that names no artwork leaves the name empty.
    if (!constellation || !constellation->imageFileName || constellation->imageFileName->empty() ||
        !(opacity > 0))
        return false;
    auto texture = cachedImageTexture(*constellation->imageFileName + ".png", Constellation::imageBundle());
    if (!texture) return false;
    encoder.setVertexBytes(&mvp, sizeof mvp, 1);
    const Vec3f* corners[4] = {&constellation->v1, &constellation->v2, &constellation->v4,
                               &constellation->v3};
    const Vec2f uvs[4] = {Vec2f(0, 0), Vec2f(0, 1), Vec2f(1, 0), Vec2f(1, 1)};
    TexturedVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const Vec3f& c = *corners[i];
        vertices[i].position = Vec4f(c[0], c[1], c[2], 1.0f);
        vertices[i].color = Vec4f(1.0f, 1.0f, 1.0f, 0.25f * opacity);
        vertices[i].uv = uvs[i];
    }
    encoder.setVertexBytes(vertices, sizeof vertices, 0);
    encoder.setFragmentTexture(texture, 0);
    encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    return true;
}

} // namespace orvella
