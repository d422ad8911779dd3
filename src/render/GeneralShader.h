#pragma once
// The one pipeline family for lit, textured meshes (spheroids, rings, atmospheres, comet sprites): the
// "vertex_general" / "fragment_general" pair specialised by five Boolean constants, with the vertex
// layout and blend factors of its user. Pipeline states live in the shared "pipelineStateCache", so
// every model with equal parameters shares one. A draw binds one mesh, the matrices, the lights and
// eclipsers, the reflectance and up to four textures as inline bytes, and issues one indexed draw.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/Cache.h"
#include "foundation/Mat.h"
#include "foundation/Vec.h"
#include "gpu/Device.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "gpu/Texture.h"
#include "render/Mesh.h"
#include "render/ShaderTypes.h"

namespace orvella {

class GeneralShader {
public:
    struct PipelineParameters {
        bool specularMapFlag = false; // "specularFlag"
        bool darkMapFlag = false;     // "darkSideFlag"
        bool normalMapFlag = false;   // "normalMapFlag"
        bool cubeMapFlag = false;     // "cubeMapFlag"
        bool redModeFlag = false;     // "redModeFlag"
        std::shared_ptr<gpu::VertexDescriptor> vertexDescriptor;
        gpu::BlendFactor sourceRGBBlendFactor = gpu::BlendFactor::sourceAlpha;
        gpu::BlendFactor destinationRGBBlendFactor = gpu::BlendFactor::oneMinusSourceAlpha;

        // Equal when the flags and factors are and the vertex layouts are equal by value.
        bool operator==(const PipelineParameters& o) const;
        std::size_t hash() const;
        // The cache key: equal parameters give equal keys.
        std::string key() const;
    };

    GeneralShader() = default;
    // Obtains the pipeline state through the cache, on the given device or, when none is given, the
    // system's default device.
    GeneralShader(gpu::Device* device, const PipelineParameters& parameters);

    gpu::Device* device = nullptr;
    std::shared_ptr<gpu::RenderPipelineState> pipelineState;
    std::optional<PipelineParameters> pipelineParameters;

    static std::shared_ptr<gpu::RenderPipelineState> pipelineStateFor(gpu::Device& device,
                                                                      const PipelineParameters& parameters);
    // The shared cache of pipeline states by parameters, "pipelineStateCache".
    static Cache& pipelineStateCache();
    // A new pipeline state in the current colour pixel format with a Depth32Float depth attachment.
    // Failure stops the program.
    static std::shared_ptr<gpu::RenderPipelineState> makePipelineState(gpu::Device& device,
                                                                       const PipelineParameters& parameters);

    // Draws the mesh's first submesh as triangles. Lists are bound as their records (one zero record
    // when empty) with their counts. A map flag that is set with its texture absent logs
    // "specularTexture is nil", "darkTexture is nil" or "normalTexture is nil" and draws nothing.
    void draw(gpu::RenderCommandEncoder& encoder, const Mesh& mesh, const Mat4d& modelMatrix,
              const Mat4d& viewMatrix, const Mat4d& projectionMatrix, const Mat3d& normalMatrix,
              const std::vector<Light>& lights, const std::shared_ptr<gpu::Texture>& baseTexture,
              const Vec3d& eyePosition, float reflectanceMultiplier,
              const std::shared_ptr<gpu::Texture>& specularTexture,
              const std::shared_ptr<gpu::Texture>& darkTexture,
              const std::shared_ptr<gpu::Texture>& normalTexture, gpu::CullMode cullMode,
              const std::vector<Eclipser>& eclipsers) const;

    // The transpose of the inverse of the model matrix's upper-left 3x3.
    static Mat3d normalMatrix(const Mat4d& modelMatrix);
};

} // namespace orvella
