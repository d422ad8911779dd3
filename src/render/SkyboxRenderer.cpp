#include "render/SkyboxRenderer.h"

#include <algorithm>
#include <cmath>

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
    FaceBands whole;
    whole.fill(std::pair{0.0f, 1.0f});
    return makeBoxMesh(device, whole);
}

std::shared_ptr<Mesh> SkyboxRenderer::makeBoxMesh(gpu::Device& device, const FaceBands& bands) {
    std::vector<Mesh::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int f = 0; f < 6; ++f) {
        if (!bands[std::size_t(f)]) continue;
        const auto [t0, t1] = *bands[std::size_t(f)];
        const Face& face = kFaces[f];
        const auto base = std::uint32_t(vertices.size());
        for (int j = 0; j < 2; ++j)
            for (int s = 0; s < 2; ++s) {
                const double t = j == 0 ? t0 : t1;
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
    if (indices.empty()) return nullptr;
    return Mesh::make(device, vertices, indices, Mesh::uvVertexDescriptor());
}

SkyboxRenderer::Coverage SkyboxRenderer::coverage(const std::uint8_t* rgba, int width, int height) {
    Coverage c;
    if (!rgba || width <= 0 || height <= 0) {
        c.bands.fill(std::pair{0.0f, 1.0f});
        return c;
    }
    for (int f = 0; f < 6; ++f) {
        // The face's columns and one more on each side: the filter reaches across the seams.
        const int x0 = std::max(0, int(std::floor(double(f) * width / 6)) - 1);
        const int x1 = std::min(width, int(std::ceil(double(f + 1) * width / 6)) + 1);
        int first = -1, last = -1;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = rgba + std::size_t(y) * std::size_t(width) * 4;
            bool any = false;
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t a = row[std::size_t(x) * 4 + 3];
                any = any || a != 0;
                c.opaque = c.opaque && a == 255;
            }
            if (!any) continue;
            if (first < 0) first = y;
            last = y;
        }
        if (first < 0) continue;
        // A fragment between two texel rows blends both: keep one row of margin each way.
        const float t0 = first <= 1 ? 0.0f : float(first - 1) / float(height);
        const float t1 = last + 2 >= height ? 1.0f : float(last + 2) / float(height);
        c.bands[std::size_t(f)] = std::pair{t0, t1};
    }
    return c;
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
        d.label = "skybox: opaque";
        d.colorAttachment.blendingEnabled = false;
        opaquePipelineState = metalDevice().makeRenderPipelineState(d);
    } catch (const gpu::GpuError& e) {
        fatal(e.what());
    }
    if (!pipelineState) fatal("Cannot make the skybox pipeline");
}

void SkyboxRenderer::draw(const std::shared_ptr<gpu::Texture>& texture, gpu::RenderCommandEncoder& encoder,
                          const Camera& camera, const Mat4d& orientation, double alpha) {
    const Shape& shape = shapeFor(texture);
    if (!shape.mesh) return; // nothing of the picture shows
    encoder.pushDebugGroup("Skybox");
    encoder.setRenderPipelineState(shape.opaque && alpha >= 1 && opaquePipelineState ? opaquePipelineState
                                                                                     : pipelineState);
    encoder.setVertexBuffer(shape.mesh->vertexBuffer, 0, 0);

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
    const Submesh& submesh = shape.mesh->submeshes.front();
    encoder.drawIndexedPrimitives(submesh.primitiveType, submesh.indexCount, submesh.indexType,
                                  submesh.indexBuffer, 0);
    encoder.popDebugGroup();
}

const SkyboxRenderer::Shape& SkyboxRenderer::shapeFor(const std::shared_ptr<gpu::Texture>& texture) {
    auto it = shapes_.find(texture.get());
    if (it != shapes_.end() && it->second.texture.lock() == texture) return it->second;
    Shape shape;
    shape.texture = texture;
    shape.mesh = mesh;
    if (texture && texture->knownOpaque) {
        shape.opaque = true;
    } else if (texture && texture->textureType() == gpu::TextureType::type2D &&
               texture->pixelFormat() == gpu::PixelFormat::rgba8Unorm) {
        // Read once per texture: the box is then cut to where the picture shows.
        const std::vector<std::uint8_t> bytes = texture->getBytes(0, 0);
        const Coverage c = coverage(bytes.data(), texture->width(), texture->height());
        shape.opaque = c.opaque;
        bool whole = true;
        for (const auto& band : c.bands)
            whole = whole && band && band->first == 0.0f && band->second == 1.0f;
        if (!whole) shape.mesh = makeBoxMesh(metalDevice(), c.bands);
    }
    return shapes_[texture.get()] = std::move(shape);
}

} // namespace orvella
