#include "render/MetalTextures.h"

#include <atomic>
#include <cctype>
#include <exception>

#include "foundation/Bundle.h"
#include "foundation/Fatal.h"
#include "foundation/Logger.h"
#include "foundation/TakeOnceStore.h"
#include "render/GpuGlobals.h"

namespace orvella {

namespace {
std::atomic<double> screenScale{1.0};

std::filesystem::path bundleDirectory(const BundlePath& bundle) {
    return bundle ? *bundle : resourcesDirectory();
}

// Pictures decoded ahead of their first load, by path.
TakeOnceStore<std::filesystem::path, gpu::Image>& preparedImages() {
    static auto* images = new TakeOnceStore<std::filesystem::path, gpu::Image>(); // lives for the whole run
    return *images;
}

std::shared_ptr<gpu::Texture> load(const std::filesystem::path& path, const std::string& name,
                                   const gpu::TextureLoaderOptions& options) {
    try {
        if (auto image = preparedImages().take(path))
            return gpu::TextureLoader(metalDevice()).newTexture(*image, options);
        return gpu::TextureLoader(metalDevice()).newTexture(path, options);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR("name: " + name + " " + e.what());
        return nullptr;
    }
}

std::optional<std::filesystem::path> existing(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
    return std::nullopt;
}
} // namespace

TextureCache& textureCache() {
    return TextureCache::shared();
}

double mainScreenScale() {
    return screenScale.load();
}

void setMainScreenScale(double scale) {
    screenScale.store(scale > 0 ? scale : 1.0);
}

std::string safeTextureName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == ' ' || c == '-' || c == '_' || c == '+' || c == '.')) c = '_';
    }
    for (char& c : out) {
        if (c != '.') break;
        c = '_';
    }
    return out;
}

namespace {
std::optional<std::filesystem::path> namedTexturePath(const std::string& name, const BundlePath& bundle) {
    std::string safe = safeTextureName(name);
    auto folder = bundleDirectory(bundle) / "textures";
    auto path = existing(folder / (safe + ".png"));
    if (!path) path = existing(folder / (safe + ".jpg"));
    return path;
}
} // namespace

void prepareNamedTextureImages(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        auto path = namedTexturePath(name, {});
        if (!path) continue; // the load reports it
        try {
            preparedImages().put(*path, gpu::Image::read(*path));
        } catch (const std::exception&) {
            // The load decodes it again and reports the error.
        }
    }
}

void prepareBundleImages(const BundlePath& bundle, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        auto path = existing(bundleDirectory(bundle) / safeTextureName(name));
        if (!path) continue; // the load reports it
        try {
            preparedImages().put(*path, gpu::Image::read(*path));
        } catch (const std::exception&) {
            // The load decodes it again and reports the error.
        }
    }
}

std::shared_ptr<gpu::Texture> loadNamedTexture(const std::string& name, const BundlePath& bundle) {
    auto folder = bundleDirectory(bundle) / "textures";
    auto path = namedTexturePath(name, bundle);
    if (!path) {
        ORV_LOG_ERROR("name: " + name + " no texture of that name in " + folder.string());
        return nullptr;
    }
    return load(*path, name, {});
}

std::shared_ptr<gpu::Texture> loadTextureFromURL(const BundlePath& bundle, const std::string& name,
                                                 const gpu::TextureLoaderOptions& options) {
    auto path = existing(bundleDirectory(bundle) / safeTextureName(name));
    if (!path) {
        ORV_LOG_ERROR("cannot find " + name);
        return nullptr;
    }
    return load(*path, name, options);
}

std::shared_ptr<gpu::Texture> loadBundleTexture(const BundlePath& bundle, const std::string& name,
                                                const gpu::TextureLoaderOptions& options) {
    auto folder = bundleDirectory(bundle);
    std::string safe = safeTextureName(name);
    auto path = existing(folder / safe);
    if (!path) path = existing(folder / (safe + ".png"));
    if (!path) path = existing(folder / (safe + ".jpg"));
    if (!path) {
        ORV_LOG_ERROR("cannot find " + name);
        return nullptr;
    }
    return load(*path, name, options);
}

std::shared_ptr<gpu::Texture> makeTextTexture(const AttributedText& text, bool outline, double maxWidth,
                                              double maxHeight) {
    try {
        gpu::Image image = renderTextImage(text, outline, maxWidth, maxHeight, mainScreenScale());
        gpu::TextureLoaderOptions options;
        options.originBottomLeft = true;
        return gpu::TextureLoader(metalDevice()).newTexture(image, options);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR(std::string(e.what()));
        return nullptr;
    }
}

std::shared_ptr<gpu::Texture> cachedTextureNamed(const std::string& name) {
    auto texture = textureCache().objectForKey(name, [&] { return loadNamedTexture(name); });
    if (!texture) fatal("Missing required texture " + name);
    return texture;
}

std::shared_ptr<gpu::Texture> cachedTexture(const std::optional<std::string>& name,
                                            const BundlePath& bundle) {
    if (!name) return nullptr;
    return textureCache().objectForKey(*name, [&] { return loadNamedTexture(*name, bundle); });
}

std::shared_ptr<gpu::Texture> cachedImageTexture(const std::optional<std::string>& name,
                                                 const BundlePath& bundle) {
    if (!name) return nullptr;
    gpu::TextureLoaderOptions options;
    options.generateMipmaps = true;
    options.originBottomLeft = true;
    return textureCache().objectForKey(*name, [&] { return loadTextureFromURL(bundle, *name, options); });
}

std::shared_ptr<gpu::Texture> cachedCubeTexture(const std::optional<std::string>& name,
                                                const BundlePath& bundle) {
    if (!name) return nullptr;
    gpu::TextureLoaderOptions options;
    options.cubeLayoutVertical = true;
    options.generateMipmaps = true;
    options.originBottomLeft = true;
    return textureCache().objectForKey(*name, [&] { return loadBundleTexture(bundle, *name, options); });
}

std::shared_ptr<gpu::Texture> cachedTextTexture(const AttributedText& text, bool outline, double maxWidth,
                                                double maxHeight) {
    return textureCache().objectForKey(text.cacheKey(),
                                       [&] { return makeTextTexture(text, outline, maxWidth, maxHeight); });
}

std::optional<gpu::Image> imageFromTexture(const gpu::Texture& texture) {
    bool bgra = texture.pixelFormat() == gpu::PixelFormat::bgra8Unorm;
    if (!bgra && texture.pixelFormat() != gpu::PixelFormat::rgba8Unorm) return std::nullopt;
    if (texture.textureType() != gpu::TextureType::type2D) return std::nullopt;
    auto bytes = texture.getBytes(0, 0);
    int w = texture.width(), h = texture.height();
    gpu::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = bytes.data() + std::size_t(h - 1 - y) * std::size_t(w) * 4;
        std::uint8_t* dst = image.pixel(0, y);
        for (int x = 0; x < w; ++x, src += 4, dst += 4) {
            dst[0] = bgra ? src[2] : src[0];
            dst[1] = src[1];
            dst[2] = bgra ? src[0] : src[2];
            dst[3] = 255;
        }
    }
    return image;
}

// Looked up in the texture cache at each call (loaded on the first): a missing picture is logged once by
// the loader and the background is then left out.
std::shared_ptr<gpu::Texture> milkyWayTexture() {
    return cachedTexture(std::string("milkyWay"));
}

std::shared_ptr<gpu::Texture> horizonTexture() {
    return cachedTexture(std::string("horizon"));
}

} // namespace orvella
