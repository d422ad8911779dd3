#pragma once
// The asteroid feed: served gzip-compressed, kept as "asteroidOrbits.json", refreshed every 28 days; no
// built-in copy and no broadcast. (The cache has a name of its own: the resource "asteroids.json" is the
// object model's built-in asteroid file, which must not be taken for this feed's copy.)

#include "catalog/feeds/CacheDownloader.h"

namespace orvella {

class AsteroidDownloader : public CacheDownloader {
public:
    static AsteroidDownloader& shared();

    // Loads the documents copy of "asteroidOrbits.json" and schedules its refresh every 2419200
    // seconds.
    AsteroidDownloader();

    bool processData(const std::string& bytes) override;
    // Takes the objects the preparer made of a download (made again when the model has changed since).
    bool processPrepared(const std::string& bytes, const std::shared_ptr<PreparedData>& prepared) override;
    // Decodes a download's records off the main queue.
    DataPreparer dataPreparer() const override;
};

} // namespace orvella
