#include "catalog/feeds/MoonDownloader.h"

#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/Logger.h"

namespace orvella {

MoonDownloader& MoonDownloader::shared() {
    static MoonDownloader instance;
    return instance;
}

MoonDownloader::MoonDownloader() : CacheDownloader(kMoonsFile, AppSpecific::shared().moonsURL(), 1209600) {
    start();
}

bool MoonDownloader::processData(const std::string& bytes) {
    // A copy read at creation: a moon whose record there is broken keeps its built-in one.
    return takeMoons(movingObjectsForCopy(bytes, MovingObjectKind::moons, bundlePath()));
}

bool MoonDownloader::processPrepared(const std::string& bytes,
                                     const std::shared_ptr<PreparedData>& prepared) {
    if (!prepared) return processData(bytes);
    return takeMoons(movingObjectsForFeed(bytes, prepared, MovingObjectKind::moons));
}

bool MoonDownloader::takeMoons(std::optional<FeedObjectList> made) {
    if (!made) return false;
    FeedObjectList moons = std::move(*made);
    // The Moon is the first body of the list: a list without one would leave the model without a Moon.
    if (moons.empty()) {
        ORV_LOG_ERROR("No moons present");
        return false;
    }
    if (!keepsEnoughOfListInUse(moons.size(), "moon")) return false;
    setCountInUse(moons.size());
    FeedObjectModel::shared().replaceMovingObjects(MovingObjectKind::moons, std::move(moons));
    return true;
}

CacheDownloader::DataPreparer MoonDownloader::dataPreparer() const {
    return movingObjectsPreparer(*this, MovingObjectKind::moons);
}

} // namespace orvella
