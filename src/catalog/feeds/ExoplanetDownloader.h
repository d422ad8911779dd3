#pragma once
// The exoplanet feed: the SQLite database "exoplanets.db", refreshed every 28 days; a replaced list is
// announced as "exoplanetDataDidChange".

#include "catalog/feeds/CacheDownloader.h"

namespace orvella {

class ExoplanetDownloader : public CacheDownloader {
public:
    static ExoplanetDownloader& shared();

    static constexpr const char* kDataDidChange = "exoplanetDataDidChange";

    // Loads the documents or built-in copy of "exoplanets.db" and schedules its refresh every 2419200
    // seconds.
    ExoplanetDownloader();

    bool processData(const std::string& bytes) override;
};

} // namespace orvella
