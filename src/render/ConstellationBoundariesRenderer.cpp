#include "render/ConstellationBoundariesRenderer.h"

#include "foundation/Fatal.h"
#include "render/ConstellationLinesRenderer.h"
#include "render/GpuGlobals.h"
#include "render/RenderContext.h"

namespace orvella::ConstellationBoundariesRenderer {

SegmentBuffer makeSegmentBuffer(const ConstellationBoundaries& boundaries) {
    std::vector<float> vertices = boundaries.vertices;
    vertices.resize(vertices.size() - vertices.size() % 6);
    const std::vector<LineSegment> segments = lineSegmentsFromVertices(vertices);
    SegmentBuffer result;
    result.count = segments.size();
    // A buffer of one empty segment keeps the binding valid when there are none.
    const LineSegment empty{};
    result.buffer = segments.empty() ? metalDevice().makeBuffer(&empty, sizeof empty)
                                     : metalDevice().makeBuffer(segments.data(), byteLength(segments));
    if (!result.buffer) fatal("Cannot make the constellation boundary buffer");
    return result;
}

const SegmentBuffer& segmentBuffer() {
    static const SegmentBuffer buffer = makeSegmentBuffer(ConstellationBoundaries::shared());
    return buffer;
}

void draw(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline, gpu::RenderCommandEncoder& encoder,
          const Camera& camera) {
    draw(linesPipeline, encoder, camera, segmentBuffer());
}

void draw(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline, gpu::RenderCommandEncoder& encoder,
          const Camera& camera, const SegmentBuffer& segments) {
    ConstellationLinesRenderer::encodeSegments(linesPipeline, encoder, camera, "ConstellationBoundaries",
                                               segments.buffer, std::int64_t(segments.count));
}

} // namespace orvella::ConstellationBoundariesRenderer
