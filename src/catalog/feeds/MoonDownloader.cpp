#include "catalog/feeds/MoonDownloader.h"

#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/Logger.h"

namespace orvella {

MoonDownloader& MoonDownloader::shared() {
    static MoonDownloader instance;
    return instance;
}

MoonDownloader::MoonDownloader() : CacheDownloader("moons.json", AppSpecific::shared().moonsURL(), 1209600) {
    start();
}

bool MoonDownloader::processData(const std::string& bytes) {
    FeedObjectList moons;
    try {
        moons = movingObjectsFromBytes(bytes);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR(e.what());
        return false;
    }
    // The Moon is the first body of the list: a list without one would leave the model without a Moon.
    if (moons.empty()) {
        ORV_LOG_ERROR("No moons present");
        return false;
    }
    FeedObjectModel::shared().replaceMovingObjects(MovingObjectKind::moons, std::move(moons));
    return true;
}

CacheDownloader::DataPreparer MoonDownloader::dataPreparer() const {
    return prepareDownloadedMovingObjects;
}

} // namespace orvella
