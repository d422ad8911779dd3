#include "gpu/Texture.h"

#include <algorithm>
#include <epoxy/gl.h>

#include "gpu/GlEnums.h"

namespace orvella::gpu {

int TextureDescriptor::fullMipmapLevelCount(int width, int height) {
    int levels = 1;
    for (int s = std::max(width, height); s > 1; s /= 2)
        ++levels;
    return levels;
}

TextureDescriptor TextureDescriptor::texture2D(PixelFormat format, int width, int height, bool mipmapped) {
    return {TextureType::type2D, format, width, height, mipmapped ? fullMipmapLevelCount(width, height) : 1};
}

TextureDescriptor TextureDescriptor::textureCube(PixelFormat format, int size, bool mipmapped) {
    return {TextureType::typeCube, format, size, size, mipmapped ? fullMipmapLevelCount(size, size) : 1};
}

Texture::Texture(const TextureDescriptor& descriptor) : desc_(descriptor) {
    if (desc_.width <= 0 || desc_.height <= 0) throw GpuError("Texture size must be positive");
    if (desc_.textureType == TextureType::typeCube && desc_.width != desc_.height)
        throw GpuError("Cube texture faces must be square");
    desc_.mipmapLevelCount = std::clamp(desc_.mipmapLevelCount, 1,
                                        TextureDescriptor::fullMipmapLevelCount(desc_.width, desc_.height));
    auto info = gl::pixelFormatInfo(desc_.pixelFormat);
    GLenum target = desc_.textureType == TextureType::typeCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glCreateTextures(target, 1, &name_);
    glTextureStorage2D(name_, desc_.mipmapLevelCount, info.internalFormat, desc_.width, desc_.height);
    bool mip = desc_.mipmapLevelCount > 1;
    glTextureParameteri(name_, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTextureParameteri(name_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(name_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(name_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTextureParameteri(name_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    if (desc_.textureType == TextureType::typeCube) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

Texture::~Texture() {
    if (gl::contextAlive()) glDeleteTextures(1, &name_);
}

void Texture::replaceRegion(int x, int y, int width, int height, int level, int slice, const void* bytes,
                            std::size_t bytesPerRow) {
    if (level < 0 || level >= desc_.mipmapLevelCount || slice < 0 || slice >= sliceCount())
        throw GpuError("Texture level or slice out of range");
    auto info = gl::pixelFormatInfo(desc_.pixelFormat);
    std::size_t bpp = bytesPerPixel(desc_.pixelFormat);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, bytesPerRow ? GLint(bytesPerRow / bpp) : 0);
    if (desc_.textureType == TextureType::typeCube)
        glTextureSubImage3D(name_, level, x, y, slice, width, height, 1, info.format, info.type, bytes);
    else
        glTextureSubImage2D(name_, level, x, y, width, height, info.format, info.type, bytes);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void Texture::generateMipmaps() {
    if (desc_.mipmapLevelCount > 1) glGenerateTextureMipmap(name_);
}

std::vector<std::uint8_t> Texture::getBytes(int level, int slice) const {
    if (level < 0 || level >= desc_.mipmapLevelCount || slice < 0 || slice >= sliceCount())
        throw GpuError("Texture level or slice out of range");
    int w = std::max(1, desc_.width >> level), h = std::max(1, desc_.height >> level);
    auto info = gl::pixelFormatInfo(desc_.pixelFormat);
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * bytesPerPixel(desc_.pixelFormat));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureSubImage(name_, level, 0, 0, slice, w, h, 1, info.format, info.type, GLsizei(out.size()),
                         out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return out;
}

namespace {
GLint addressMode(SamplerAddressMode mode) {
    switch (mode) {
    case SamplerAddressMode::repeat:
        return GL_REPEAT;
    case SamplerAddressMode::mirrorRepeat:
        return GL_MIRRORED_REPEAT;
    case SamplerAddressMode::clampToEdge:
        break;
    }
    return GL_CLAMP_TO_EDGE;
}
} // namespace

SamplerState::SamplerState(const SamplerDescriptor& d) {
    glCreateSamplers(1, &name_);
    GLint minFilter = d.minFilter == SamplerFilter::linear
                          ? (d.mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                          : (d.mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glSamplerParameteri(name_, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(name_, GL_TEXTURE_MAG_FILTER,
                        d.magFilter == SamplerFilter::linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_S, addressMode(d.sAddressMode));
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_T, addressMode(d.tAddressMode));
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

SamplerState::~SamplerState() {
    if (gl::contextAlive()) glDeleteSamplers(1, &name_);
}

} // namespace orvella::gpu
