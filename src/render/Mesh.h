#pragma once
// The fixed GPU meshes of the 3D models: a unit square, a unit disc and a unit sphere. Each is one
// vertex buffer (48-byte vertices), its vertex layout and one submesh of 32-bit indexed triangles. The
// shared ones are made once on the default device: the square for the comet sprites, the sphere for
// every spheroid, one disc for every ring system and another for every atmosphere.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Vec.h"
#include "gpu/Buffer.h"
#include "gpu/Device.h"
#include "gpu/GpuTypes.h"
#include "gpu/RenderPipelineState.h"

namespace orvella {

struct Submesh {
    gpu::PrimitiveType primitiveType = gpu::PrimitiveType::triangle;
    int indexCount = 0;
    gpu::IndexType indexType = gpu::IndexType::uint32;
    std::shared_ptr<gpu::Buffer> indexBuffer;
    std::size_t indexBufferOffset = 0;
};

class Mesh {
public:
    // One vertex: position (w = 1) at byte 0, normal at 16, then uv (square and disc, attribute 3) or
    // tangent (sphere, attribute 2) at 32. A float3 occupies 16 bytes.
    struct Vertex {
        Vec4f position;
        Vec4f normal;
        Vec4f third; // uv in x, y, or the tangent in x, y, z
    };
    static_assert(sizeof(Vertex) == 48);

    std::shared_ptr<gpu::Buffer> vertexBuffer;
    int vertexCount = 0;
    // Shared by every pipeline that draws this mesh.
    std::shared_ptr<gpu::VertexDescriptor> vertexDescriptor;
    std::vector<Submesh> submeshes;

    // The unit square x, y in [-1, 1] at z = 0 facing +z: 4 vertices, 2 triangles.
    static std::shared_ptr<Mesh> quad(gpu::Device& device);
    // The unit disc at z = 0: the centre and 64 rim vertices, 64 triangles; uv runs from v = 0 at the
    // centre to v = 1 on the rim. With the atmosphere flag the rim normals lean outwards and back.
    static std::shared_ptr<Mesh> rings(gpu::Device& device, bool atmosphere);
    // The unit sphere: 32 columns of longitude by 32 rows from pole to pole, 1984 triangles, with
    // tangents along the parallels and no texture coordinate.
    static std::shared_ptr<Mesh> sphereWithTangents(gpu::Device& device);

    // The square on the default device, made once.
    static const std::shared_ptr<Mesh>& sharedQuad();

    // The layouts: position 0, normal 1, uv 3; and position 0, normal 1, tangent 2. Stride 48.
    static std::shared_ptr<gpu::VertexDescriptor> uvVertexDescriptor();
    static std::shared_ptr<gpu::VertexDescriptor> tangentVertexDescriptor();

    // The CPU-side arrays behind a mesh's buffers.
    const Vertex* vertices() const;
    const std::uint32_t* indices() const;

    static std::shared_ptr<Mesh> make(gpu::Device& device, const std::vector<Vertex>& vertices,
                                      const std::vector<std::uint32_t>& indices,
                                      std::shared_ptr<gpu::VertexDescriptor> descriptor);
};

} // namespace orvella
