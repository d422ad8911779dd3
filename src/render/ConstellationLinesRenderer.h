#pragma once
// The stick figures of the current line style: one instanced draw of line quads (Lines pipeline) from a
// GPU buffer made from Constellation::lineVertices() on the first draw after every load of a style.

#include <cstdint>
#include <memory>
#include <string>

#include "gpu/Buffer.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "render/Camera.h"

namespace orvella {

namespace ConstellationLinesRenderer {

// Projection x view of a camera copy with near 0.5 and far 1e5 light-years (the position included).
Float4x4 lineMatrix(const Camera& camera);

// The points a figure line leaves open at each star it joins, so the star's core and halo stay clear.
inline constexpr float kConstellationLineEndGap = 7;

// Draws `segmentCount` segments (pairs of (x, y, z, 1) points) from `buffer` in a debug group of that
// name, 2 points wide in the constellation line colour, each open for `endGap` points at both ends.
// Shared with the boundaries.
void encodeSegments(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline,
                    gpu::RenderCommandEncoder& encoder, const Camera& camera, const std::string& debugGroup,
                    const std::shared_ptr<gpu::Buffer>& buffer, std::int64_t segmentCount, float endGap = 0);

// The figures; nothing without vertices. An odd vertex count leaves the last vertex out.
void draw(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline, gpu::RenderCommandEncoder& encoder,
          const Camera& camera);

// The buffer made from the vertices, or nothing before the first draw.
const std::shared_ptr<gpu::Buffer>& lineVertexBuffer();

} // namespace ConstellationLinesRenderer

} // namespace orvella
