#pragma once
// What every per-kind renderer shares: the current colour pixel format, the two general pipelines
// (coloured line segments and textured quads), the depth reset before 3D models, the record that
// carries drawing parameters into overlay helpers, and buffer-size helpers.

#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Fatal.h"
#include "foundation/Mat.h"
#include "foundation/Vec.h"
#include "gpu/Device.h"
#include "gpu/Library.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "render/ShaderTypes.h"

namespace orvella {

// The colour format of every pipeline: that of the most recently created renderer. Asking before one
// was set stops the program.
gpu::PixelFormat currentColorPixelFormat();
void setCurrentColorPixelFormat(gpu::PixelFormat format);

// The Lines pipeline ("vertexLines" / "fragmentLines") and the Textured pipeline ("vertexTextured" /
// "fragmentTextured"): alpha blending, Depth32Float, specialised by "redModeFlag". Failure stops the
// program.
std::shared_ptr<gpu::RenderPipelineState> makeLinesPipelineState(bool redMode);
std::shared_ptr<gpu::RenderPipelineState> makeTexturedPipelineState(bool redMode);

// Resets every pixel's depth to the far value inside the current pass.
void clearDepth(gpu::RenderCommandEncoder* encoder);

// Screen points (origin bottom-left) to clip space at depth 0.5.
Float4x4 pixelOrthographicMatrix(double width, double height);

// The boundary vertex list (x1, y1, z1, x2, y2, z2 per segment) as line segments; a length that is not
// a multiple of six stops the program.
std::vector<LineSegment> lineSegmentsFromVertices(const std::vector<float>& vertices);

// Drawing parameters handed to overlay helpers for one drawing call.
class RenderContext {
public:
    // device = the encoder's device, library = the shader library, viewport (0, 0), red mode off.
    RenderContext(gpu::RenderCommandEncoder* encoder, const Float4x4& matrix);
    // As above with the viewport in points and the point-to-clip matrix.
    RenderContext(gpu::RenderCommandEncoder* encoder, double width, double height);

    gpu::Device* device = nullptr;
    gpu::RenderCommandEncoder* encoder = nullptr;
    Float4x4 matrix;
    Vec2f viewportSize{0.0f, 0.0f};
    std::map<std::string, std::shared_ptr<gpu::RenderPipelineState>> pipelineStates;
    const gpu::Library* library = nullptr;

    bool redModeFlag() const { return redModeFlag_; }
    // A different value empties `pipelineStates`.
    void setRedModeFlag(bool value);

    // The stored pipeline under the key, else a new Textured pipeline for the current red mode.
    std::shared_ptr<gpu::RenderPipelineState> pipelineState(const std::string& key);

private:
    bool redModeFlag_ = false;
};

// Bytes of an array for a GPU buffer: count x stride, stopping the program on overflow.
template <typename T> constexpr std::size_t strideOf() {
    return sizeof(T);
}
template <typename T> std::size_t byteLength(const std::vector<T>& array) {
    if (!array.empty() && array.size() > std::numeric_limits<std::size_t>::max() / strideOf<T>())
        fatal("Buffer length overflows");
    return array.size() * strideOf<T>();
}

} // namespace orvella
