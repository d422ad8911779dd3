#pragma once
// A render pass: where to draw (a colour texture and an optional depth texture, or an external
// framebuffer such as a window's), how to start (load or clear) and the draw commands in between.
//
// Bindings follow the Metal model: buffers and inline bytes per stage and index, textures per stage
// and index, set in any order before a draw. Indices named by the pipeline's vertex layout are vertex
// buffers; every other buffer index is a storage buffer read by the shaders (std430 layout).

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "gpu/Buffer.h"
#include "gpu/GpuTypes.h"
#include "gpu/RenderPipelineState.h"
#include "gpu/Texture.h"

namespace orvella::gpu {

class Device;

struct RenderPassColorAttachmentDescriptor {
    std::shared_ptr<Texture> texture;
    LoadAction loadAction = LoadAction::dontCare;
    StoreAction storeAction = StoreAction::store;
    ClearColor clearColor;
};

struct RenderPassDepthAttachmentDescriptor {
    std::shared_ptr<Texture> texture;
    LoadAction loadAction = LoadAction::dontCare;
    StoreAction storeAction = StoreAction::dontCare;
    double clearDepth = 1.0;
};

struct RenderPassDescriptor {
    RenderPassColorAttachmentDescriptor colorAttachment;
    RenderPassDepthAttachmentDescriptor depthAttachment;
    // When the colour attachment has no texture: draw into this framebuffer (0 is the default one) of
    // the given size in pixels.
    unsigned externalFramebuffer = 0;
    int externalWidth = 0;
    int externalHeight = 0;
};

class RenderCommandEncoder {
public:
    RenderCommandEncoder(Device& device, const RenderPassDescriptor& descriptor);
    ~RenderCommandEncoder();
    RenderCommandEncoder(const RenderCommandEncoder&) = delete;
    RenderCommandEncoder& operator=(const RenderCommandEncoder&) = delete;

    Device& device() const { return device_; }
    // Size of the pass's target in pixels.
    int targetWidth() const { return width_; }
    int targetHeight() const { return height_; }

    void setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state);
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>& state);
    void setCullMode(CullMode mode);
    void setFrontFacingWinding(Winding winding);
    void setViewport(const Viewport& viewport);
    void setScissorRect(const ScissorRect& rect);

    void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index);
    void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index);
    void setVertexBytes(const void* bytes, std::size_t length, int index);
    void setFragmentBytes(const void* bytes, std::size_t length, int index);
    void setVertexTexture(const std::shared_ptr<Texture>& texture, int index);
    void setFragmentTexture(const std::shared_ptr<Texture>& texture, int index);
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, int index);

    void drawPrimitives(PrimitiveType type, int vertexStart, int vertexCount, int instanceCount = 1,
                        int baseInstance = 0);
    void drawIndexedPrimitives(PrimitiveType type, int indexCount, IndexType indexType,
                               const std::shared_ptr<Buffer>& indexBuffer, std::size_t indexBufferOffset,
                               int instanceCount = 1);

    void pushDebugGroup(const std::string& name);
    void popDebugGroup();
    // Hands what is encoded so far to the device, which starts on it while the caller goes on encoding
    // the same pass (worth it before long CPU work between draws, on a driver that waits for a flush).
    void flush();
    // Ends the pass; nothing may be encoded afterwards.
    void endEncoding();
    bool hasEnded() const { return ended_; }

    // Draw calls issued so far (for tests and frame statistics).
    int drawCount() const { return drawCount_; }

private:
    struct BufferBinding {
        unsigned name = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        std::shared_ptr<Buffer> keepAlive;
    };
    void requireOpen() const;
    void bindBuffer(int slot, BufferBinding binding);
    void prepareDraw();

    Device& device_;
    unsigned framebuffer_ = 0;
    bool ownsFramebuffer_ = false;
    int width_ = 0, height_ = 0;
    bool ended_ = false;
    int drawCount_ = 0;
    int debugDepth_ = 0;
    std::shared_ptr<RenderPipelineState> pipeline_;
    std::array<BufferBinding, 2 * kMaxBufferIndex> buffers_{};
    std::array<std::shared_ptr<Texture>, 2 * kMaxTextureIndex> textures_{};
    std::array<std::shared_ptr<SamplerState>, kMaxTextureIndex> samplers_{};
};

} // namespace orvella::gpu
