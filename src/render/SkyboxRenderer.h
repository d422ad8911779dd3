#pragma once
// A textured box centred on the eye, for what lies at infinity: the Milky Way background and the
// horizon overlay, each drawn with its own texture, orientation and opacity. Only the camera's
// orientation counts, never its position.
//
// The box has extent 1 (faces at 0.5 from the eye) with inward normals. One picture covers all six
// faces: it is cut into six equal columns, in order the faces +X, -X, +Y, -Y, +Z, -Z of the box's own
// frame (before the orientation turns it). Seen from inside, each column's left-to-right and
// bottom-to-top run: +X: -y, +z; -X: +y, +z; +Y: +x, +z; -Y: -x, +z; +Z: -x, +y; -Z: +x, +y.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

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
    // The part of each face a picture covers: per face the band of texture rows [t0, t1] (0 bottom,
    // 1 top) outside which the picture, filtered, is fully transparent; a face with no band is left
    // out. A band of (0, 1) is the whole face.
    using FaceBands = std::array<std::optional<std::pair<float, float>>, 6>;
    static std::shared_ptr<Mesh> makeBoxMesh(gpu::Device& device, const FaceBands& bands);
    // The bands of a picture laid out as above (RGBA8 rows, row 0 at t = 0), one texel of margin kept
    // for the linear filter, and whether every texel is opaque.
    struct Coverage {
        FaceBands bands;
        bool opaque = true;
    };
    static Coverage coverage(const std::uint8_t* rgba, int width, int height);

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<gpu::RenderPipelineState> pipelineState;
    // The same without blending: an opaque picture at full opacity gives the same pixels without
    // reading the frame back.
    std::shared_ptr<gpu::RenderPipelineState> opaquePipelineState;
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

private:
    // What each texture drawn so far covers, and the box cut down to that (the full box when the
    // picture covers every face).
    struct Shape {
        std::weak_ptr<gpu::Texture> texture;
        bool opaque = false;
        std::shared_ptr<Mesh> mesh;
    };
    const Shape& shapeFor(const std::shared_ptr<gpu::Texture>& texture);
    std::map<const gpu::Texture*, Shape> shapes_;
};

} // namespace orvella
