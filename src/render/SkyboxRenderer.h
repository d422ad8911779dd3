#pragma once
// A textured box centred on the eye, for what lies at infinity: the Milky Way background and the
// horizon overlay, each drawn with its own texture, orientation and opacity. Only the camera's
// orientation counts, never its position.
//
// The box has extent 1 (faces at 0.5 from the eye) with inward normals. One picture covers all six
// faces: it is cut into six equal columns, in order the faces +X, -X, +Y, -Y, +Z, -Z of the box's own
// frame (before the orientation turns it). Seen from inside, each column's left-to-right and
// bottom-to-top run: +X: -y, +z; -X: +y, +z; +Y: +x, +z; -Y: -x, +z; +Z: -x, +y; -Z: +x, +y.

#include <memory>

#include "foundation/Mat.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "gpu/Texture.h"
#include "render/Camera.h"
#include "render/Mesh.h"

namespace orvella {

class SkyboxRenderer {
public:
    // Builds the box, keeps its vertex layout and makes the pipeline (red mode off) and the
    // depth-stencil state. Needs the current colour pixel format.
    SkyboxRenderer();

    // The box mesh of the layout above: 24 vertices, 36 indices.
    static std::shared_ptr<Mesh> makeBoxMesh(gpu::Device& device);

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<gpu::RenderPipelineState> pipelineState;
    // Compare less-or-equal, depth writes on; for whoever draws with the box (the encoder's state is
    // left alone by draw).
    std::shared_ptr<gpu::DepthStencilState> depthStencilState;
    std::shared_ptr<gpu::VertexDescriptor> vertexDescriptor;
    bool redModeFlag = false;

    // Rebuilds the pipeline for `redModeFlag`; a failure stops the program.
    void makePipeline();
    // The box with the texture; `orientation` turns the box's frame into the scene frame (its upper
    // 3 x 3), alpha is the opacity (1: the texture as it is).
    void draw(const std::shared_ptr<gpu::Texture>& texture, gpu::RenderCommandEncoder& encoder,
              const Camera& camera, const Mat4d& orientation, double alpha);
};

} // namespace orvella
