#pragma once
// The satellite feed: "satellites.json" (served gzip-compressed), refreshed daily. Only element sets within
// 28 days of now are kept; a replaced list is announced as "satelliteDataDidChange". An answer with no such
// element set is refused, so the copy already stored stays.

#include "catalog/feeds/CacheDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"

namespace orvella {

class SatelliteDownloader : public CacheDownloader {
public:
    static SatelliteDownloader& shared();

    static const std::string& dataDidChangeNotification();
    // Element sets whose epoch lies this many days or more from now are dropped.
    static constexpr double kMaxEpochAgeDays = 28;

    // The satellites, in order, whose orbit epoch lies less than kMaxEpochAgeDays from `now` (a Julian
    // date); an absent epoch counts as 0.
    static FeedObjectList keepRecent(const FeedObjectList& satellites, double now);

    // Loads the documents or built-in copy of "satellites.json" and schedules its refresh every 86400
    // seconds.
    SatelliteDownloader();

    bool processData(const std::string& bytes) override;
    // Decodes a download's records off the main queue.
    DataPreparer dataPreparer() const override;
};

} // namespace orvella
