#include "gpu/RenderCommandEncoder.h"

#include <epoxy/gl.h>

#include "gpu/Device.h"
#include "gpu/GlEnums.h"

namespace orvella::gpu {

RenderCommandEncoder::RenderCommandEncoder(Device& device, const RenderPassDescriptor& d) : device_(device) {
    const auto& color = d.colorAttachment;
    const auto& depth = d.depthAttachment;
    if (color.texture) {
        if (isDepthFormat(color.texture->pixelFormat()))
            throw GpuError("Colour attachment has a depth format");
        width_ = color.texture->width();
        height_ = color.texture->height();
        glCreateFramebuffers(1, &framebuffer_);
        ownsFramebuffer_ = true;
        glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, color.texture->glName(), 0);
        if (depth.texture) {
            if (!isDepthFormat(depth.texture->pixelFormat()))
                throw GpuError("Depth attachment needs a depth format");
            if (depth.texture->width() != width_ || depth.texture->height() != height_)
                throw GpuError("Attachments differ in size");
            glNamedFramebufferTexture(framebuffer_, GL_DEPTH_ATTACHMENT, depth.texture->glName(), 0);
        }
        GLenum status = glCheckNamedFramebufferStatus(framebuffer_, GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &framebuffer_);
            throw GpuError("Render target is incomplete (status " + std::to_string(status) + ")");
        }
    } else {
        framebuffer_ = d.externalFramebuffer;
        width_ = d.externalWidth;
        height_ = d.externalHeight;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glViewport(0, 0, width_, height_);
    glDepthRangef(0, 1);

    if (color.loadAction == LoadAction::clear) {
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLfloat c[4] = {GLfloat(color.clearColor.red), GLfloat(color.clearColor.green),
                        GLfloat(color.clearColor.blue), GLfloat(color.clearColor.alpha)};
        glClearNamedFramebufferfv(framebuffer_, GL_COLOR, 0, c);
    }
    if (depth.loadAction == LoadAction::clear && (depth.texture || !color.texture)) {
        glDepthMask(GL_TRUE);
        GLfloat z = GLfloat(depth.clearDepth);
        glClearNamedFramebufferfv(framebuffer_, GL_DEPTH, 0, &z);
    }
    // The defaults of a new pass: no blending, every channel written, depth compare always without writes
    // (the depth test off: the same result, and the software rasteriser then skips the depth buffer).
    glDisablei(GL_BLEND, 0);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_FALSE);
    glBindVertexArray(device_.emptyVertexArray());
}

RenderCommandEncoder::~RenderCommandEncoder() {
    if (!ended_ && gl::contextAlive()) endEncoding();
}

void RenderCommandEncoder::requireOpen() const {
    if (ended_) throw GpuError("Render command encoder has ended");
}

void RenderCommandEncoder::setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state) {
    requireOpen();
    if (!state) throw GpuError("No render pipeline state");
    pipeline_ = state;
    glUseProgram(state->glProgram());
    glBindVertexArray(state->vertexDescriptor() ? state->glVertexArray() : device_.emptyVertexArray());
    const auto& c = state->colorAttachment();
    if (c.blendingEnabled) {
        glEnablei(GL_BLEND, 0);
        glBlendEquationSeparatei(0, gl::blendOperation(c.rgbBlendOperation),
                                 gl::blendOperation(c.alphaBlendOperation));
        glBlendFuncSeparatei(
            0, gl::blendFactor(c.sourceRGBBlendFactor), gl::blendFactor(c.destinationRGBBlendFactor),
            gl::blendFactor(c.sourceAlphaBlendFactor), gl::blendFactor(c.destinationAlphaBlendFactor));
    } else {
        glDisablei(GL_BLEND, 0);
    }
    glColorMaski(0, (c.writeMask & ColorWriteMask::red) != 0, (c.writeMask & ColorWriteMask::green) != 0,
                 (c.writeMask & ColorWriteMask::blue) != 0, (c.writeMask & ColorWriteMask::alpha) != 0);
}

void RenderCommandEncoder::setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) {
    requireOpen();
    if (!state) throw GpuError("No depth-stencil state");
    // A compare that always passes and writes nothing is the same as no depth test at all.
    if (state->depthCompareFunction() == CompareFunction::always && !state->depthWriteEnabled())
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    glDepthFunc(gl::compareFunction(state->depthCompareFunction()));
    glDepthMask(state->depthWriteEnabled() ? GL_TRUE : GL_FALSE);
}

void RenderCommandEncoder::setCullMode(CullMode mode) {
    requireOpen();
    if (mode == CullMode::none) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(mode == CullMode::front ? GL_FRONT : GL_BACK);
    }
}

void RenderCommandEncoder::setFrontFacingWinding(Winding winding) {
    requireOpen();
    glFrontFace(winding == Winding::clockwise ? GL_CW : GL_CCW);
}

void RenderCommandEncoder::setViewport(const Viewport& v) {
    requireOpen();
    glViewportIndexedf(0, GLfloat(v.originX), GLfloat(v.originY), GLfloat(v.width), GLfloat(v.height));
    glDepthRangef(GLfloat(v.znear), GLfloat(v.zfar));
}

void RenderCommandEncoder::setScissorRect(const ScissorRect& r) {
    requireOpen();
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
}

void RenderCommandEncoder::bindBuffer(int slot, BufferBinding binding) {
    if (binding.length > 0)
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, GLuint(slot), binding.name, GLintptr(binding.offset),
                          GLsizeiptr(binding.length));
    buffers_[std::size_t(slot)] = std::move(binding);
}

void RenderCommandEncoder::setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset,
                                           int index) {
    requireOpen();
    if (index < 0 || index >= kMaxBufferIndex) throw GpuError("Vertex buffer index out of range");
    if (!buffer || offset > buffer->length()) throw GpuError("Bad vertex buffer");
    bindBuffer(index, {buffer->glName(), offset, buffer->length() - offset, buffer});
}

void RenderCommandEncoder::setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset,
                                             int index) {
    requireOpen();
    if (index < 0 || index >= kMaxBufferIndex) throw GpuError("Fragment buffer index out of range");
    if (!buffer || offset > buffer->length()) throw GpuError("Bad fragment buffer");
    bindBuffer(kFragmentBufferBase + index, {buffer->glName(), offset, buffer->length() - offset, buffer});
}

void RenderCommandEncoder::setVertexBytes(const void* bytes, std::size_t length, int index) {
    requireOpen();
    if (index < 0 || index >= kMaxBufferIndex) throw GpuError("Vertex buffer index out of range");
    auto [name, offset] = device_.uploadBytes(bytes, length);
    bindBuffer(index, {name, offset, length, nullptr});
}

void RenderCommandEncoder::setFragmentBytes(const void* bytes, std::size_t length, int index) {
    requireOpen();
    if (index < 0 || index >= kMaxBufferIndex) throw GpuError("Fragment buffer index out of range");
    auto [name, offset] = device_.uploadBytes(bytes, length);
    bindBuffer(kFragmentBufferBase + index, {name, offset, length, nullptr});
}

void RenderCommandEncoder::setVertexTexture(const std::shared_ptr<Texture>& texture, int index) {
    requireOpen();
    if (index < 0 || index >= kMaxTextureIndex) throw GpuError("Texture index out of range");
    textures_[std::size_t(kVertexTextureBase + index)] = texture;
    glBindTextureUnit(GLuint(kVertexTextureBase + index), texture ? texture->glName() : 0);
}

void RenderCommandEncoder::setFragmentTexture(const std::shared_ptr<Texture>& texture, int index) {
    requireOpen();
    if (index < 0 || index >= kMaxTextureIndex) throw GpuError("Texture index out of range");
    textures_[std::size_t(index)] = texture;
    glBindTextureUnit(GLuint(index), texture ? texture->glName() : 0);
}

void RenderCommandEncoder::setFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, int index) {
    requireOpen();
    if (index < 0 || index >= kMaxTextureIndex) throw GpuError("Sampler index out of range");
    samplers_[std::size_t(index)] = sampler;
    glBindSampler(GLuint(index), sampler ? sampler->glName() : 0);
}

void RenderCommandEncoder::prepareDraw() {
    requireOpen();
    if (!pipeline_) throw GpuError("Draw without a render pipeline state");
    if (const auto* vd = pipeline_->vertexDescriptor()) {
        for (const auto& [index, layout] : vd->layouts) {
            const auto& b = buffers_[std::size_t(index)];
            if (!b.name) throw GpuError("No vertex buffer bound at index " + std::to_string(index));
            glVertexArrayVertexBuffer(pipeline_->glVertexArray(), GLuint(index), b.name, GLintptr(b.offset),
                                      GLsizei(layout.stride));
        }
    }
    ++drawCount_;
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType type, int vertexStart, int vertexCount,
                                          int instanceCount, int baseInstance) {
    prepareDraw();
    if (vertexCount <= 0 || instanceCount <= 0) return;
    glDrawArraysInstancedBaseInstance(gl::primitive(type), vertexStart, vertexCount, instanceCount,
                                      GLuint(baseInstance));
}

void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, int indexCount, IndexType indexType,
                                                 const std::shared_ptr<Buffer>& indexBuffer,
                                                 std::size_t indexBufferOffset, int instanceCount) {
    prepareDraw();
    if (!indexBuffer) throw GpuError("No index buffer");
    if (indexBufferOffset + std::size_t(indexCount) * gl::indexSize(indexType) > indexBuffer->length())
        throw GpuError("Index range exceeds the index buffer");
    if (indexCount <= 0 || instanceCount <= 0) return;
    GLuint vao = pipeline_->vertexDescriptor() ? pipeline_->glVertexArray() : device_.emptyVertexArray();
    glVertexArrayElementBuffer(vao, indexBuffer->glName());
    glDrawElementsInstanced(gl::primitive(type), indexCount, gl::indexType(indexType),
                            reinterpret_cast<const void*>(indexBufferOffset), instanceCount);
    glVertexArrayElementBuffer(vao, 0);
}

void RenderCommandEncoder::pushDebugGroup(const std::string& name) {
    requireOpen();
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, name.c_str());
    ++debugDepth_;
}

void RenderCommandEncoder::popDebugGroup() {
    requireOpen();
    if (debugDepth_ == 0) throw GpuError("Debug group stack is empty");
    glPopDebugGroup();
    --debugDepth_;
}

void RenderCommandEncoder::flush() {
    requireOpen();
    glFlush();
}

void RenderCommandEncoder::endEncoding() {
    requireOpen();
    while (debugDepth_ > 0) {
        glPopDebugGroup();
        --debugDepth_;
    }
    glUseProgram(0);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    if (ownsFramebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    ended_ = true;
}

} // namespace orvella::gpu
