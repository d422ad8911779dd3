#pragma once
// The exoplanet feed: the SQLite database "exoplanets.db", refreshed every 28 days; a replaced list is
// announced as "exoplanetDataDidChange".

#include <cstddef>
#include <filesystem>
#include <functional>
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

    // Hands the planets of readExoplanetDatabase() to the object model; false (logged) when it refused
    // them, or when they are fewer than a share of the list in use (see answerKeepsEnough()).
    bool processData(const std::string& bytes) override;
    // Takes the planets the preparer read and made on the feeds' queue (made again when the model has
    // changed since).
    bool processPrepared(const std::string& bytes, const std::shared_ptr<PreparedData>& prepared) override;
    // Reads a download's database and makes its planets off the main queue, keeping the stored version of
    // a planet whose row fails the checks; the stored copy becomes a database of the accepted rows only.
    DataPreparer dataPreparer() const override;
};

// The bounds under which a downloaded exoplanet database is read; the defaults are the program's.
struct ExoplanetReadLimits {
    // Far beyond the real catalogue's few thousand planets.
    std::size_t maxRows = 200000;
    // The longest value (text or blob) SQLite may make or read: far beyond any name or link. A longer
    // one stops the reading at once, before it is copied.
    std::size_t maxValueBytes = std::size_t(64) << 10;
    // The most text read from all rows together.
    std::size_t maxTextBytes = std::size_t(64) << 20;
    // The whole reading, checked inside SQLite every `progressSteps` virtual-machine steps (so within a
    // row's reading too; a row takes a few dozen).
    double maxSeconds = 10;
    int progressSteps = 1000;
};

// The planets of a downloaded exoplanet database. The bytes are outside input: a database of more than
// kMaxFeedFileBytes is refused unread; the others are copied to a private file in the temporary folder
// and read from there read-only and defensively (no views, triggers or schema-defined functions), after a
// look at the schema: "exoplanets" must be a plain table with every column the query reads and no
// generated or hidden column. Then at most `limits.maxRows` rows with finite positions are read, each value
// within `limits.maxValueBytes` and all text within `limits.maxTextBytes`, within `limits.maxSeconds`.
// Rows with impossible values (exoplanetFault()) are left out. Nothing, with the reason logged, for
// anything else or for a database without a usable planet.
std::optional<std::vector<ExoplanetRecord>> readExoplanetDatabase(const std::string& bytes,
                                                                  const ExoplanetReadLimits& limits = {});

// The rows a download of the exoplanet database is taken with: its rows that pass the checks
// (exoplanetFault()), and in the place of a row that fails, the good version of the same planet (matched
// by name) from the copy in use, so a partly broken answer never takes a planet away. A failing row
// without a name matches nothing.
struct AcceptedExoplanets {
    std::vector<ExoplanetRecord> planets;
    std::size_t taken = 0;      // rows of the answer taken as they came
    std::size_t leftOut = 0;    // rows of the answer that failed the checks or repeated a name
    std::size_t keptStored = 0; // stored versions kept in their stead
};
// Reads `bytes` as readExoplanetDatabase() does; `copyInUse` gives the bytes of the copy in use and is
// asked only when a row fails. Nothing, with the reason logged, when the database is refused or none of
// its rows passes.
std::optional<AcceptedExoplanets>
acceptExoplanetRows(const std::string& bytes, const std::function<std::optional<std::string>()>& copyInUse,
                    const ExoplanetReadLimits& limits = {});

// A database of the program's own holding exactly `planets`, as readExoplanetDatabase() reads them back:
// the table "exoplanets" with the columns it reads, nothing else. Nothing (logged) when SQLite fails.
std::optional<std::string> exoplanetDatabaseBytes(const std::vector<ExoplanetRecord>& planets);

// The preparer of the feed's downloads: the accepted rows (with stored versions from the copy `copyInUse`
// names, read when no larger than `maxCopyBytes`) made into planets through the model installed now, and
// the database of those rows that the stored copy is to be; nullptr, with the reason logged, when the
// download is refused.
std::shared_ptr<CacheDownloader::PreparedData>
prepareDownloadedExoplanets(const std::string& bytes,
                            const std::function<std::optional<std::filesystem::path>()>& copyInUse,
                            std::size_t maxCopyBytes = kMaxFeedFileBytes);

// Removes from `dir` what reading copies of runs that ended left there: names "orvella-<process
// id>-<hex>.db" (with "-journal", "-wal", "-shm" or ".tmp-XXXXXX" after it) whose process is gone, and an
// earlier version's "orvella-<hex>.db..." only when `dir` is a private folder of Orvella's own. Only this
// user's regular files go, never a link. Runs once per folder and process before the first copy is made
// there; returns how many files went.
int removeAbandonedCopies(const std::filesystem::path& dir);

inline constexpr std::size_t kMaxExoplanetRows = ExoplanetReadLimits{}.maxRows;

} // namespace orvella
