#include "catalog/feeds/ExoplanetDownloader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <string_view>

#include "catalog/Connection.h"
#include "catalog/Cursor.h"
#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"
#include "platform/NotificationCenter.h"

namespace orvella {

namespace {

constexpr const char* kQuery =
    "select position_x, position_y, position_z, distanceKnown, mass_m_J, radius_r_J, orbitalPeriod_d, "
    "semiMajorAxis_au, eccentricity, inclination_deg, detectionType, perihelionTime_JD, name, discoveryDate, "
    "exoplanetEncyclopediaLink, exoplanetDataExplorerLink, msini_m_J, temperature, properName from "
    "exoplanets";

// True for the names uniqueTemporaryPath() gives, and the files SQLite makes beside them.
bool isTemporaryCopyName(const std::string& name) {
    constexpr std::string_view prefix = "orvella-";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t end = name.find(".db", prefix.size());
    if (end == std::string::npos || end == prefix.size()) return false;
    for (std::size_t i = prefix.size(); i < end; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    std::string_view rest = std::string_view(name).substr(end + 3);
    return rest.empty() || rest == "-journal" || rest == "-wal" || rest == "-shm";
}

// Copies a run ended before removing (a crash, a kill) are removed once they are an hour old.
void removeAbandonedCopies(const std::filesystem::path& dir) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError) || !isTemporaryCopyName(entry.path().filename().string()))
            continue;
        auto modified = entry.last_write_time(entryError);
        if (!entryError && now - modified > std::chrono::hours(1))
            std::filesystem::remove(entry.path(), entryError);
    }
}

std::filesystem::path uniqueTemporaryPath() {
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex lock;
    static std::set<std::filesystem::path> cleared; // the folders already cleared in this run
    std::lock_guard guard(lock);
    std::ostringstream name;
    name << "orvella-" << std::hex << generator() << generator() << ".db";
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    if (cleared.insert(dir).second) removeAbandonedCopies(dir);
    return dir / name.str();
}

// The temporary copy is removed whatever happens, with whatever SQLite made beside it.
struct TemporaryFile {
    std::filesystem::path path;
    ~TemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix, ignored);
    }
};

// A database saved in write-ahead-log mode makes even a read-only connection create "-wal" and "-shm"
// files beside it. The copy is marked as a rollback-journal database (bytes 18 and 19 of the header, the
// file format's read and write versions, from 2 to 1) before it is opened: its pages are all in the
// file, so it reads the same.
void useRollbackJournal(std::string& bytes) {
    if (bytes.size() < 100 || bytes.compare(0, 16, std::string_view("SQLite format 3\0", 16)) != 0) return;
    if (bytes[18] == 2) bytes[18] = 1;
    if (bytes[19] == 2) bytes[19] = 1;
}

double real(const Row& row, int column) {
    return row.doubleAtColumn(column).value_or(ExoplanetRecord::kNaN);
}

// A downloaded database is outside input: read-only, no views, triggers or schema-defined functions,
// its statements stopped after the time limit, at most kMaxExoplanetRows planets.
constexpr int kProgressSteps = 10000; // virtual-machine steps between two looks at the clock

struct Deadline {
    std::chrono::steady_clock::time_point end;
};

int stopPastDeadline(void* context) {
    return std::chrono::steady_clock::now() > static_cast<Deadline*>(context)->end ? 1 : 0;
}

bool makeDefensive(sqlite3* db) {
    int on = 0;
    return sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &on) == SQLITE_OK && on == 1 &&
           sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &on) == SQLITE_OK && on == 0 &&
           sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &on) == SQLITE_OK && on == 0 &&
           sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &on) == SQLITE_OK && on == 0;
}

// Planets read and made on the feeds' queue, waiting for processData() on the main queue.
struct PreparedExoplanets {
    std::string bytes;
    std::shared_ptr<FeedObjectModel> model;
    std::shared_ptr<FeedExoplanets> made;
};

std::mutex preparedLock;
std::optional<PreparedExoplanets> prepared; // the latest only: a database may be tens of mebibytes

// The planets prepared from these bytes under this model, taken once.
std::shared_ptr<FeedExoplanets> takePrepared(const std::string& bytes,
                                             const std::shared_ptr<FeedObjectModel>& model) {
    std::lock_guard guard(preparedLock);
    if (!prepared || prepared->model != model || prepared->bytes != bytes) return nullptr;
    auto made = std::move(prepared->made);
    prepared.reset();
    return made;
}

} // namespace

ExoplanetDownloader& ExoplanetDownloader::shared() {
    static ExoplanetDownloader instance;
    return instance;
}

ExoplanetDownloader::ExoplanetDownloader()
    : CacheDownloader("exoplanets.db", AppSpecific::shared().dataServerURL("/data/exoplanets/exoplanets.db"),
                      2419200) {
    start();
}

std::optional<std::vector<ExoplanetRecord>> readExoplanetDatabase(const std::string& bytes,
                                                                  std::optional<double> timeLimitSeconds) {
    auto started = std::chrono::steady_clock::now();
    if (bytes.size() > kMaxFeedFileBytes) {
        ORV_LOG_ERROR("The exoplanet database holds more than " + std::to_string(kMaxFeedFileBytes >> 20) +
                      " MiB (" + std::to_string(bytes.size()) + " bytes): refused");
        return std::nullopt;
    }

    TemporaryFile copy{uniqueTemporaryPath()};
    std::string database = bytes;
    useRollbackJournal(database);
    if (!writeFileAtomically(copy.path, database, FileAccess::privateToUser)) return std::nullopt;

    // The connection and its statement close before the temporary copy is removed.
    std::vector<ExoplanetRecord> exoplanets;
    {
        auto connection = Connection::open(copy.path.string(), SQLITE_OPEN_READONLY);
        if (!connection) return std::nullopt;
        if (!makeDefensive(connection->handle())) {
            ORV_LOG_ERROR("Could not make the exoplanet database connection defensive");
            return std::nullopt;
        }
        Deadline deadline{started};
        if (timeLimitSeconds) {
            deadline.end += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(std::max(0.0, *timeLimitSeconds)));
            sqlite3_progress_handler(connection->handle(), kProgressSteps, &stopPastDeadline, &deadline);
        }
        try {
            auto kind = connection->cursor();
            kind->execute("select type from sqlite_master where name = 'exoplanets'");
            auto kindRow = kind->next();
            if (!kindRow || kindRow->stringAtColumn(0) != std::optional<std::string>("table")) {
                ORV_LOG_ERROR("The exoplanet database has no exoplanets table");
                return std::nullopt;
            }
            kind.reset();
            // Counted before anything is read: a database past the limit is refused at once.
            auto count = connection->cursor();
            count->execute("select count(*) from exoplanets");
            auto countRow = count->next();
            if (countRow && countRow->int64AtColumn(0).value_or(0) > std::int64_t(kMaxExoplanetRows)) {
                ORV_LOG_ERROR("The exoplanet database holds more than " + std::to_string(kMaxExoplanetRows) +
                              " planets: refused");
                return std::nullopt;
            }
            count.reset();
            auto cursor = connection->cursor();
            cursor->execute(kQuery);
            while (auto row = cursor->next()) {
                if (exoplanets.size() == kMaxExoplanetRows) {
                    ORV_LOG_ERROR("The exoplanet database holds more than " +
                                  std::to_string(kMaxExoplanetRows) + " planets: refused");
                    return std::nullopt;
                }
                auto x = row->doubleAtColumn(0), y = row->doubleAtColumn(1), z = row->doubleAtColumn(2);
                if (!x || !y || !z) return std::nullopt;
                if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z)) {
                    ORV_LOG_ERROR("The exoplanet database has a position that is not a finite number");
                    return std::nullopt;
                }
                ExoplanetRecord e;
                e.position = Vec3d{*x, *y, *z};
                e.distanceKnown = row->int64AtColumn(3).value_or(0) > 0;
                e.mass_m_J = real(*row, 4);
                e.radius_r_J = real(*row, 5);
                e.orbitalPeriod_d = real(*row, 6);
                e.semiMajorAxis_au = real(*row, 7);
                e.eccentricity = real(*row, 8);
                e.inclination_deg = real(*row, 9);
                e.detectionMethod = row->stringAtColumn(10).value_or("-");
                e.periastronTime_JD = real(*row, 11);
                e.commonName = row->stringAtColumn(12).value_or("-");
                e.discoveryDate = row->stringAtColumn(13).value_or("-");
                e.exoplanetEncyclopediaLink = row->stringAtColumn(14).value_or("");
                e.exoplanetDataExplorerLink = row->stringAtColumn(15).value_or("");
                e.msini_m_J = real(*row, 16);
                e.temperature = real(*row, 17);
                e.properName = row->stringAtColumn(18);
                exoplanets.push_back(std::move(e));
            }
        } catch (const DatabaseError& e) {
            ORV_LOG_ERROR("The exoplanet database cannot be read: " + e.text);
            return std::nullopt;
        }
    }
    if (exoplanets.empty()) {
        ORV_LOG_ERROR("No exoplanets present");
        return std::nullopt;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ORV_LOG_INFO("Loaded in " + std::to_string(seconds) + " seconds");
    return exoplanets;
}

bool prepareExoplanets(const std::string& bytes) {
    std::shared_ptr<FeedObjectModel> model = FeedObjectModel::sharedModel();
    auto exoplanets = readExoplanetDatabase(bytes);
    if (!exoplanets) return false;
    auto made = model->exoplanetsFromRecords(std::move(*exoplanets));
    std::lock_guard guard(preparedLock);
    prepared = PreparedExoplanets{bytes, std::move(model), std::move(made)};
    return true;
}

bool ExoplanetDownloader::processData(const std::string& bytes) {
    std::shared_ptr<FeedObjectModel> model = FeedObjectModel::sharedModel();
    auto made = takePrepared(bytes, model);
    if (!made) {
        auto exoplanets = readExoplanetDatabase(bytes);
        if (!exoplanets) return false;
        made = model->exoplanetsFromRecords(std::move(*exoplanets));
    }
    model->replaceMadeExoplanets(std::move(made));
    NotificationCenter::shared().post(kDataDidChange);
    return true;
}

CacheDownloader::DataPreparer ExoplanetDownloader::dataPreparer() const {
    return prepareExoplanets;
}

} // namespace orvella
