#include "render/Mesh.h"

#include <cmath>

#include "render/GpuGlobals.h"

namespace orvella {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;

std::shared_ptr<gpu::VertexDescriptor> descriptorWithThird(int attribute, gpu::VertexFormat format) {
    auto d = std::make_shared<gpu::VertexDescriptor>();
    d->attributes[0] = {gpu::VertexFormat::float4, 0, 0};
    d->attributes[1] = {gpu::VertexFormat::float3, 16, 0};
    d->attributes[attribute] = {format, 32, 0};
    d->layouts[0] = {sizeof(Mesh::Vertex), gpu::VertexStepFunction::perVertex, 1};
    return d;
}

} // namespace

std::shared_ptr<gpu::VertexDescriptor> Mesh::uvVertexDescriptor() {
    return descriptorWithThird(3, gpu::VertexFormat::float2);
}

std::shared_ptr<gpu::VertexDescriptor> Mesh::tangentVertexDescriptor() {
    return descriptorWithThird(2, gpu::VertexFormat::float3);
}

std::shared_ptr<Mesh> Mesh::make(gpu::Device& device, const std::vector<Vertex>& vertices,
                                 const std::vector<std::uint32_t>& indices,
                                 std::shared_ptr<gpu::VertexDescriptor> descriptor) {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertexBuffer = device.makeBuffer(vertices.data(), vertices.size() * sizeof(Vertex));
    mesh->vertexCount = int(vertices.size());
    mesh->vertexDescriptor = std::move(descriptor);
    Submesh sub;
    sub.indexCount = int(indices.size());
    sub.indexBuffer = device.makeBuffer(indices.data(), indices.size() * sizeof(std::uint32_t));
    mesh->submeshes.push_back(std::move(sub));
    return mesh;
}

const Mesh::Vertex* Mesh::vertices() const {
    return static_cast<const Vertex*>(vertexBuffer->contents());
}

const std::uint32_t* Mesh::indices() const {
    return static_cast<const std::uint32_t*>(submeshes.front().indexBuffer->contents());
}

std::shared_ptr<Mesh> Mesh::quad(gpu::Device& device) {
    const Vec4f n(0.0f, 0.0f, 1.0f, 0.0f);
    const std::vector<Vertex> v = {{Vec4f(-1.0f, -1.0f, 0.0f, 1.0f), n, Vec4f(0.0f, 0.0f, 0.0f, 0.0f)},
                                   {Vec4f(-1.0f, 1.0f, 0.0f, 1.0f), n, Vec4f(0.0f, 1.0f, 0.0f, 0.0f)},
                                   {Vec4f(1.0f, -1.0f, 0.0f, 1.0f), n, Vec4f(1.0f, 0.0f, 0.0f, 0.0f)},
                                   {Vec4f(1.0f, 1.0f, 0.0f, 1.0f), n, Vec4f(1.0f, 1.0f, 0.0f, 0.0f)}};
    return make(device, v, {0, 1, 2, 1, 3, 2}, uvVertexDescriptor());
}

std::shared_ptr<Mesh> Mesh::rings(gpu::Device& device, bool atmosphere) {
    constexpr int kRim = 64;
    std::vector<Vertex> v;
    v.reserve(kRim + 1);
    v.push_back(
        {Vec4f(0.0f, 0.0f, 0.0f, 1.0f), Vec4f(0.0f, 0.0f, 1.0f, 0.0f), Vec4f(0.0f, 0.0f, 0.0f, 0.0f)});
    for (int k = 0; k < kRim; ++k) {
        const float a = float(k) * kTwoPi * (1.0f / kRim);
        const float c = std::cos(a), s = std::sin(a);
        const Vec4f normal = atmosphere ? Vec4f(c, s, -0.25f, 0.0f) : Vec4f(0.0f, 0.0f, 1.0f, 0.0f);
        v.push_back({Vec4f(c, s, 0.0f, 1.0f), normal, Vec4f(0.0f, 1.0f, 0.0f, 0.0f)});
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(3 * kRim);
    for (std::uint32_t k = 1; k <= kRim; ++k) {
        indices.push_back(0);
        indices.push_back(k);
        indices.push_back(k % kRim + 1);
    }
    return make(device, v, indices, uvVertexDescriptor());
}

std::shared_ptr<Mesh> Mesh::sphereWithTangents(gpu::Device& device) {
    constexpr int kColumns = 32, kRows = 32;
    std::vector<Vertex> v;
    v.reserve(kColumns * kRows);
    for (int j = 0; j < kColumns; ++j) {
        const float lambda = float(j) * kTwoPi * (1.0f / kColumns);
        const float cl = std::cos(lambda), sl = std::sin(lambda);
        for (int i = 0; i < kRows; ++i) {
            const float phi = float(i) * kPi / float(kRows - 1);
            const float sp = std::sin(phi), cp = std::cos(phi);
            v.push_back({Vec4f(cl * sp, sl * sp, cp, 1.0f), Vec4f(cl * sp, sl * sp, cp, 0.0f),
                         Vec4f(-sl, cl, 0.0f, 0.0f)});
        }
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(std::size_t(kColumns) * (kRows - 1) * 6);
    for (std::uint32_t c = 0; c < kColumns; ++c) {
        const std::uint32_t a = kRows * c, b = kRows * ((c + 1) % kColumns);
        for (std::uint32_t i = 0; i + 1 < kRows; ++i) {
            indices.insert(indices.end(), {a + i, b + i, a + i + 1});
            indices.insert(indices.end(), {b + i, b + i + 1, a + i + 1});
        }
    }
    return make(device, v, indices, tangentVertexDescriptor());
}

const std::shared_ptr<Mesh>& Mesh::sharedQuad() {
    static const std::shared_ptr<Mesh> mesh = quad(metalDevice());
    return mesh;
}

} // namespace orvella
