#pragma once
// Copies the colour texture of an off-screen target into another framebuffer of the current GL context
// (the window's), pixel for pixel. Kept apart from the Qt sources so that the GL headers of the two do
// not meet.

#include <memory>

namespace orvella {

namespace gpu {
class Texture;
}

class FramebufferCopy {
public:
    FramebufferCopy() = default;
    ~FramebufferCopy();
    FramebufferCopy(const FramebufferCopy&) = delete;
    FramebufferCopy& operator=(const FramebufferCopy&) = delete;

    // Copies the texture's pixels (width x height) to the framebuffer `target` at its origin.
    void copy(const gpu::Texture& texture, unsigned target);
    // Forgets the GL objects without deleting them (their context is gone).
    void abandon() { framebuffer_ = 0; }
    // Deletes the GL objects; the context must be current.
    void release();

private:
    unsigned framebuffer_ = 0;
    unsigned attached_ = 0;
};

} // namespace orvella
