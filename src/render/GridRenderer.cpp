#include "render/GridRenderer.h"

#include <cmath>
#include <numbers>

#include "foundation/Fatal.h"
#include "render/GpuGlobals.h"

namespace orvella {

namespace GridRenderer {

namespace {
constexpr double kDegree = std::numbers::pi / 180;

Vec4f point(double x, double y, double z) {
    return Vec4f(float(x), float(y), float(z), 1.0f);
}

SegmentBuffer upload(const std::vector<LineSegment>& segments) {
    SegmentBuffer result;
    result.count = segments.size();
    result.buffer = metalDevice().makeBuffer(segments.data(), byteLength(segments));
    if (!result.buffer) fatal("Cannot make the grid segment buffer");
    return result;
}
} // namespace

std::vector<LineSegment> makeGridSegments() {
    std::vector<LineSegment> segments;
    // Meridians: each great circle through the poles covers the meridians at a and a + 180 degrees.
    for (int i = 0; i * 15.0 < 172.5; ++i) {
        double a = i * 15 * kDegree;
        for (int j = 0; j * 15.0 < 352.5; ++j) {
            double c0 = j * 15 * kDegree, c1 = (j * 15 + 15) * kDegree;
            segments.push_back({point(std::cos(a) * std::sin(c0), std::sin(a) * std::sin(c0), std::cos(c0)),
                                point(std::cos(a) * std::sin(c1), std::sin(a) * std::sin(c1), std::cos(c1))});
        }
    }
    // Parallels at polar angles 10 to 170 degrees.
    for (int j = 0; 10.0 + j * 10.0 < 175; ++j) {
        double b = (10 + j * 10) * kDegree;
        for (int k = 0; k * 2.0 < 359; ++k) {
            double d0 = k * 2 * kDegree, d1 = (k * 2 + 2) * kDegree;
            segments.push_back({point(std::sin(b) * std::cos(d0), std::sin(b) * std::sin(d0), std::cos(b)),
                                point(std::sin(b) * std::cos(d1), std::sin(b) * std::sin(d1), std::cos(b))});
        }
    }
    return segments;
}

std::vector<LineSegment> makeCircleSegments() {
    std::vector<LineSegment> segments;
    for (int k = 0; k * 2.0 < 359; ++k) {
        double a0 = k * 2 * kDegree, a1 = (k * 2 + 2) * kDegree;
        segments.push_back({point(std::cos(a0), std::sin(a0), 0), point(std::cos(a1), std::sin(a1), 0)});
    }
    return segments;
}

const SegmentBuffer& gridSegments() {
    static const SegmentBuffer buffer = upload(makeGridSegments());
    return buffer;
}

const SegmentBuffer& circleSegments() {
    static const SegmentBuffer buffer = upload(makeCircleSegments());
    return buffer;
}

void draw(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline, gpu::RenderCommandEncoder& encoder,
          const Camera& camera, bool singleCircle, const Float4x4& frame) {
    if (!linesPipeline) fatal("No lines pipeline for the grid");
    Camera c = camera;
    c.zNear = 0.05;
    c.zFar = 4;
    c.needsUpdate = true;
    const Float4x4 mvp =
        (c.metalProjectionMatrix() * c.viewRotationMatrix() * Mat4d::fromFloat4x4(frame)).toFloat4x4();

    encoder.pushDebugGroup("GridRenderer");
    encoder.setRenderPipelineState(linesPipeline);
    encoder.setVertexBytes(&mvp, sizeof mvp, 0);
    const SegmentBuffer& segments = singleCircle ? circleSegments() : gridSegments();
    LineUniforms uniforms;
    uniforms.viewportSize =
        Vec2f(float(c.screenWidth / c.scaleFactor), float(c.screenHeight / c.scaleFactor));
    uniforms.lineWidth = singleCircle ? 1.0f : 2.0f;
    uniforms.color = singleCircle ? kCircleColor : kGridColor;
    encoder.setVertexBuffer(segments.buffer, 0, 1);
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 2);
    encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4, int(segments.count));
    encoder.popDebugGroup();
}

} // namespace GridRenderer

namespace {
const std::shared_ptr<gpu::RenderPipelineState>& arcPipeline() {
    // The finder is always red, whatever the night-vision setting.
    static const auto pipeline = makeLinesPipelineState(true);
    return pipeline;
}
} // namespace

std::vector<LineSegment> arcSegments(int n, const Vec2f& center, const Vec2f& u, const Vec2f& v, float start,
                                     float end) {
    std::vector<LineSegment> segments;
    segments.reserve(std::size_t(std::max(n, 0)));
    auto at = [&](float t) {
        Vec2f p = center + u * std::cos(t) + v * std::sin(t);
        return Vec4f(p[0], p[1], 0.0f, 1.0f);
    };
    for (int i = 0; i < n; ++i) {
        float t0 = (end - start) * float(i) / float(n) + start;
        float t1 = (end - start) * float(i + 1) / float(n) + start;
        segments.push_back({at(t0), at(t1)});
    }
    return segments;
}

void drawArc(RenderContext& context, int n, const Vec2f& center, const Vec2f& u, const Vec2f& v, float start,
             float end, const Vec4f& color, float width) {
    if (n <= 0) return;
    std::vector<LineSegment> segments = arcSegments(n, center, u, v, start, end);
    if (!context.encoder) fatal("drawArc needs an encoder");
    gpu::RenderCommandEncoder& encoder = *context.encoder;
    encoder.setRenderPipelineState(arcPipeline());
    encoder.setVertexBytes(&context.matrix, sizeof context.matrix, 0);
    encoder.setVertexBytes(segments.data(), byteLength(segments), 1);
    LineUniforms uniforms;
    uniforms.viewportSize = context.viewportSize;
    uniforms.lineWidth = width;
    uniforms.color = color;
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 2);
    encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4, n);
}

double telradAnglePerPoint(const Camera& camera) {
    return camera.scaleFactor * camera.fieldOfView / std::max(camera.screenWidth, camera.screenHeight);
}

void renderTelrad(gpu::RenderCommandEncoder& encoder, const Camera& camera) {
    const double w = camera.screenWidth / camera.scaleFactor, h = camera.screenHeight / camera.scaleFactor;
    RenderContext context(&encoder, w, h);
    const double g = telradAnglePerPoint(camera);
    const Vec2f center(float(w / 2), float(h / 2));
    const Vec4f red(1.0f, 0.0f, 0.0f, 1.0f);
    constexpr double kDegree = std::numbers::pi / 180;

    float r = float(0.004363323129985824 / g);
    drawArc(context, 40, center, Vec2f(r, 0.0f), Vec2f(0.0f, r), 0.0f, 6.283185f, red, 1.0f);
    const double ranges[4][2] = {{10, 80}, {100, 170}, {190, 260}, {280, 350}};
    for (double degrees : {1.0, 2.0}) {
        r = float(degrees * kDegree / g);
        for (const auto& range : ranges)
            drawArc(context, 40, center, Vec2f(r, 0.0f), Vec2f(0.0f, r), float(range[0] * kDegree),
                    float(range[1] * kDegree), red, 1.0f);
    }
}

} // namespace orvella
