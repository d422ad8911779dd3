#pragma once
// Coordinate grids around the eye: twelve great circles through the poles (every 15 degrees) and the
// parallels from +80 to -80 degrees latitude every 10 degrees, or a single great circle (the ecliptic
// line), in any frame. The unit-sphere geometry is uploaded once and drawn as instanced line quads.
//
// Also the screen-space arcs and the red finder reticle of three rings at the screen centre.

#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/Mat.h"
#include "foundation/Vec.h"
#include "gpu/Buffer.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "render/Camera.h"
#include "render/RenderContext.h"
#include "render/ShaderTypes.h"

namespace orvella {

namespace GridRenderer {

// A segment count and the GPU buffer of the segments (w = 1), made once.
struct SegmentBuffer {
    std::size_t count = 0;
    std::shared_ptr<gpu::Buffer> buffer;
};

// Meridians then parallels on the unit sphere with polar axis z: 288 + 3060 = 3348 segments.
std::vector<LineSegment> makeGridSegments();
// The great circle z = 0 in 180 segments of 2 degrees.
std::vector<LineSegment> makeCircleSegments();
const SegmentBuffer& gridSegments();
const SegmentBuffer& circleSegments();

// (50, 48, 82) / 255 at alpha 0.45, 2 points wide.
inline const Vec4f kGridColor(0.19607843f, 0.1882353f, 0.32156864f, 0.45f);
// 1 point wide.
inline const Vec4f kCircleColor(0.75f, 0.75f, 0.22f, 0.5f);

// Draws the grid (or the single circle) centred on the eye. The upper 3 x 3 of `frame` turns frame
// coordinates into scene directions.
void draw(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline, gpu::RenderCommandEncoder& encoder,
          const Camera& camera, bool singleCircle, const Float4x4& frame);

} // namespace GridRenderer

// The segments of an arc: n pieces from start to end (radians) of centre + u cos t + v sin t.
std::vector<LineSegment> arcSegments(int n, const Vec2f& center, const Vec2f& u, const Vec2f& v, float start,
                                     float end);
// Draws the arc in the context's coordinates (its matrix and viewport size) with the always-red arc
// pipeline; the context must have an encoder.
void drawArc(RenderContext& context, int n, const Vec2f& center, const Vec2f& u, const Vec2f& v, float start,
             float end, const Vec4f& color, float width);
// Radians per screen point of the camera.
double telradAnglePerPoint(const Camera& camera);
// The finder reticle: rings of 0.5, 2 and 4 degrees across at the screen centre, the outer two broken at
// 0, 90, 180 and 270 degrees; always red.
void renderTelrad(gpu::RenderCommandEncoder& encoder, const Camera& camera);

} // namespace orvella
