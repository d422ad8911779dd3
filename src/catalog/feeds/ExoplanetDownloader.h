#pragma once
// The exoplanet feed: the SQLite database "exoplanets.db", refreshed every 28 days; a replaced list is
// announced as "exoplanetDataDidChange".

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

    // Hands the planets of readExoplanetDatabase() to the object model; false when it refused them.
    bool processData(const std::string& bytes) override;
};

// The planets of a downloaded exoplanet database. The bytes are outside input: they are read from a
// temporary copy opened read-only and defensively (no views, triggers or schema-defined functions);
// "exoplanets" must be a table with at most 200000 rows and finite positions, read within 10 seconds.
// Nothing (logged) for anything else or for a database without a planet.
std::optional<std::vector<ExoplanetRecord>> readExoplanetDatabase(const std::string& bytes);

} // namespace orvella
