#include "render/RenderContext.h"

#include <mutex>
#include <optional>

#include "render/GpuGlobals.h"

namespace orvella {

namespace {
std::optional<gpu::PixelFormat> colorFormat;

std::shared_ptr<gpu::RenderPipelineState> makeBlendedPipeline(const char* vertex, const char* fragment,
                                                              bool redMode) {
    try {
        gpu::FunctionConstantValues constants;
        constants.setBool("redModeFlag", redMode);
        gpu::RenderPipelineDescriptor d;
        d.label = std::string(vertex) + "/" + fragment;
        d.colorAttachment.pixelFormat = currentColorPixelFormat();
        d.colorAttachment.blendingEnabled = true;
        d.colorAttachment.rgbBlendOperation = gpu::BlendOperation::add;
        d.colorAttachment.sourceRGBBlendFactor = gpu::BlendFactor::sourceAlpha;
        d.colorAttachment.destinationRGBBlendFactor = gpu::BlendFactor::oneMinusSourceAlpha;
        d.depthAttachmentPixelFormat = gpu::PixelFormat::depth32Float;
        d.vertexFunction = metalLibrary().makeFunction(vertex);
        if (!d.vertexFunction) fatal(std::string("No shader function ") + vertex);
        d.fragmentFunction = metalLibrary().makeFunction(fragment, constants);
        return metalDevice().makeRenderPipelineState(d);
    } catch (const gpu::GpuError& e) {
        fatal(e.what());
    }
}
} // namespace

gpu::PixelFormat currentColorPixelFormat() {
    if (!colorFormat) fatal("No colour pixel format: create a renderer first");
    return *colorFormat;
}

void setCurrentColorPixelFormat(gpu::PixelFormat format) {
    colorFormat = format;
}

std::shared_ptr<gpu::RenderPipelineState> makeLinesPipelineState(bool redMode) {
    return makeBlendedPipeline("vertexLines", "fragmentLines", redMode);
}

std::shared_ptr<gpu::RenderPipelineState> makeTexturedPipelineState(bool redMode) {
    return makeBlendedPipeline("vertexTextured", "fragmentTextured", redMode);
}

void clearDepth(gpu::RenderCommandEncoder* encoder) {
    if (!encoder) fatal("clearDepth needs an encoder");
    static const auto state = makeDepthStencilState(true, gpu::CompareFunction::always);
    static const auto pipeline = [] {
        try {
            gpu::RenderPipelineDescriptor d;
            d.label = "clear depth";
            d.colorAttachment.pixelFormat = currentColorPixelFormat();
            d.colorAttachment.writeMask = gpu::ColorWriteMask::none;
            d.depthAttachmentPixelFormat = gpu::PixelFormat::depth32Float;
            d.vertexFunction = metalLibrary().makeFunction("vertex_clear_depth");
            d.fragmentFunction = metalLibrary().makeFunction("fragment_clear_depth");
            if (!d.vertexFunction || !d.fragmentFunction) fatal("No clear-depth shader functions");
            return metalDevice().makeRenderPipelineState(d);
        } catch (const gpu::GpuError& e) {
            fatal(e.what());
        }
    }();
    static const Float4x4 identity;
    encoder->setRenderPipelineState(pipeline);
    encoder->setDepthStencilState(state);
    encoder->setVertexBytes(&identity, sizeof identity, 1);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
}

Float4x4 pixelOrthographicMatrix(double width, double height) {
    return Float4x4::fromRows({float(2 / width), 0, 0, -1,  //
                               0, float(2 / height), 0, -1, //
                               0, 0, 0, 0.5f,               //
                               0, 0, 0, 1});
}

std::vector<LineSegment> lineSegmentsFromVertices(const std::vector<float>& v) {
    if (v.size() % 6 != 0) fatal("Boundary vertex count is not a multiple of six");
    std::vector<LineSegment> segments;
    segments.reserve(v.size() / 6);
    for (std::size_t i = 0; i < v.size(); i += 6)
        segments.push_back(
            {Vec4f(v[i], v[i + 1], v[i + 2], 1.0f), Vec4f(v[i + 3], v[i + 4], v[i + 5], 1.0f)});
    return segments;
}

RenderContext::RenderContext(gpu::RenderCommandEncoder* enc, const Float4x4& m)
    : device(enc ? &enc->device() : nullptr), encoder(enc), matrix(m), library(&metalLibrary()) {
    if (!encoder) fatal("A render context needs an encoder");
}

RenderContext::RenderContext(gpu::RenderCommandEncoder* enc, double width, double height)
    : RenderContext(enc, pixelOrthographicMatrix(width, height)) {
    viewportSize = Vec2f(float(width), float(height));
}

void RenderContext::setRedModeFlag(bool value) {
    if (value != redModeFlag_) pipelineStates.clear();
    redModeFlag_ = value;
}

std::shared_ptr<gpu::RenderPipelineState> RenderContext::pipelineState(const std::string& key) {
    auto it = pipelineStates.find(key);
    if (it != pipelineStates.end()) return it->second;
    auto state = makeTexturedPipelineState(redModeFlag_);
    pipelineStates[key] = state;
    return state;
}

} // namespace orvella
