#include "render/models/MetalAtmosphere.h"

#include <algorithm>
#include <cmath>

#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "sky/MovingObject.h"

namespace orvella {

MetalAtmosphere::MetalAtmosphere(const MetalModelCodable& record) {
    const Vec3d r = record.radiiVector().value_or(Vec3d(0, 0, 0)) * MovingObject::kLightYearsPerKm;
    shapeMatrix = Mat4d::scale(r.x(), r.y(), r.z());
    radius = std::max({r.x(), r.y(), r.z()});
    baseMapName = record.baseMap;
}

const std::shared_ptr<Mesh>& MetalAtmosphere::sharedMesh() {
    static const std::shared_ptr<Mesh> mesh = Mesh::rings(metalDevice(), true);
    return mesh;
}

const GeneralShader& MetalAtmosphere::sharedProgram(bool redMode) {
    auto make = [](bool red) {
        GeneralShader::PipelineParameters p;
        p.redModeFlag = red;
        p.vertexDescriptor = sharedMesh()->vertexDescriptor;
        p.sourceRGBBlendFactor = gpu::BlendFactor::sourceAlpha;
        p.destinationRGBBlendFactor = gpu::BlendFactor::one;
        return GeneralShader(nullptr, p);
    };
    if (redMode) {
        static const GeneralShader red = make(true);
        return red;
    }
    static const GeneralShader normal = make(false);
    return normal;
}

std::optional<Mat4d> MetalAtmosphere::limbDiscMatrix(const Mat4d& M0, const Mat4d& V) {
    // The eye in the body's own frame, where the body is the unit sphere.
    const Mat4d toBody = (V * M0).inverse();
    const Vec3d e(toBody.at(0, 3), toBody.at(1, 3), toBody.at(2, 3));
    const double d = e.length();
    if (!(d > 1)) return std::nullopt;
    const Vec3d forward = e / d;
    // Any axis across the line of sight gives the same circular disc.
    const Vec3d hint = std::fabs(forward.z()) > 0.999999 ? Vec3d(0, 1, 0) : Vec3d(0, 0, 1);
    const Mat4d R = lookAtMatrix(forward, hint).inverse();
    const double s = std::sqrt(1 - 1 / (d * d));
    return M0 * R * Mat4d::translation(0, 0, -1 / d) * Mat4d::scale(s, s, s);
}

void MetalAtmosphere::draw(const MetalModelDrawArguments& a) {
    if (!baseMapName) return;
    auto base = cachedTexture(baseMapName);
    if (!base) return;
    const Camera& camera = a.camera;
    camera.updateMatrices();
    const Mat4d M0 = placedModelMatrix(a.position, a.modelMatrix, shapeMatrix);
    const Mat4d& V = camera.viewMatrix();
    const auto M = limbDiscMatrix(M0, V);
    if (!M) return;
    a.encoder->setDepthStencilState(depthStencilStateAlways());
    sharedProgram(a.redModeFlag)
        .draw(*a.encoder, *sharedMesh(), *M, V, camera.metalProjectionMatrix(),
              GeneralShader::normalMatrix(*M), a.lights, base, camera.position, 1.0f, nullptr, nullptr,
              nullptr, gpu::CullMode::none, {});
    a.encoder->setDepthStencilState(depthStencilStateLess());
}

} // namespace orvella
