#include "catalog/feeds/AsteroidDownloader.h"

#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/Logger.h"

namespace orvella {

AsteroidDownloader& AsteroidDownloader::shared() {
    static AsteroidDownloader instance;
    return instance;
}

AsteroidDownloader::AsteroidDownloader()
    : CacheDownloader("asteroidOrbits.json", AppSpecific::shared().asteroidOrbitsURL(), 2419200) {
    start();
}

bool AsteroidDownloader::processData(const std::string& bytes) {
    FeedObjectList asteroids;
    try {
        asteroids = movingObjectsFromBytes(bytes);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR(e.what());
        return false;
    }
    // An empty list is a broken answer, never a reason to drop the objects already known.
    if (asteroids.empty()) {
        ORV_LOG_ERROR("No asteroids present");
        return false;
    }
    FeedObjectModel::shared().replaceMovingObjects(MovingObjectKind::asteroids, std::move(asteroids));
    return true;
}

CacheDownloader::DataPreparer AsteroidDownloader::dataPreparer() const {
    return prepareDownloadedMovingObjects;
}

} // namespace orvella
