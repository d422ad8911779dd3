#include "gpu/TextureLoader.h"

#include "gpu/Device.h"

namespace orvella::gpu {

std::shared_ptr<Texture> TextureLoader::newTexture(const std::filesystem::path& path,
                                                   const TextureLoaderOptions& options) {
    return newTexture(Image::read(path), options);
}

std::shared_ptr<Texture> TextureLoader::newTexture(const Image& image, const TextureLoaderOptions& options) {
    if (image.width <= 0 || image.height <= 0) throw GpuError("Cannot make a texture of an empty picture");
    std::shared_ptr<Texture> texture;
    if (options.cubeLayoutVertical) {
        int size = image.width;
        if (image.height != 6 * size) throw GpuError("A vertical cube layout must be six square faces high");
        texture = device_.makeTexture(
            TextureDescriptor::textureCube(PixelFormat::rgba8Unorm, size, options.generateMipmaps));
        for (int face = 0; face < 6; ++face) {
            Image f = image.rows(face * size, size);
            if (options.originBottomLeft) f = f.flippedVertically();
            texture->replaceRegion(0, 0, size, size, 0, face, f.rgba.data());
        }
    } else {
        texture = device_.makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba8Unorm, image.width,
                                                                   image.height, options.generateMipmaps));
        if (options.originBottomLeft) {
            Image f = image.flippedVertically();
            texture->replaceRegion(0, 0, image.width, image.height, 0, 0, f.rgba.data());
        } else {
            texture->replaceRegion(0, 0, image.width, image.height, 0, 0, image.rgba.data());
        }
    }
    if (options.generateMipmaps) texture->generateMipmaps();
    bool opaque = true;
    for (std::size_t i = 3; opaque && i < image.rgba.size(); i += 4)
        opaque = image.rgba[i] == 255;
    texture->knownOpaque = opaque;
    return texture;
}

} // namespace orvella::gpu
