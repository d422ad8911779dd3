/*
 * Blits an off-screen texture into a target framebuffer through one read framebuffer, made on
 * first use and re-attached only when the texture's GL name changes.
 */
#include "app/FramebufferCopy.h"

#include <epoxy/gl.h>

#include "gpu/Texture.h"

namespace orvella {

FramebufferCopy::~FramebufferCopy() = default;

void FramebufferCopy::copy(const gpu::Texture& texture, unsigned target) {
    if (!framebuffer_) {
        glCreateFramebuffers(1, &framebuffer_);
        attached_ = 0;
    }
    if (attached_ != texture.glName()) {
        glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, texture.glName(), 0);
        attached_ = texture.glName();
    }
    const int w = texture.width(), h = texture.height();
    glBlitNamedFramebuffer(framebuffer_, target, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Leaves target bound for both drawing and reading, so later drawing goes there.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void FramebufferCopy::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    attached_ = 0;
}

} // namespace orvella
