#pragma once
// The asteroid feed: served gzip-compressed, kept as "asteroids.json", refreshed every 28 days; no
// built-in copy and no broadcast.

#include "catalog/feeds/CacheDownloader.h"

namespace orvella {

class AsteroidDownloader : public CacheDownloader {
public:
    static AsteroidDownloader& shared();

    // Loads the documents or built-in copy of "asteroids.json" and schedules its refresh every 2419200
    // seconds.
    AsteroidDownloader();

    bool processData(const std::string& bytes) override;
};

} // namespace orvella
