#pragma once
// The exoplanet feed: the SQLite database "exoplanets.db", refreshed every 28 days; a replaced list is
// announced as "exoplanetDataDidChange".

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "catalog/feeds/CacheDownloader.h"
#include "catalog/feeds/ExoplanetRecord.h"

namespace orvella {

class ExoplanetDownloader : public CacheDownloader {
public:
    static ExoplanetDownloader& shared();

    static constexpr const char* kDataDidChange = "exoplanetDataDidChange";

    // Loads the documents or built-in copy of "exoplanets.db" and schedules its refresh every 2419200
    // seconds.
    ExoplanetDownloader();

    // Hands the planets of readExoplanetDatabase() to the object model; false when it refused them. A
    // download's planets were read and made on the feeds' queue (prepareExoplanets()): they are only taken
    // here.
    bool processData(const std::string& bytes) override;
    // Reads a download's database and makes its planets off the main queue.
    DataPreparer dataPreparer() const override;
};

// The planets of a downloaded exoplanet database. The bytes are outside input: a database of more than
// kMaxFeedFileBytes is refused unread; the others are read from a temporary copy opened read-only and
// defensively (no views, triggers or schema-defined functions); "exoplanets" must be a table with at most
// kMaxExoplanetRows rows (counted before they are read) and finite positions, read within the time limit
// (none: no limit). Nothing (logged) for anything else or for a database without a planet.
inline constexpr double kExoplanetReadSeconds = 10;
std::optional<std::vector<ExoplanetRecord>>
readExoplanetDatabase(const std::string& bytes,
                      std::optional<double> timeLimitSeconds = kExoplanetReadSeconds);

// The most planets an exoplanet database may hold: far beyond the real catalogue's few thousand.
inline constexpr std::size_t kMaxExoplanetRows = 200000;

// Reads the database and makes its planets through the object model installed now, on any thread; the
// next ExoplanetDownloader::processData() of the same bytes under the same model takes them. Only the
// latest bytes prepared are kept. False (with the reason logged) when the database is refused.
bool prepareExoplanets(const std::string& bytes);

} // namespace orvella
