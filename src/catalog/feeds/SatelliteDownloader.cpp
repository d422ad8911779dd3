#include "catalog/feeds/SatelliteDownloader.h"

#include <cmath>

#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/NotificationCenter.h"

namespace orvella {

SatelliteDownloader& SatelliteDownloader::shared() {
    static SatelliteDownloader instance;
    return instance;
}

const std::string& SatelliteDownloader::dataDidChangeNotification() {
    static const std::string name = "satelliteDataDidChange";
    return name;
}

SatelliteDownloader::SatelliteDownloader()
    : CacheDownloader(kSatellitesFile,
                      AppSpecific::shared().dataServerURL("/data/satellites/v3/satellites.json.gz"), 86400) {
    start();
}

FeedObjectList SatelliteDownloader::keepRecent(const FeedObjectList& satellites, double now) {
    FeedObjectList recent;
    for (const auto& satellite : satellites) {
        // An absent epoch counts as 0, so it is dropped, and so is one that is not a number.
        double epoch = satellite->orbitEpoch().value_or(0.0);
        if (std::fabs(epoch - now) < kMaxEpochAgeDays) recent.push_back(satellite);
    }
    return recent;
}

bool SatelliteDownloader::processData(const std::string& bytes) {
    return processPrepared(bytes, nullptr);
}

bool SatelliteDownloader::processPrepared(const std::string& bytes,
                                          const std::shared_ptr<PreparedData>& prepared) {
    auto made = movingObjectsForFeed(bytes, prepared, MovingObjectKind::satellites);
    if (!made) return false;
    FeedObjectList satellites = std::move(*made);
    // An empty list is a broken answer, never a reason to drop the objects already known.
    if (satellites.empty()) {
        ORV_LOG_ERROR("No satellites present");
        return false;
    }
    // Every satellite is placed at every frame: more than any real catalogue holds would stall the sky.
    if (satellites.size() > kMaxSatellites) {
        ORV_LOG_ERROR("The satellite list holds " + std::to_string(satellites.size()) +
                      " satellites, more than " + std::to_string(kMaxSatellites) + ": refused");
        return false;
    }
    FeedObjectList recent = keepRecent(satellites, julianDateNow());
    // So is an answer of element sets too old to use: the copy already known may still hold recent ones.
    if (recent.empty()) {
        ORV_LOG_INFO("No satellites with element sets less than " + std::to_string(int(kMaxEpochAgeDays)) +
                     " days old present");
        return false;
    }
    if (!keepsEnoughOfListInUse(recent.size(), "satellite")) return false;
    setCountInUse(recent.size());
    FeedObjectModel::shared().replaceMovingObjects(MovingObjectKind::satellites, std::move(recent));
    NotificationCenter::shared().post(dataDidChangeNotification());
    return true;
}

CacheDownloader::DataPreparer SatelliteDownloader::dataPreparer() const {
    return movingObjectsPreparer(*this, MovingObjectKind::satellites);
}

} // namespace orvella
