#pragma once
// Makes textures from picture files and in-memory pictures, with the usual loader options. Colour
// values are taken as stored (no sRGB decoding).

#include <filesystem>
#include <memory>

#include "gpu/Image.h"
#include "gpu/Texture.h"

namespace orvella::gpu {

class Device;

struct TextureLoaderOptions {
    // Fill a full mipmap chain.
    bool generateMipmaps = false;
    // Store the picture's bottom row as texture row 0 (v = 0 samples the bottom). Otherwise row 0 is the
    // picture's top row. For a cube each face is flipped on its own.
    bool originBottomLeft = false;
    // The picture is six square faces stacked top to bottom (+X, -X, +Y, -Y, +Z, -Z): make a cube.
    bool cubeLayoutVertical = false;
};

class TextureLoader {
public:
    explicit TextureLoader(Device& device) : device_(device) {}

    // Throws std::runtime_error (GpuError for GPU failures) describing what went wrong.
    std::shared_ptr<Texture> newTexture(const std::filesystem::path& path,
                                        const TextureLoaderOptions& options);
    std::shared_ptr<Texture> newTexture(const Image& image, const TextureLoaderOptions& options);

private:
    Device& device_;
};

} // namespace orvella::gpu
