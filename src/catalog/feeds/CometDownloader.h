#pragma once
// The comet feed: "comets.json", refreshed daily; a replaced list is announced as "cometDataDidChange".

#include "catalog/feeds/CacheDownloader.h"

namespace orvella {

class CometDownloader : public CacheDownloader {
public:
    static CometDownloader& shared();
    static CometDownloader& _shared() { return shared(); }

    static constexpr const char* kDataDidChange = "cometDataDidChange";

    // Loads the documents or built-in copy of "comets.json" and schedules its refresh every 86400 seconds.
    CometDownloader();

    bool processData(const std::string& bytes) override;
    // Takes the objects the preparer made of a download (made again when the model has changed since).
    bool processPrepared(const std::string& bytes, const std::shared_ptr<PreparedData>& prepared) override;
    // Decodes a download's records off the main queue.
    DataPreparer dataPreparer() const override;
};

} // namespace orvella
