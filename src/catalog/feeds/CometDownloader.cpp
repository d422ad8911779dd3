/*
 * Keeps the comet list of the feed model in step with the "comets.json" feed. One shared
 * downloader, started from its own constructor, decodes downloads off the main queue through the
 * shared moving-object preparer. On the main queue it swaps the accepted list into FeedObjectModel
 * and posts kDataDidChange. Stored and built-in copies reach processPrepared() with no prepared
 * objects, so movingObjectsForFeed() does their decoding itself.
 */
#include "catalog/feeds/CometDownloader.h"

#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/Logger.h"
#include "platform/NotificationCenter.h"

namespace orvella {

CometDownloader& CometDownloader::shared() {
    static CometDownloader instance;
    return instance;
}

CometDownloader::CometDownloader()
    : CacheDownloader(kCometsFile, AppSpecific::shared().dataServerURL("/data/comets/v3/comets.json"),
                      86400) {
    // start() is called here, once the base is built, so that the virtual processData() it reaches
    // is this class's override; the refresh period is 86400 seconds.
    start();
}

bool CometDownloader::processData(const std::string& bytes) {
    return processPrepared(bytes, nullptr);
}

bool CometDownloader::processPrepared(const std::string& bytes,
                                      const std::shared_ptr<PreparedData>& prepared) {
    auto made = movingObjectsForFeed(bytes, prepared, MovingObjectKind::comets);
    if (!made) return false;
    FeedObjectList comets = std::move(*made);
    // An empty list is a broken answer, never a reason to drop the objects already known.
    if (comets.empty()) {
        ORV_LOG_ERROR("No comets present");
        return false;
    }
    if (!keepsEnoughOfListInUse(comets.size(), "comet")) return false;
    setCountInUse(comets.size());
    for (const auto& comet : comets)
        if (comet->hasDataRecord()) comet->setThumbnail("cometThumb");
    FeedObjectModel::shared().replaceMovingObjects(MovingObjectKind::comets, std::move(comets));
    NotificationCenter::shared().post(kDataDidChange);
    return true;
}

CacheDownloader::DataPreparer CometDownloader::dataPreparer() const {
    return movingObjectsPreparer(*this, MovingObjectKind::comets);
}

} // namespace orvella
