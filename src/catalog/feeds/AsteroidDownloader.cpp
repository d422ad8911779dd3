#include "catalog/feeds/AsteroidDownloader.h"

#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/Logger.h"

namespace orvella {

AsteroidDownloader& AsteroidDownloader::shared() {
    static AsteroidDownloader instance;
    return instance;
}

AsteroidDownloader::AsteroidDownloader()
    : CacheDownloader(kAsteroidOrbitsFile, AppSpecific::shared().asteroidOrbitsURL(), 2419200) {
    start();
}

bool AsteroidDownloader::processData(const std::string& bytes) {
    return processPrepared(bytes, nullptr);
}

bool AsteroidDownloader::processPrepared(const std::string& bytes,
                                         const std::shared_ptr<PreparedData>& prepared) {
    auto made = movingObjectsForFeed(bytes, prepared, MovingObjectKind::asteroids);
    if (!made) return false;
    FeedObjectList asteroids = std::move(*made);
    // An empty list is a broken answer, never a reason to drop the objects already known.
    if (asteroids.empty()) {
        ORV_LOG_ERROR("No asteroids present");
        return false;
    }
    if (!keepsEnoughOfListInUse(asteroids.size(), "asteroid")) return false;
    setCountInUse(asteroids.size());
    FeedObjectModel::shared().replaceMovingObjects(MovingObjectKind::asteroids, std::move(asteroids));
    return true;
}

CacheDownloader::DataPreparer AsteroidDownloader::dataPreparer() const {
    return movingObjectsPreparer(*this, MovingObjectKind::asteroids);
}

} // namespace orvella
