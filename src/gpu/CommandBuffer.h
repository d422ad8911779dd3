#pragma once
// Command queues and buffers. OpenGL runs commands in submission order, so a command buffer is a thin
// frame bracket: it hands out encoders, and `commit` flushes and recycles the inline-bytes space.

#include <functional>
#include <memory>
#include <vector>

#include "gpu/RenderCommandEncoder.h"

namespace orvella::gpu {

class Device;
class CommandBuffer;

class CommandQueue {
public:
    explicit CommandQueue(Device& device) : device_(device) {}
    std::shared_ptr<CommandBuffer> makeCommandBuffer();
    Device& device() const { return device_; }

private:
    Device& device_;
};

class CommandBuffer {
public:
    explicit CommandBuffer(Device& device) : device_(device) {}

    // Begins a render pass; only one encoder may be open at a time.
    std::shared_ptr<RenderCommandEncoder> makeRenderCommandEncoder(const RenderPassDescriptor& descriptor);
    void addCompletedHandler(std::function<void(CommandBuffer&)> handler);
    // Submits the work; completed handlers run after the GPU has finished it.
    void commit();
    void waitUntilCompleted();
    bool isCommitted() const { return committed_; }
    Device& device() const { return device_; }

private:
    Device& device_;
    bool committed_ = false;
    bool completed_ = false;
    std::vector<std::function<void(CommandBuffer&)>> handlers_;
};

} // namespace orvella::gpu
