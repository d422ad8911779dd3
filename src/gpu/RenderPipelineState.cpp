#include "gpu/RenderPipelineState.h"

#include <epoxy/gl.h>
#include <functional>

#include "gpu/GlEnums.h"

namespace orvella::gpu {

std::size_t VertexDescriptor::hash() const {
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const auto& [location, a] : attributes) {
        mix(std::size_t(location));
        mix(std::size_t(a.format));
        mix(a.offset);
        mix(std::size_t(a.bufferIndex));
    }
    for (const auto& [index, l] : layouts) {
        mix(std::size_t(index));
        mix(l.stride);
        mix(std::size_t(l.stepFunction));
        mix(std::size_t(l.stepRate));
    }
    return h;
}

namespace {
struct AttributeFormat {
    GLint size;
    GLenum type;
    bool normalized;
    bool integer;
};

AttributeFormat attributeFormat(VertexFormat f) {
    switch (f) {
    case VertexFormat::float1:
        return {1, GL_FLOAT, false, false};
    case VertexFormat::float2:
        return {2, GL_FLOAT, false, false};
    case VertexFormat::float3:
        return {3, GL_FLOAT, false, false};
    case VertexFormat::float4:
        return {4, GL_FLOAT, false, false};
    case VertexFormat::uchar4Normalized:
        return {4, GL_UNSIGNED_BYTE, true, false};
    case VertexFormat::ushort1:
        return {1, GL_UNSIGNED_SHORT, false, true};
    case VertexFormat::uint1:
        return {1, GL_UNSIGNED_INT, false, true};
    }
    return {4, GL_FLOAT, false, false};
}
} // namespace

RenderPipelineState::RenderPipelineState(const RenderPipelineDescriptor& d, unsigned program)
    : label_(d.label), color_(d.colorAttachment), depthFormat_(d.depthAttachmentPixelFormat),
      vertexDescriptor_(d.vertexDescriptor ? std::make_shared<VertexDescriptor>(*d.vertexDescriptor)
                                           : nullptr),
      program_(program) {
    glCreateVertexArrays(1, &vao_);
    if (!vertexDescriptor_) return;
    for (const auto& [location, a] : vertexDescriptor_->attributes) {
        if (!vertexDescriptor_->layouts.count(a.bufferIndex))
            throw GpuError("Vertex attribute " + std::to_string(location) +
                           " names a buffer without a layout");
        auto f = attributeFormat(a.format);
        glEnableVertexArrayAttrib(vao_, GLuint(location));
        if (f.integer)
            glVertexArrayAttribIFormat(vao_, GLuint(location), f.size, f.type, GLuint(a.offset));
        else
            glVertexArrayAttribFormat(vao_, GLuint(location), f.size, f.type, f.normalized, GLuint(a.offset));
        glVertexArrayAttribBinding(vao_, GLuint(location), GLuint(a.bufferIndex));
    }
    for (const auto& [index, l] : vertexDescriptor_->layouts)
        glVertexArrayBindingDivisor(
            vao_, GLuint(index), l.stepFunction == VertexStepFunction::perInstance ? GLuint(l.stepRate) : 0);
}

RenderPipelineState::~RenderPipelineState() {
    if (gl::contextAlive()) glDeleteVertexArrays(1, &vao_);
}

} // namespace orvella::gpu
