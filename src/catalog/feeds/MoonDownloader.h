#pragma once
// The moon feed: "moons.json", refreshed every 14 days. The first moon of an accepted list becomes the
// Moon; a list without any moon is rejected. A moon whose record in the copy read at creation becomes no
// object keeps its built-in record.

#include <cstddef>

#include "catalog/feeds/CacheDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"

namespace orvella {

class MoonDownloader : public CacheDownloader {
public:
    static MoonDownloader& shared();

    // Loads the documents or built-in copy of "moons.json" and schedules its refresh every 1209600 seconds.
    MoonDownloader();

    // A copy read at creation (movingObjectsForCopy()): a moon whose stored record becomes no object keeps
    // the built-in record.
    bool processData(const std::string& bytes) override;
    // Takes the objects the preparer made of a download (made again when the model has changed since).
    bool processPrepared(const std::string& bytes, const std::shared_ptr<PreparedData>& prepared) override;
    // Decodes a download's records off the main queue.
    DataPreparer dataPreparer() const override;
    // The largest moons file taken: a hundred times the built-in one, room for every moon known. A larger
    // stored copy is not read at the start.
    static constexpr std::size_t kMaxFileBytes = std::size_t(4) << 20;
    std::size_t maxFileBytes() const override { return kMaxFileBytes; }

private:
    bool takeMoons(std::optional<FeedObjectList> made);
};

} // namespace orvella
