#pragma once
// Render pipeline descriptors and the immutable states made from them: the linked shader pair, the
// colour attachment's format, blending and write mask, the depth format and an optional vertex layout.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "gpu/GpuTypes.h"
#include "gpu/Library.h"

namespace orvella::gpu {

enum class VertexFormat { float1, float2, float3, float4, uchar4Normalized, ushort1, uint1 };
enum class VertexStepFunction { perVertex, perInstance };

struct VertexAttributeDescriptor {
    VertexFormat format = VertexFormat::float3;
    std::size_t offset = 0;
    int bufferIndex = 0;
    bool operator==(const VertexAttributeDescriptor&) const = default;
};

struct VertexBufferLayoutDescriptor {
    std::size_t stride = 0;
    VertexStepFunction stepFunction = VertexStepFunction::perVertex;
    int stepRate = 1;
    bool operator==(const VertexBufferLayoutDescriptor&) const = default;
};

// Attributes by location; layouts by buffer index. Buffers named by a layout are bound as vertex
// buffers; every other buffer index is a storage buffer the shader reads itself.
struct VertexDescriptor {
    std::map<int, VertexAttributeDescriptor> attributes;
    std::map<int, VertexBufferLayoutDescriptor> layouts;
    bool operator==(const VertexDescriptor&) const = default;
    std::size_t hash() const;
};

struct RenderPipelineColorAttachmentDescriptor {
    PixelFormat pixelFormat = PixelFormat::invalid;
    bool blendingEnabled = false;
    BlendOperation rgbBlendOperation = BlendOperation::add;
    BlendOperation alphaBlendOperation = BlendOperation::add;
    BlendFactor sourceRGBBlendFactor = BlendFactor::one;
    BlendFactor destinationRGBBlendFactor = BlendFactor::zero;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::one;
    BlendFactor destinationAlphaBlendFactor = BlendFactor::zero;
    std::uint8_t writeMask = ColorWriteMask::all;
    bool operator==(const RenderPipelineColorAttachmentDescriptor&) const = default;
};

struct RenderPipelineDescriptor {
    std::string label;
    std::shared_ptr<Function> vertexFunction;
    std::shared_ptr<Function> fragmentFunction;
    RenderPipelineColorAttachmentDescriptor colorAttachment;
    PixelFormat depthAttachmentPixelFormat = PixelFormat::invalid;
    std::shared_ptr<VertexDescriptor> vertexDescriptor; // none: vertices come from storage buffers
};

class RenderPipelineState {
public:
    RenderPipelineState(const RenderPipelineDescriptor& descriptor, unsigned program);
    ~RenderPipelineState();
    RenderPipelineState(const RenderPipelineState&) = delete;
    RenderPipelineState& operator=(const RenderPipelineState&) = delete;

    const std::string& label() const { return label_; }
    const RenderPipelineColorAttachmentDescriptor& colorAttachment() const { return color_; }
    PixelFormat depthAttachmentPixelFormat() const { return depthFormat_; }
    const VertexDescriptor* vertexDescriptor() const { return vertexDescriptor_.get(); }
    unsigned glProgram() const { return program_; }
    // The vertex array holding this pipeline's attribute layout (0 when it has none).
    unsigned glVertexArray() const { return vao_; }

private:
    std::string label_;
    RenderPipelineColorAttachmentDescriptor color_;
    PixelFormat depthFormat_;
    std::shared_ptr<VertexDescriptor> vertexDescriptor_;
    unsigned program_ = 0; // owned by the device's program cache
    unsigned vao_ = 0;
};

struct DepthStencilDescriptor {
    CompareFunction depthCompareFunction = CompareFunction::always;
    bool depthWriteEnabled = false;
    std::string label;
};

class DepthStencilState {
public:
    explicit DepthStencilState(const DepthStencilDescriptor& descriptor) : desc_(descriptor) {}
    CompareFunction depthCompareFunction() const { return desc_.depthCompareFunction; }
    bool depthWriteEnabled() const { return desc_.depthWriteEnabled; }

private:
    DepthStencilDescriptor desc_;
};

} // namespace orvella::gpu
