#pragma once
// The satellite feed: "satellites.json" (served gzip-compressed), refreshed daily. Only element sets within
// 28 days of now are kept; a replaced list is announced as "satelliteDataDidChange".

#include "catalog/feeds/CacheDownloader.h"

namespace orvella {

class SatelliteDownloader : public CacheDownloader {
public:
    static SatelliteDownloader& shared();

    static const std::string& dataDidChangeNotification();
    // Element sets whose epoch lies this many days or more from now are dropped.
    static constexpr double kMaxEpochAgeDays = 28;

    // Loads the documents or built-in copy of "satellites.json" and schedules its refresh every 86400
    // seconds.
    SatelliteDownloader();

    bool processData(const std::string& bytes) override;
};

} // namespace orvella
