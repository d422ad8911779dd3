#include "render/SelectedObjectRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "catalog/FixedObjectDatabase.h"
#include "render/MetalTextures.h"
#include "render/RenderContext.h"
#include "sky/CelestialObject.h"

namespace orvella::SelectedObjectRenderer {

namespace {
// The mark's pipeline for the normal or the red night-vision look.
const std::shared_ptr<gpu::RenderPipelineState>& pipeline(bool redMode) {
    if (redMode) {
        static const auto red = makeTexturedPipelineState(true);
        return red;
    }
    static const auto normal = makeTexturedPipelineState(false);
    return normal;
}
// From the texture cache at each frame (loaded on the first).
std::shared_ptr<gpu::Texture> targetTexture() {
    return cachedTexture(std::string("target"));
}
std::shared_ptr<gpu::Texture> arrowTexture() {
    return cachedTexture(std::string("arrow"));
}
} // namespace

double pulse(double mediaTime) {
    return std::sin(2 * std::numbers::pi * std::fmod(mediaTime, 2.0));
}

Marker marker(const Camera& camera, const Vec3d& p, double g) {
    const float w = float(camera.screenWidth / camera.scaleFactor);
    const float h = float(camera.screenHeight / camera.scaleFactor);
    Marker result;
    if (camera.isVisible(p)) {
        const Vec2d q = camera.project(p);
        const double x = q[0] / camera.scaleFactor, y = q[1] / camera.scaleFactor;
        const double s = 2 * g + 16;
        result.corners = {Vec2f(float(x - s), float(y - s)), Vec2f(float(x - s), float(y + s)),
                          Vec2f(float(x + s), float(y - s)), Vec2f(float(x + s), float(y + s))};
        return result;
    }
    result.arrow = true;
    const Vec3d d = (p - camera.position).normalized();
    const double angle = std::atan2(camera.up.dot(d), camera.right.dot(d));
    const double m = std::min(w, h) / 3.0;
    const double cx = m * std::cos(angle) + w / 2.0, cy = m * std::sin(angle) + h / 2.0;
    const double r = 5 * g + 36;
    const double c = std::cos(angle - std::numbers::pi / 4), s = std::sin(angle - std::numbers::pi / 4);
    result.corners = {
        Vec2f(float(cx + r * s), float(cy - r * c)), Vec2f(float(cx + r * c), float(cy + r * s)),
        Vec2f(float(cx - r * c), float(cy - r * s)), Vec2f(float(cx - r * s), float(cy + r * c))};
    return result;
}

void draw(gpu::RenderCommandEncoder& encoder, const Camera& camera, CelestialObject* object) {
    if (!object) return;
    draw(encoder, camera, object, FixedObjectDatabase::mediaTime());
}

void draw(gpu::RenderCommandEncoder& encoder, const Camera& camera, CelestialObject* object, double mediaTime,
          bool redMode) {
    if (!object) return;
    draw(encoder, camera, object, object->position(), mediaTime, redMode);
}

void draw(gpu::RenderCommandEncoder& encoder, const Camera& camera, CelestialObject* object, const Vec3d& at,
          double mediaTime, bool redMode) {
    if (!object) return;
    const double w = camera.screenWidth / camera.scaleFactor, h = camera.screenHeight / camera.scaleFactor;
    const Float4x4 matrix = pixelOrthographicMatrix(float(w), float(h));
    const Marker mark = marker(camera, at, pulse(mediaTime));
    // A picture missing from the bundle was logged by the cache; there is nothing to draw then.
    const auto& texture = mark.arrow ? arrowTexture() : targetTexture();
    if (!texture) return;
    static const Vec2f uvs[4] = {Vec2f(0, 0), Vec2f(0, 1), Vec2f(1, 0), Vec2f(1, 1)};
    TexturedVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = Vec4f(mark.corners[i][0], mark.corners[i][1], 0.0f, 1.0f);
        vertices[i].color = Vec4f(1, 1, 1, 1);
        vertices[i].uv = uvs[i];
    }
    encoder.pushDebugGroup("SelectedObjectRenderer");
    encoder.setRenderPipelineState(pipeline(redMode));
    encoder.setVertexBytes(vertices, sizeof vertices, 0);
    encoder.setVertexBytes(&matrix, sizeof matrix, 1);
    encoder.setFragmentTexture(texture, 0);
    encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder.popDebugGroup();
}

} // namespace orvella::SelectedObjectRenderer
