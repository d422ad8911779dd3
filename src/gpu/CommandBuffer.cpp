#include "gpu/CommandBuffer.h"

#include <epoxy/gl.h>

#include "gpu/Device.h"

namespace orvella::gpu {

std::shared_ptr<CommandBuffer> CommandQueue::makeCommandBuffer() {
    return std::make_shared<CommandBuffer>(device_);
}

std::shared_ptr<RenderCommandEncoder> CommandBuffer::makeRenderCommandEncoder(const RenderPassDescriptor& d) {
    if (committed_) throw GpuError("Command buffer already committed");
    return std::make_shared<RenderCommandEncoder>(device_, d);
}

void CommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler) {
    handlers_.push_back(std::move(handler));
}

void CommandBuffer::commit() {
    if (committed_) throw GpuError("Command buffer already committed");
    committed_ = true;
    if (handlers_.empty()) {
        glFlush();
    } else {
        waitUntilCompleted();
    }
    device_.recycleBytes();
}

void CommandBuffer::waitUntilCompleted() {
    if (!committed_ || completed_) return;
    glFinish();
    completed_ = true;
    auto handlers = std::move(handlers_);
    for (auto& h : handlers)
        h(*this);
}

} // namespace orvella::gpu
