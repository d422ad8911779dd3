#include "render/models/MetalSpheroid.h"

#include <algorithm>

#include "foundation/NumberFormat.h"
#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "sky/MovingObject.h"

namespace orvella {

Mat4d placedModelMatrix(const Vec3d& position, const Mat4d& orientation, const Mat4d& shapeMatrix) {
    return Mat4d::translation(position) * orientation * shapeMatrix;
}

std::shared_ptr<MetalSpheroid> makeMetalSpheroid(const MetalModelCodable& record) {
    auto s = std::make_shared<MetalSpheroid>();
    const Vec3d r = record.radiiVector().value_or(Vec3d(0, 0, 0)) * MovingObject::kLightYearsPerKm;
    s->shapeMatrix = Mat4d::scale(r.x(), r.y(), r.z());
    s->radius = std::max({r.x(), r.y(), r.z()});
    s->reflectanceMultiplier = record.reflectanceMultiplier.value_or(1.0f);
    s->baseMapName = record.baseMap;
    s->specularMapName = record.specularMap;
    s->darkMapName = record.darkMap;
    s->normalMapName = record.normalMap;
    return s;
}

const std::shared_ptr<Mesh>& MetalSpheroid::sharedMesh() {
    static const std::shared_ptr<Mesh> mesh = Mesh::sphereWithTangents(metalDevice());
    return mesh;
}

GeneralShader::PipelineParameters MetalSpheroid::pipelineParameters(bool redMode) const {
    GeneralShader::PipelineParameters p;
    p.redModeFlag = redMode;
    p.specularMapFlag = specularMapName.has_value();
    p.darkMapFlag = darkMapName.has_value();
    p.normalMapFlag = normalMapName.has_value();
    p.cubeMapFlag = true;
    p.vertexDescriptor = sharedMesh()->vertexDescriptor;
    p.sourceRGBBlendFactor = gpu::BlendFactor::sourceAlpha;
    p.destinationRGBBlendFactor = gpu::BlendFactor::oneMinusSourceAlpha;
    return p;
}

void MetalSpheroid::draw(const MetalModelDrawArguments& a) {
    if (!baseMapName) return;
    auto base = cachedCubeTexture(baseMapName);
    if (!base) return;
    const Camera& camera = a.camera;
    camera.updateMatrices();
    const Mat4d M = placedModelMatrix(a.position, a.modelMatrix, shapeMatrix);
    auto specular = cachedCubeTexture(specularMapName);
    auto dark = cachedCubeTexture(darkMapName);
    auto normal = cachedCubeTexture(normalMapName);
    if (!program || program->pipelineParameters->redModeFlag != a.redModeFlag)
        program = GeneralShader(nullptr, pipelineParameters(a.redModeFlag));
    program->draw(*a.encoder, *sharedMesh(), M, camera.viewMatrix(), camera.metalProjectionMatrix(),
                  GeneralShader::normalMatrix(M), a.lights, base, camera.position, reflectanceMultiplier,
                  specular, dark, normal, gpu::CullMode::none, a.eclipsers);
}

std::string MetalSpheroid::description() const {
    auto name = [](const std::optional<std::string>& n) { return n ? *n : std::string("nil"); };
    std::string out = "    MetalSpheroid\n";
    out += "      shapeMatrix: " + shapeMatrix.description() + "\n";
    out += "      radius: " + formatSharedNumber(radius) + "\n";
    out += "      reflectanceMultiplier: " + formatSharedNumber(reflectanceMultiplier) + "\n";
    out += "      baseMapName: " + name(baseMapName) + "\n";
    out += "      specularMapName: " + name(specularMapName) + "\n";
    out += "      darkMapName: " + name(darkMapName) + "\n";
    out += "      normalMapName: " + name(normalMapName) + "\n";
    return out;
}

} // namespace orvella
