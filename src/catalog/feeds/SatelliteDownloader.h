#pragma once
// The satellite feed: "satellites.json" (served gzip-compressed), refreshed daily. Only element sets within
// 28 days of now are kept; a replaced list is announced as "satelliteDataDidChange". An answer with no such
// element set, or with more than kMaxSatellites satellites, is refused, so the copy already stored stays.

#include <cstddef>

#include "catalog/feeds/CacheDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"

namespace orvella {

class SatelliteDownloader : public CacheDownloader {
public:
    static SatelliteDownloader& shared();

    static const std::string& dataDidChangeNotification();
    // The most satellites a list may hold: the largest public catalogue of objects in orbit holds about
    // 30,000 (each is placed at every frame; bench_sky's BM_UpdateSatellites gives the cost). A larger
    // list is refused and the one in use stays.
    static constexpr std::size_t kMaxSatellites = 30000;
    // Element sets whose epoch lies this many days or more from now are dropped.
    static constexpr double kMaxEpochAgeDays = 28;

    // The satellites, in order, whose orbit epoch lies less than kMaxEpochAgeDays from `now` (a Julian
    // date); an absent epoch counts as 0.
    static FeedObjectList keepRecent(const FeedObjectList& satellites, double now);

    // Loads the documents or built-in copy of "satellites.json" and schedules its refresh every 86400
    // seconds.
    SatelliteDownloader();

    bool processData(const std::string& bytes) override;
    // Takes the objects the preparer made of a download (made again when the model has changed since).
    bool processPrepared(const std::string& bytes, const std::shared_ptr<PreparedData>& prepared) override;
    // Decodes a download's records off the main queue.
    DataPreparer dataPreparer() const override;
    // The largest satellites file taken: kMaxSatellites records of about a kilobyte each. A larger stored
    // copy is not read at the start.
    static constexpr std::size_t kMaxFileBytes = std::size_t(32) << 20;
    std::size_t maxFileBytes() const override { return kMaxFileBytes; }
};

} // namespace orvella
