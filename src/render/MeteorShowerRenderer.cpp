#include "render/MeteorShowerRenderer.h"

#include "foundation/Fatal.h"
#include "platform/Styles.h"
#include "render/MetalTextures.h"
#include "render/ShaderTypes.h"
#include "sky/MeteorShower.h"
#include "sky/MeteorShowerCalendar.h"

namespace orvella::MeteorShowerRenderer {

namespace {
// From the texture cache at each frame (loaded on the first).
std::shared_ptr<gpu::Texture> strongTexture() {
    return cachedTexture(std::string("meteorShowerStrong"));
}
std::shared_ptr<gpu::Texture> weakTexture() {
    return cachedTexture(std::string("meteorShowerWeak"));
}

Mat4d skyMatrix(const Camera& camera) {
    Camera c = camera;
    c.zNear = 1;
    c.zFar = 1e4;
    c.needsUpdate = true;
    c.updateMatrices();
    return c.metalProjectionMatrix() * lookAtMatrix(c.forward, c.up);
}

bool inUnitRange(double v) {
    return v >= -1 && v <= 1;
}

std::optional<Vec2d> project(const Mat4d& sky, const Camera& camera, const Vec3d& direction) {
    const Vec4d clip = sky.transform(Vec4d(direction[0], direction[1], direction[2], 1.0));
    const double w = clip[3];
    const double x = clip[0] / w, y = clip[1] / w, z = clip[2] / w;
    if (!inUnitRange(x) || !inUnitRange(y) || !inUnitRange(z)) return std::nullopt;
    const double width = camera.screenWidth / camera.scaleFactor,
                 height = camera.screenHeight / camera.scaleFactor;
    return Vec2d((x + 1) / 2 * width, (y + 1) / 2 * height);
}
} // namespace

std::optional<Vec2d> radiantPoint(const Camera& camera, const Vec3d& direction) {
    return project(skyMatrix(camera), camera, direction);
}

bool isStrong(const MeteorShower& shower) {
    return shower.frequency > 30;
}

void draw(const std::shared_ptr<gpu::RenderPipelineState>& texturedPipeline,
          gpu::RenderCommandEncoder& encoder, const Camera& camera, double julianDate) {
    if (!texturedPipeline) fatal("No textured pipeline for the meteor showers");
    const float w = float(camera.screenWidth / camera.scaleFactor);
    const float h = float(camera.screenHeight / camera.scaleFactor);
    const Mat4d sky = skyMatrix(camera);
    const Mat4d screen = Mat4d::translation(-1, -1, 0) * Mat4d::scale(2.0 / w, 2.0 / h, 1);

    const Vec4f colour = meteorShowerColor();
    TexturedVertex square[4];
    const Vec4f corners[4] = {Vec4f(-1, -1, 0.5f, 1), Vec4f(1, -1, 0.5f, 1), Vec4f(-1, 1, 0.5f, 1),
                              Vec4f(1, 1, 0.5f, 1)};
    const Vec2f uvs[4] = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(0, 1), Vec2f(1, 1)};
    for (int i = 0; i < 4; ++i) {
        square[i].position = corners[i];
        square[i].color = colour;
        square[i].uv = uvs[i];
    }

    encoder.pushDebugGroup("MeteorShowers");
    encoder.setRenderPipelineState(texturedPipeline);
    encoder.setVertexBytes(square, sizeof square, 0);
    for (const MeteorShowerPtr& shower : MeteorShower::meteorShowers()) {
        if (!shower || !meteorcalendar::isActive(shower->startDay, shower->endDay, julianDate)) continue;
        const auto centre = project(sky, camera, shower->_position);
        if (!centre) continue;
        const auto& texture = isStrong(*shower) ? strongTexture() : weakTexture();
        if (!texture) continue;
        const Float4x4 matrix =
            (screen * Mat4d::translation((*centre)[0], (*centre)[1], 0) * Mat4d::scale(24, 24, 1))
                .toFloat4x4();
        encoder.setVertexBytes(&matrix, sizeof matrix, 1);
        encoder.setFragmentTexture(texture, 0);
        encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    }
    encoder.popDebugGroup();
}

} // namespace orvella::MeteorShowerRenderer
