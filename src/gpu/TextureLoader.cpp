#include "gpu/TextureLoader.h"

#include "gpu/Device.h"

namespace orvella::gpu {

std::shared_ptr<Texture> TextureLoader::newTexture(const std::filesystem::path& path,
                                                   const TextureLoaderOptions& options) {
    return newTexture(Image::read(path), options);
}

namespace {

// Level 0 and, when the texture has them, every smaller level made on the CPU. The driver's own mipmap
// generation works too, but a software driver compiles a blit program for it on first use (tens of
// milliseconds inside the first frame that draws a mipmapped picture).
void upload(Texture& texture, const Image& base, int slice) {
    texture.replaceRegion(0, 0, base.width, base.height, 0, slice, base.rgba.data());
    Image level;
    for (int l = 1; l < texture.mipmapLevelCount(); ++l) {
        level = (l == 1 ? base : level).halved();
        texture.replaceRegion(0, 0, level.width, level.height, l, slice, level.rgba.data());
    }
}

} // namespace

std::shared_ptr<Texture> TextureLoader::newTexture(const Image& image, const TextureLoaderOptions& options) {
    if (image.width <= 0 || image.height <= 0) throw GpuError("Cannot make a texture of an empty picture");
    std::shared_ptr<Texture> texture;
    if (options.cubeLayoutVertical) {
        int size = image.width;
        if (image.height != 6 * size) throw GpuError("A vertical cube layout must be six square faces high");
        texture = device_.makeTexture(
            TextureDescriptor::textureCube(PixelFormat::rgba8Unorm, size, options.generateMipmaps));
        for (int face = 0; face < 6; ++face) {
            const Image f = image.rows(face * size, size);
            if (options.originBottomLeft)
                upload(*texture, f.flippedVertically(), face);
            else
                upload(*texture, f, face);
        }
    } else {
        texture = device_.makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba8Unorm, image.width,
                                                                   image.height, options.generateMipmaps));
        if (options.originBottomLeft)
            upload(*texture, image.flippedVertically(), 0);
        else
            upload(*texture, image, 0);
    }
    bool opaque = true;
    for (std::size_t i = 3; opaque && i < image.rgba.size(); i += 4)
        opaque = image.rgba[i] == 255;
    texture->knownOpaque = opaque;
    return texture;
}

} // namespace orvella::gpu
