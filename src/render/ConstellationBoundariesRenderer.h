#pragma once
// The constellation boundaries: one instanced draw of line quads (Lines pipeline) from a buffer of
// segments made once from ConstellationBoundaries::shared().

#include <memory>

#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "render/Camera.h"
#include "render/GridRenderer.h"
#include "sky/ConstellationBoundaries.h"

namespace orvella {

namespace ConstellationBoundariesRenderer {

using SegmentBuffer = GridRenderer::SegmentBuffer;

// The segments of a boundary set in a GPU buffer; a last unpaired point is left out.
SegmentBuffer makeSegmentBuffer(const ConstellationBoundaries& boundaries);
// The buffer of the shared boundaries, made on first use.
const SegmentBuffer& segmentBuffer();

void draw(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline, gpu::RenderCommandEncoder& encoder,
          const Camera& camera);
// The same with a given buffer.
void draw(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline, gpu::RenderCommandEncoder& encoder,
          const Camera& camera, const SegmentBuffer& segments);

} // namespace ConstellationBoundariesRenderer

} // namespace orvella
