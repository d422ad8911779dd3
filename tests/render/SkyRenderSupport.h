#pragma once
// Helpers of the sky renderer tests: one off-screen pass, pixel reads from the bottom-left, solid
// textures put into the texture cache under a name before a renderer first asks for it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "RenderSupport.h"
#include "gpu/CommandBuffer.h"
#include "gpu/RenderTarget.h"
#include "render/Camera.h"
#include "render/MetalTextures.h"

namespace orvella::test {

// Looking along `forward` with `up`, a square screen at scale 1.
inline Camera skyCamera(const Vec3d& forward, const Vec3d& up, double size = 128, double fieldOfView = 1) {
    Camera camera;
    camera.screenWidth = size;
    camera.screenHeight = size;
    camera.fieldOfView = fieldOfView;
    camera.lookAtWithUp(forward, up);
    return camera;
}

template <typename Draw> gpu::Image renderSky(const Camera& camera, Draw draw) {
    auto& device = renderDevice();
    gpu::RenderTarget target(device, int(camera.screenWidth), int(camera.screenHeight));
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    draw(*encoder);
    encoder->endEncoding();
    commands->commit();
    return target.readPixels();
}

// Channel c at (x, y) counted from the bottom-left.
inline int pixelAt(const gpu::Image& image, int x, int y, int c) {
    return image.pixel(x, image.height - 1 - y)[c];
}

// Pixels whose channel c exceeds the threshold.
inline int litCount(const gpu::Image& image, int c, int threshold = 40) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += image.pixel(x, y)[c] > threshold ? 1 : 0;
    return n;
}

inline std::shared_ptr<gpu::Texture> solidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                  std::uint8_t a = 255, int size = 8) {
    auto texture = renderDevice().makeTexture(
        gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, size, size, false));
    std::vector<std::uint8_t> bytes(std::size_t(size * size) * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = r;
        bytes[i + 1] = g;
        bytes[i + 2] = b;
        bytes[i + 3] = a;
    }
    texture->replaceRegion(0, 0, size, size, 0, 0, bytes.data());
    return texture;
}

// Stores the texture under the cache key, in place of whatever an earlier test or a bundle file put there.
inline void primeTexture(const std::string& key, const std::shared_ptr<gpu::Texture>& texture) {
    textureCache().removeObjectForKey(key);
    textureCache().objectForKey(key, [&] { return texture; });
}

} // namespace orvella::test
