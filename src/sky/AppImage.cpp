#include "sky/AppImage.h"

#include "foundation/Bundle.h"

namespace orvella {

PicturePtr applicationImage(const std::string& name) {
    auto picture = std::make_shared<Picture>();
    picture->name = name;
    if (auto path = bundleResource("images/" + name, "png")) picture->path = path->string();
    return picture;
}

PicturePtr bundlePicture(const std::string& folder, const std::string& name) {
    if (name.empty()) return nullptr;
    auto path = bundleResource(folder + "/" + name, "png");
    if (!path) return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->name = name;
    picture->path = path->string();
    return picture;
}

} // namespace orvella
