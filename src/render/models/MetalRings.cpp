#include "render/models/MetalRings.h"

#include <cmath>

#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "sky/CelestialObject.h"
#include "sky/MovingObject.h"

namespace orvella {

MetalRings::MetalRings(const MetalModelCodable& record) {
    baseMap = record.baseMap.value_or("");
    radius = record.radius.value_or(0.0) * MovingObject::kLightYearsPerKm;
    const Vec3d a = record.axisVector() ? record.axisVector()->normalized() : Vec3d(0, 0, 1);
    // The disc is circular, so any direction across the axis serves; (1, 0, 0) unless the axis is it.
    const Vec3d reference = std::fabs(a.x()) > 0.999999 ? Vec3d(0, 1, 0) : Vec3d(1, 0, 0);
    const Vec3d u = reference.projectedOntoPlane(a).normalized();
    const Mat4d rotation = Mat4d::fromColumns({u, a.cross(u), a, Vec3d(0, 0, 0)});
    shapeMatrix = rotation * Mat4d::scale(radius, radius, radius);
}

const std::shared_ptr<Mesh>& MetalRings::sharedMesh() {
    static const std::shared_ptr<Mesh> mesh = Mesh::rings(metalDevice(), false);
    return mesh;
}

const GeneralShader& MetalRings::sharedProgram(bool redMode) {
    auto make = [](bool red) {
        GeneralShader::PipelineParameters p;
        p.redModeFlag = red;
        p.vertexDescriptor = sharedMesh()->vertexDescriptor;
        p.sourceRGBBlendFactor = gpu::BlendFactor::sourceAlpha;
        p.destinationRGBBlendFactor = gpu::BlendFactor::oneMinusSourceAlpha;
        return GeneralShader(nullptr, p);
    };
    if (redMode) {
        static const GeneralShader red = make(true);
        return red;
    }
    static const GeneralShader normal = make(false);
    return normal;
}

void MetalRings::draw(const MetalModelDrawArguments& a) {
    const Mat4d M = placedModelMatrix(a.position, a.modelMatrix, shapeMatrix);
    std::vector<Light> lights = a.lights;
    for (auto& light : lights)
        light.use_incidence_angle = false;
    std::vector<Eclipser> eclipsers = a.eclipsers;
    if (a.object) {
        Eclipser body;
        body.position = Vec4f(float(a.position.x()), float(a.position.y()), float(a.position.z()), 0.0f);
        body.radius = float(a.object->meanRadius());
        eclipsers.push_back(body);
    }
    if (baseMap.empty()) return;
    auto base = cachedTexture(baseMap);
    if (!base) return;
    const Camera& camera = a.camera;
    camera.updateMatrices();
    sharedProgram(a.redModeFlag)
        .draw(*a.encoder, *sharedMesh(), M, camera.viewMatrix(), camera.metalProjectionMatrix(),
              GeneralShader::normalMatrix(M), lights, base, camera.position, 1.0f, nullptr, nullptr, nullptr,
              gpu::CullMode::none, eclipsers);
}

} // namespace orvella
