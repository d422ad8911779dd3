#include "render/SkyboxRenderer.h"

#include "foundation/Fatal.h"
#include "gpu/Library.h"
#include "render/GpuGlobals.h"
#include "render/RenderContext.h"

namespace orvella {

namespace {
struct Face {
    Vec3d normal, u, v; // outward normal, then the picture's right and up seen from inside
};
const Face kFaces[6] = {
    {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
};
} // namespace

std::shared_ptr<Mesh> SkyboxRenderer::makeBoxMesh(gpu::Device& device) {
    std::vector<Mesh::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int f = 0; f < 6; ++f) {
        const Face& face = kFaces[f];
        const auto base = std::uint32_t(vertices.size());
        for (int t = 0; t < 2; ++t)
            for (int s = 0; s < 2; ++s) {
                Vec3d p = face.normal * 0.5 + face.u * (s - 0.5) + face.v * (t - 0.5);
                Mesh::Vertex vertex;
                vertex.position = Vec4f(float(p[0]), float(p[1]), float(p[2]), 1.0f);
                vertex.normal =
                    Vec4f(float(-face.normal[0]), float(-face.normal[1]), float(-face.normal[2]), 0.0f);
                vertex.third = Vec4f(float((f + s) / 6.0), float(t), 0.0f, 0.0f);
                vertices.push_back(vertex);
            }
        for (std::uint32_t i : {0u, 1u, 2u, 1u, 3u, 2u})
            indices.push_back(base + i);
    }
    return Mesh::make(device, vertices, indices, Mesh::uvVertexDescriptor());
}

SkyboxRenderer::SkyboxRenderer() {
    mesh = makeBoxMesh(metalDevice());
    if (!mesh || !mesh->vertexBuffer || mesh->submeshes.empty()) fatal("Cannot make the skybox mesh");
    vertexDescriptor = mesh->vertexDescriptor;
    makePipeline();
    depthStencilState = makeDepthStencilState(true, gpu::CompareFunction::lessEqual);
}

void SkyboxRenderer::makePipeline() {
    try {
        gpu::FunctionConstantValues constants;
        constants.setBool("redModeFlag", redModeFlag);
        gpu::RenderPipelineDescriptor d;
        d.label = "skybox";
        d.colorAttachment.pixelFormat = currentColorPixelFormat();
        d.colorAttachment.blendingEnabled = true;
        d.colorAttachment.rgbBlendOperation = gpu::BlendOperation::add;
        d.colorAttachment.sourceRGBBlendFactor = gpu::BlendFactor::sourceAlpha;
        d.colorAttachment.destinationRGBBlendFactor = gpu::BlendFactor::oneMinusSourceAlpha;
        d.depthAttachmentPixelFormat = gpu::PixelFormat::depth32Float;
        d.vertexFunction = metalLibrary().makeFunction("vertexSkybox");
        d.fragmentFunction = metalLibrary().makeFunction("fragmentSkybox", constants);
        if (!d.vertexFunction || !d.fragmentFunction) fatal("No skybox shader functions");
        d.vertexDescriptor = vertexDescriptor;
        pipelineState = metalDevice().makeRenderPipelineState(d);
    } catch (const gpu::GpuError& e) {
        fatal(e.what());
    }
    if (!pipelineState) fatal("Cannot make the skybox pipeline");
}

void SkyboxRenderer::draw(const std::shared_ptr<gpu::Texture>& texture, gpu::RenderCommandEncoder& encoder,
                          const Camera& camera, const Mat4d& orientation, double alpha) {
    encoder.pushDebugGroup("Skybox");
    encoder.setRenderPipelineState(pipelineState);
    encoder.setVertexBuffer(mesh->vertexBuffer, 0, 0);

    Camera c = camera;
    c.zNear = 0.25;
    c.zFar = 5;
    c.needsUpdate = true;
    c.updateMatrices();
    const Float4x4 mvp =
        (c.metalProjectionMatrix() * lookAtMatrix(c.forward, c.up) * orientation).toFloat4x4();
    const Vec4f colour(1.0f, 1.0f, 1.0f, float(alpha));
    encoder.setVertexBytes(&mvp, sizeof mvp, 1);
    encoder.setVertexBytes(&colour, sizeof colour, 2);
    encoder.setFragmentTexture(texture, 20);
    const Submesh& submesh = mesh->submeshes.front();
    encoder.drawIndexedPrimitives(submesh.primitiveType, submesh.indexCount, submesh.indexType,
                                  submesh.indexBuffer, 0);
    encoder.popDebugGroup();
}

} // namespace orvella
