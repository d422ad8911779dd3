#pragma once
// An off-screen colour texture with an optional Depth32Float texture of the same size, ready to be a
// render pass, and its read-back as a picture.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "gpu/Image.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/Texture.h"

namespace orvella::gpu {

class Device;

class RenderTarget {
public:
    RenderTarget(Device& device, int width, int height, PixelFormat colorFormat = PixelFormat::rgba8Unorm,
                 bool withDepth = true);

    int width() const { return color_->width(); }
    int height() const { return color_->height(); }
    const std::shared_ptr<Texture>& colorTexture() const { return color_; }
    const std::shared_ptr<Texture>& depthTexture() const { return depth_; }

    // A pass that clears colour to `clear` and depth to 1.
    RenderPassDescriptor passDescriptor(const ClearColor& clear = {0, 0, 0, 0}) const;
    // The colour texture as an RGBA picture, top row first (as it appears on screen). BGRA targets are
    // reordered to RGBA.
    Image readPixels() const;
    // The colour texture read into a picture in memory whose rows are `bytesPerLine` apart, top row
    // first, four bytes a pixel in the order B, G, R, A (the layout of a 32-bit 0xAARRGGBB pixel on a
    // little-endian machine). Waits until the GL has drawn into the target.
    void readBGRA(std::uint8_t* rows, std::size_t bytesPerLine) const;
    // The read-back written as a PNG file; throws std::runtime_error on failure.
    void writePng(const std::filesystem::path& path) const { readPixels().writePng(path); }
    // The depth value at a pixel (x from the left, y from the bottom).
    float depthAt(int x, int y) const;

private:
    std::shared_ptr<Texture> color_;
    std::shared_ptr<Texture> depth_;
    mutable std::vector<std::uint8_t> scratch_; // one row, for readBGRA's turning over
};

} // namespace orvella::gpu
