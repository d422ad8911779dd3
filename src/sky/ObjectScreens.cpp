#include "sky/ObjectScreens.h"

#include <mutex>

namespace orvella {

namespace {
struct Registry {
    std::mutex lock;
    std::map<std::string, ObjectScreens::DetailsFactory> details;
    std::map<std::string, ObjectScreens::ListFactory> lists;
    ObjectScreens::PictureRenderer renderer;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void ObjectScreens::setDetailsFactory(const std::string& kind, DetailsFactory factory) {
    std::lock_guard guard(registry().lock);
    registry().details[kind] = std::move(factory);
}

void ObjectScreens::setListFactory(const std::string& kind, ListFactory factory) {
    std::lock_guard guard(registry().lock);
    registry().lists[kind] = std::move(factory);
}

ScreenPtr ObjectScreens::detailsScreen(const std::string& kind, const CelestialObjectPtr& object) {
    DetailsFactory factory;
    {
        std::lock_guard guard(registry().lock);
        auto it = registry().details.find(kind);
        if (it != registry().details.end()) factory = it->second;
    }
    return factory ? factory(object) : nullptr;
}

ScreenPtr ObjectScreens::listScreen(const std::string& kind, const std::vector<CelestialObjectPtr>& objects) {
    ListFactory factory;
    {
        std::lock_guard guard(registry().lock);
        auto it = registry().lists.find(kind);
        if (it != registry().lists.end()) factory = it->second;
    }
    return factory ? factory(objects) : nullptr;
}

void ObjectScreens::setPictureRenderer(PictureRenderer renderer) {
    std::lock_guard guard(registry().lock);
    registry().renderer = std::move(renderer);
}

ObjectScreens::PictureRenderer ObjectScreens::pictureRenderer() {
    std::lock_guard guard(registry().lock);
    return registry().renderer;
}

PicturePtr ObjectScreens::renderPicture(const RenderRequest& request) {
    PictureRenderer renderer;
    {
        std::lock_guard guard(registry().lock);
        renderer = registry().renderer;
    }
    return renderer ? renderer(request) : nullptr;
}

void ObjectScreens::reset() {
    std::lock_guard guard(registry().lock);
    registry().details.clear();
    registry().lists.clear();
    registry().renderer = nullptr;
}

} // namespace orvella
