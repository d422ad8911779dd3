#pragma once
// Every texture the renderer draws comes through here: named sprites and backgrounds, images and cube
// maps from resource files, and textures of rendered text, all kept once in the "MetalTextures" cache.
//
// A bundle is a resources folder (absent: the application's, resourcesDirectory()). Named textures
// ("the asset catalogue") are the files textures/<name>.png or .jpg of the bundle. Names that come
// from data are reduced to a safe file-name form before any lookup (safeTextureName).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu/Image.h"
#include "gpu/Texture.h"
#include "gpu/TextureLoader.h"
#include "render/TextImage.h"
#include "render/TextureCache.h"

namespace orvella {

using BundlePath = std::optional<std::filesystem::path>;

// The shared "MetalTextures" cache.
TextureCache& textureCache();

// Pixels per point of the main screen (1 until the windowing side sets it).
double mainScreenScale();
void setMainScreenScale(double scale);

// Letters, digits, space, '-', '_', '+' and '.' are kept, every other byte becomes '_', and leading
// dots become '_', so the result names one file inside its folder.
std::string safeTextureName(const std::string& name);

// A required named texture: a missing one stops the program.
std::shared_ptr<gpu::Texture> cachedTextureNamed(const std::string& name);
// A named texture, or nothing (logged once) when it cannot be loaded. An absent name returns nothing
// without touching the cache.
std::shared_ptr<gpu::Texture> cachedTexture(const std::optional<std::string>& name,
                                            const BundlePath& bundle = {});
// A picture file of the bundle named exactly so, with mipmaps, origin bottom-left.
std::shared_ptr<gpu::Texture> cachedImageTexture(const std::optional<std::string>& name,
                                                 const BundlePath& bundle = {});
// A cube map from a picture of six faces stacked vertically (the name, or the name with ".png" or
// ".jpg"), with mipmaps, origin bottom-left.
std::shared_ptr<gpu::Texture> cachedCubeTexture(const std::optional<std::string>& name,
                                                const BundlePath& bundle = {});
// A texture of the text, at the main screen's scale, row 0 at the bottom.
std::shared_ptr<gpu::Texture> cachedTextTexture(const AttributedText& text, bool outline, double maxWidth,
                                                double maxHeight);

// The makers behind the cache; each logs its failure at error level and returns nothing.
std::shared_ptr<gpu::Texture> loadNamedTexture(const std::string& name, const BundlePath& bundle = {});
// Decodes the bundle's named pictures (as loadNamedTexture finds them) now, on the calling thread (any
// thread: no GPU work), and keeps them for the first load of each, which then only uploads. A picture
// not decoded yet when it is loaded is decoded by the load as before.
void prepareNamedTextureImages(const std::vector<std::string>& names);
// The same for pictures of a bundle named exactly so (as loadTextureFromURL finds them: the
// constellation art).
void prepareBundleImages(const BundlePath& bundle, const std::vector<std::string>& names);
std::shared_ptr<gpu::Texture> loadTextureFromURL(const BundlePath& bundle, const std::string& name,
                                                 const gpu::TextureLoaderOptions& options);
std::shared_ptr<gpu::Texture> loadBundleTexture(const BundlePath& bundle, const std::string& name,
                                                const gpu::TextureLoaderOptions& options);
std::shared_ptr<gpu::Texture> makeTextTexture(const AttributedText& text, bool outline, double maxWidth,
                                              double maxHeight);

// A rendered texture as a picture (top row first, the texture's row 0 being the bottom), opaque: the
// alpha channel is ignored. Nothing for formats other than 8-bit RGBA or BGRA.
std::optional<gpu::Image> imageFromTexture(const gpu::Texture& texture);

// The sky backgrounds from the texture cache (loaded on the first request); nothing (logged once) when
// the bundle lacks one, and the frame then goes without it.
std::shared_ptr<gpu::Texture> milkyWayTexture();
std::shared_ptr<gpu::Texture> horizonTexture();

} // namespace orvella
