#include "render/GeneralShader.h"

#include <array>
#include <functional>
#include <sstream>

#include "foundation/Fatal.h"
#include "foundation/Logger.h"
#include "render/GpuGlobals.h"
#include "render/RenderContext.h"

namespace orvella {

namespace {

void mix(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::array<Vec4f, 3> normalColumns(const Mat3d& n) {
    std::array<Vec4f, 3> out;
    for (int c = 0; c < 3; ++c)
        out[std::size_t(c)] = Vec4f(float(n(0, c)), float(n(1, c)), float(n(2, c)), 0.0f);
    return out;
}

} // namespace

bool GeneralShader::PipelineParameters::operator==(const PipelineParameters& o) const {
    const bool sameLayout =
        vertexDescriptor == o.vertexDescriptor ||
        (vertexDescriptor && o.vertexDescriptor && *vertexDescriptor == *o.vertexDescriptor);
    return specularMapFlag == o.specularMapFlag && darkMapFlag == o.darkMapFlag &&
           normalMapFlag == o.normalMapFlag && cubeMapFlag == o.cubeMapFlag && redModeFlag == o.redModeFlag &&
           sameLayout && sourceRGBBlendFactor == o.sourceRGBBlendFactor &&
           destinationRGBBlendFactor == o.destinationRGBBlendFactor;
}

std::size_t GeneralShader::PipelineParameters::hash() const {
    std::size_t seed = 0;
    for (bool flag : {specularMapFlag, darkMapFlag, normalMapFlag, cubeMapFlag, redModeFlag})
        mix(seed, std::hash<bool>()(flag));
    mix(seed, vertexDescriptor ? vertexDescriptor->hash() : 0);
    mix(seed, std::size_t(sourceRGBBlendFactor));
    mix(seed, std::size_t(destinationRGBBlendFactor));
    return seed;
}

std::string GeneralShader::PipelineParameters::key() const {
    std::ostringstream k;
    k << "general:" << specularMapFlag << darkMapFlag << normalMapFlag << cubeMapFlag << redModeFlag << ':'
      << int(sourceRGBBlendFactor) << ',' << int(destinationRGBBlendFactor) << ':';
    if (vertexDescriptor) {
        for (const auto& [index, a] : vertexDescriptor->attributes)
            k << 'a' << index << '/' << int(a.format) << '/' << a.offset << '/' << a.bufferIndex;
        for (const auto& [index, l] : vertexDescriptor->layouts)
            k << 'l' << index << '/' << l.stride << '/' << int(l.stepFunction) << '/' << l.stepRate;
    }
    return k.str();
}

GeneralShader::GeneralShader(gpu::Device* device_, const PipelineParameters& parameters)
    : device(device_ ? device_ : &metalDevice()) {
    pipelineState = pipelineStateFor(*device, parameters);
    pipelineParameters = parameters;
}

Cache& GeneralShader::pipelineStateCache() {
    static Cache* cache = new Cache("pipelineStateCache");
    return *cache;
}

std::shared_ptr<gpu::RenderPipelineState>
GeneralShader::pipelineStateFor(gpu::Device& device, const PipelineParameters& parameters) {
    using State = std::shared_ptr<gpu::RenderPipelineState>;
    std::any value = pipelineStateCache().objectForKey(
        CacheKey(parameters.key()), [&]() -> std::any { return makePipelineState(device, parameters); });
    if (const State* state = std::any_cast<State>(&value)) return *state;
    fatal("No pipeline state for the general shader");
}

std::shared_ptr<gpu::RenderPipelineState>
GeneralShader::makePipelineState(gpu::Device& device, const PipelineParameters& parameters) {
    gpu::RenderPipelineDescriptor d;
    d.label = "general";
    d.colorAttachment.pixelFormat = currentColorPixelFormat();
    d.colorAttachment.blendingEnabled = true;
    d.colorAttachment.rgbBlendOperation = gpu::BlendOperation::add;
    d.colorAttachment.sourceRGBBlendFactor = parameters.sourceRGBBlendFactor;
    d.colorAttachment.destinationRGBBlendFactor = parameters.destinationRGBBlendFactor;
    d.depthAttachmentPixelFormat = gpu::PixelFormat::depth32Float;
    d.vertexDescriptor = parameters.vertexDescriptor;
    gpu::FunctionConstantValues constants;
    constants.setBool("specularFlag", parameters.specularMapFlag);
    constants.setBool("darkSideFlag", parameters.darkMapFlag);
    constants.setBool("normalMapFlag", parameters.normalMapFlag);
    constants.setBool("cubeMapFlag", parameters.cubeMapFlag);
    constants.setBool("redModeFlag", parameters.redModeFlag);
    try {
        d.vertexFunction = metalLibrary().makeFunction("vertex_general", constants);
        d.fragmentFunction = metalLibrary().makeFunction("fragment_general", constants);
        return device.makeRenderPipelineState(d);
    } catch (const std::exception& e) {
        fatal(std::string("General shader pipeline: ") + e.what());
    }
}

Mat3d GeneralShader::normalMatrix(const Mat4d& m) {
    Mat3d upper;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            upper(r, c) = m.at(r, c);
    return upper.inverse().transposed();
}

void GeneralShader::draw(gpu::RenderCommandEncoder& encoder, const Mesh& mesh, const Mat4d& modelMatrix,
                         const Mat4d& viewMatrix, const Mat4d& projectionMatrix, const Mat3d& normal,
                         const std::vector<Light>& lights, const std::shared_ptr<gpu::Texture>& baseTexture,
                         const Vec3d& eyePosition, float reflectanceMultiplier,
                         const std::shared_ptr<gpu::Texture>& specularTexture,
                         const std::shared_ptr<gpu::Texture>& darkTexture,
                         const std::shared_ptr<gpu::Texture>& normalTexture, gpu::CullMode cullMode,
                         const std::vector<Eclipser>& eclipsers) const {
    if (!pipelineState || !pipelineParameters) fatal("General shader drawn without a pipeline state");
    encoder.setRenderPipelineState(pipelineState);
    encoder.setVertexBuffer(mesh.vertexBuffer, 0, 0);

    const Float4x4 model = modelMatrix.toFloat4x4();
    const Float4x4 view = viewMatrix.toFloat4x4();
    const Float4x4 projection = projectionMatrix.toFloat4x4();
    const auto normalBytes = normalColumns(normal);
    const Float4x4 mvp = (projectionMatrix * viewMatrix * modelMatrix).toFloat4x4();
    encoder.setVertexBytes(&model, sizeof model, 3);
    encoder.setVertexBytes(&view, sizeof view, 4);
    encoder.setVertexBytes(&projection, sizeof projection, 5);
    encoder.setVertexBytes(normalBytes.data(), sizeof normalBytes, 6);
    encoder.setVertexBytes(&mvp, sizeof mvp, 7);

    const Light noLight{};
    const Eclipser noEclipser{};
    const std::uint32_t lightCount = std::uint32_t(lights.size());
    const std::uint32_t eclipserCount = std::uint32_t(eclipsers.size());
    const Vec4f eye(float(eyePosition.x()), float(eyePosition.y()), float(eyePosition.z()), 0.0f);
    if (lights.empty())
        encoder.setFragmentBytes(&noLight, sizeof noLight, 0);
    else
        encoder.setFragmentBytes(lights.data(), byteLength(lights), 0);
    encoder.setFragmentBytes(&lightCount, sizeof lightCount, 1);
    encoder.setFragmentBytes(&eye, sizeof eye, 2);
    if (eclipsers.empty())
        encoder.setFragmentBytes(&noEclipser, sizeof noEclipser, 8);
    else
        encoder.setFragmentBytes(eclipsers.data(), byteLength(eclipsers), 8);
    encoder.setFragmentBytes(&eclipserCount, sizeof eclipserCount, 9);
    encoder.setFragmentBytes(&reflectanceMultiplier, sizeof reflectanceMultiplier, 10);

    encoder.setFragmentTexture(baseTexture, 0);
    const auto& p = *pipelineParameters;
    if (p.specularMapFlag) {
        if (!specularTexture) {
            ORV_LOG_WARNING(std::string("specularTexture is nil"));
            return;
        }
        encoder.setFragmentTexture(specularTexture, 1);
    }
    if (p.darkMapFlag) {
        if (!darkTexture) {
            ORV_LOG_WARNING(std::string("darkTexture is nil"));
            return;
        }
        encoder.setFragmentTexture(darkTexture, 2);
    }
    if (p.normalMapFlag) {
        if (!normalTexture) {
            ORV_LOG_WARNING(std::string("normalTexture is nil"));
            return;
        }
        encoder.setFragmentTexture(normalTexture, 3);
    }
    encoder.setCullMode(cullMode);
    const Submesh& sub = mesh.submeshes.front();
    encoder.drawIndexedPrimitives(gpu::PrimitiveType::triangle, sub.indexCount, sub.indexType,
                                  sub.indexBuffer, sub.indexBufferOffset);
}

} // namespace orvella
