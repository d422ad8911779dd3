#include "gpu/RenderTarget.h"

#include <cstring>
#include <epoxy/gl.h>

#include "gpu/Device.h"

namespace orvella::gpu {

RenderTarget::RenderTarget(Device& device, int width, int height, PixelFormat colorFormat, bool withDepth) {
    if (colorFormat != PixelFormat::rgba8Unorm && colorFormat != PixelFormat::bgra8Unorm)
        throw GpuError("Render targets are RGBA8 or BGRA8");
    color_ = device.makeTexture(TextureDescriptor::texture2D(colorFormat, width, height, false));
    if (withDepth)
        depth_ =
            device.makeTexture(TextureDescriptor::texture2D(PixelFormat::depth32Float, width, height, false));
}

RenderPassDescriptor RenderTarget::passDescriptor(const ClearColor& clear) const {
    RenderPassDescriptor d;
    d.colorAttachment.texture = color_;
    d.colorAttachment.loadAction = LoadAction::clear;
    d.colorAttachment.clearColor = clear;
    d.colorAttachment.storeAction = StoreAction::store;
    if (depth_) {
        d.depthAttachment.texture = depth_;
        d.depthAttachment.loadAction = LoadAction::clear;
        d.depthAttachment.clearDepth = 1.0;
    }
    return d;
}

Image RenderTarget::readPixels() const {
    auto bytes = color_->getBytes(0, 0);
    Image image(width(), height());
    std::size_t row = std::size_t(width()) * 4;
    bool bgra = color_->pixelFormat() == PixelFormat::bgra8Unorm;
    for (int y = 0; y < height(); ++y) {
        // Texture row 0 is the bottom of the picture.
        const std::uint8_t* src = bytes.data() + std::size_t(height() - 1 - y) * row;
        std::uint8_t* dst = image.rgba.data() + std::size_t(y) * row;
        std::memcpy(dst, src, row);
        if (bgra)
            for (std::size_t i = 0; i < row; i += 4)
                std::swap(dst[i], dst[i + 2]);
    }
    return image;
}

void RenderTarget::readBGRA(std::uint8_t* rows, std::size_t bytesPerLine) const {
    const std::size_t row = std::size_t(width()) * 4;
    if (bytesPerLine < row) throw GpuError("Rows too short for the render target");
    const std::size_t h = std::size_t(height());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(bytesPerLine / 4));
    glGetTextureImage(color_->glName(), 0, GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(bytesPerLine * h), rows);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Texture row 0 is the bottom of the picture: turn the rows over in place.
    scratch_.resize(row);
    for (std::size_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = rows + top * bytesPerLine;
        std::uint8_t* b = rows + bottom * bytesPerLine;
        std::memcpy(scratch_.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, scratch_.data(), row);
    }
}

float RenderTarget::depthAt(int x, int y) const {
    if (!depth_) throw GpuError("Render target has no depth");
    auto bytes = depth_->getBytes(0, 0);
    float z = 0;
    std::memcpy(&z, bytes.data() + (std::size_t(y) * std::size_t(width()) + std::size_t(x)) * 4, 4);
    return z;
}

} // namespace orvella::gpu
