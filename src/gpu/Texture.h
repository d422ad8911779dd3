#pragma once
// 2D and cube textures. Rows are addressed in memory order: row 0 is the first row uploaded with
// `replaceRegion` and the first row returned by `getBytes`, and it is where texture coordinate v = 0
// samples. In a render target, row 0 is the bottom of the picture (the renderer's y axis points up).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/GpuTypes.h"

namespace orvella::gpu {

struct TextureDescriptor {
    TextureType textureType = TextureType::type2D;
    PixelFormat pixelFormat = PixelFormat::rgba8Unorm;
    int width = 1;
    int height = 1;
    int mipmapLevelCount = 1;

    // Levels of a full mipmap chain down to 1 x 1.
    static int fullMipmapLevelCount(int width, int height);
    static TextureDescriptor texture2D(PixelFormat format, int width, int height, bool mipmapped);
    static TextureDescriptor textureCube(PixelFormat format, int size, bool mipmapped);
};

class Texture {
public:
    explicit Texture(const TextureDescriptor& descriptor);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    TextureType textureType() const { return desc_.textureType; }
    PixelFormat pixelFormat() const { return desc_.pixelFormat; }
    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    int mipmapLevelCount() const { return desc_.mipmapLevelCount; }
    // 6 for a cube, 1 otherwise.
    int sliceCount() const { return desc_.textureType == TextureType::typeCube ? 6 : 1; }

    // Uploads a region of one level and slice (cube faces: +X, -X, +Y, -Y, +Z, -Z). `bytesPerRow` 0
    // means tightly packed.
    void replaceRegion(int x, int y, int width, int height, int level, int slice, const void* bytes,
                       std::size_t bytesPerRow = 0);
    // Fills every level below 0 from level 0.
    void generateMipmaps();
    // The whole of one level and slice, tightly packed, in memory order.
    std::vector<std::uint8_t> getBytes(int level = 0, int slice = 0) const;

    std::string label;
    // True when whoever filled the texture knows every texel has alpha 1 (the texture loader sets it
    // for opaque pictures); false when unknown.
    bool knownOpaque = false;
    unsigned glName() const { return name_; }

private:
    TextureDescriptor desc_;
    unsigned name_ = 0;
};

struct SamplerDescriptor {
    SamplerFilter minFilter = SamplerFilter::linear;
    SamplerFilter magFilter = SamplerFilter::linear;
    bool mipmapped = true;
    SamplerAddressMode sAddressMode = SamplerAddressMode::clampToEdge;
    SamplerAddressMode tAddressMode = SamplerAddressMode::clampToEdge;
};

class SamplerState {
public:
    explicit SamplerState(const SamplerDescriptor& descriptor);
    ~SamplerState();
    SamplerState(const SamplerState&) = delete;
    SamplerState& operator=(const SamplerState&) = delete;
    unsigned glName() const { return name_; }

private:
    unsigned name_ = 0;
};

} // namespace orvella::gpu
