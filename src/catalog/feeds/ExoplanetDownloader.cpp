#include "catalog/feeds/ExoplanetDownloader.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>

#include <sqlite3.h>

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

std::filesystem::path uniqueTemporaryPath() {
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::ostringstream name;
    name << "orvella-" << std::hex << generator() << generator() << ".db";
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    return dir / name.str();
}

// The temporary copy is removed whatever happens.
struct TemporaryFile {
    std::filesystem::path path;
    ~TemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::remove(path.string() + "-journal", ignored);
    }
};

struct Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    ~Database() {
        if (statement) sqlite3_finalize(statement);
        if (db) sqlite3_close(db);
    }
};

double real(sqlite3_stmt* s, int column) {
    if (sqlite3_column_type(s, column) == SQLITE_NULL) return ExoplanetRecord::kNaN;
    return sqlite3_column_double(s, column);
}

std::optional<std::string> text(sqlite3_stmt* s, int column) {
    if (sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
    const unsigned char* t = sqlite3_column_text(s, column);
    if (!t) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(t),
                       static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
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

bool ExoplanetDownloader::processData(const std::string& bytes) {
    auto started = std::chrono::steady_clock::now();

    TemporaryFile copy{uniqueTemporaryPath()};
    if (!writeFileAtomically(copy.path, bytes)) return false;

    Database database;
    int rc =
        sqlite3_open_v2(copy.path.c_str(), &database.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        ORV_LOG_ERROR(std::string("Couldn't open the exoplanet database: ") +
                      (database.db ? sqlite3_errmsg(database.db) : sqlite3_errstr(rc)));
        return false;
    }
    if (sqlite3_prepare_v2(database.db, kQuery, -1, &database.statement, nullptr) != SQLITE_OK) return false;

    std::vector<ExoplanetRecord> exoplanets;
    while (true) {
        rc = sqlite3_step(database.statement);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return false;
        sqlite3_stmt* s = database.statement;
        if (sqlite3_column_type(s, 0) == SQLITE_NULL || sqlite3_column_type(s, 1) == SQLITE_NULL ||
            sqlite3_column_type(s, 2) == SQLITE_NULL)
            return false;
        ExoplanetRecord e;
        e.position =
            Vec3d{sqlite3_column_double(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 2)};
        e.distanceKnown = sqlite3_column_type(s, 3) != SQLITE_NULL && sqlite3_column_int64(s, 3) > 0;
        e.mass_m_J = real(s, 4);
        e.radius_r_J = real(s, 5);
        e.orbitalPeriod_d = real(s, 6);
        e.semiMajorAxis_au = real(s, 7);
        e.eccentricity = real(s, 8);
        e.inclination_deg = real(s, 9);
        e.detectionMethod = text(s, 10).value_or("-");
        e.periastronTime_JD = real(s, 11);
        e.commonName = text(s, 12).value_or("-");
        e.discoveryDate = text(s, 13).value_or("-");
        e.exoplanetEncyclopediaLink = text(s, 14).value_or("");
        e.exoplanetDataExplorerLink = text(s, 15).value_or("");
        e.msini_m_J = real(s, 16);
        e.temperature = real(s, 17);
        e.properName = text(s, 18);
        exoplanets.push_back(std::move(e));
    }

    FeedObjectModel::shared().replaceExoplanets(std::move(exoplanets));
    NotificationCenter::shared().post(kDataDidChange);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ORV_LOG_INFO("Loaded in " + std::to_string(seconds) + " seconds");
    return true;
}

} // namespace orvella
