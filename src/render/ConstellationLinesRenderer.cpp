#include "render/ConstellationLinesRenderer.h"

#include "foundation/Fatal.h"
#include "foundation/LabelStyles.h"
#include "render/GpuGlobals.h"
#include "render/RenderContext.h"
#include "render/ShaderTypes.h"
#include "sky/Constellation.h"

namespace orvella::ConstellationLinesRenderer {

namespace {
std::shared_ptr<gpu::Buffer>& storedBuffer() {
    static std::shared_ptr<gpu::Buffer> buffer;
    return buffer;
}
} // namespace

Float4x4 lineMatrix(const Camera& camera) {
    Camera c = camera;
    c.zNear = 0.5;
    c.zFar = 1e5;
    c.needsUpdate = true;
    c.updateMatrices();
    return (c.metalProjectionMatrix() * c.viewMatrix()).toFloat4x4();
}

void encodeSegments(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline,
                    gpu::RenderCommandEncoder& encoder, const Camera& camera, const std::string& debugGroup,
                    const std::shared_ptr<gpu::Buffer>& buffer, std::int64_t segmentCount, float endGap) {
    if (!linesPipeline) fatal("No lines pipeline for the constellations");
    const Float4x4 mvp = lineMatrix(camera);
    LineUniforms uniforms;
    uniforms.viewportSize = Vec2f(float(camera.screenWidth / camera.scaleFactor),
                                  float(camera.screenHeight / camera.scaleFactor));
    uniforms.lineWidth = 2.0f;
    uniforms.endGap = endGap;
    uniforms.color = StyleColors::constellationLineColor();

    encoder.pushDebugGroup(debugGroup);
    encoder.setRenderPipelineState(linesPipeline);
    encoder.setVertexBytes(&mvp, sizeof mvp, 0);
    encoder.setVertexBuffer(buffer, 0, 1);
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 2);
    if (segmentCount > 0) encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4, int(segmentCount));
    encoder.popDebugGroup();
}

void draw(const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline, gpu::RenderCommandEncoder& encoder,
          const Camera& camera) {
    const std::int64_t count = Constellation::lineVertexCount();
    if (count < 1) return;
    std::shared_ptr<gpu::Buffer>& buffer = storedBuffer();
    if (!buffer || Constellation::lineVertexBufferNeedsRebuild()) {
        // Loading another style empties the buffer; the vertices move into a new one.
        buffer.reset();
        std::vector<Vec4f>& vertices = Constellation::lineVertices();
        if (vertices.empty()) return;
        buffer = metalDevice().makeBuffer(vertices.data(), byteLength(vertices));
        if (!buffer) fatal("Cannot make the constellation line buffer");
        vertices.clear();
        vertices.shrink_to_fit();
        Constellation::setLineVertexBufferNeedsRebuild(false);
    }
    encodeSegments(linesPipeline, encoder, camera, "ConstellationLines", buffer, count / 2,
                   kConstellationLineEndGap);
}

const std::shared_ptr<gpu::Buffer>& lineVertexBuffer() {
    return storedBuffer();
}

} // namespace orvella::ConstellationLinesRenderer
