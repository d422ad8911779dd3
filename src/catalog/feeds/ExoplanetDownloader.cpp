/*
 * Reads the exoplanet feed, an SQLite database, on the feeds' queue: the downloaded bytes go to a
 * new temporary file, which is opened read-only on a hardened connection bounded in time, value
 * size and rows, then read row by row into records. Rows that exoplanetFault() rejects are left
 * out and repeats of a name dropped; a rejected row may be replaced by the good record of the same
 * name from the copy in use. The accepted rows are written into a fresh in-memory database whose
 * serialised bytes become the stored copy, and the model's objects are made beforehand so that
 * processPrepared() only swaps them in on the main queue, remaking them when the model has
 * changed. Temporary copies of ended runs are removed from each temporary folder once per run.
 */
#include "catalog/feeds/ExoplanetDownloader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalog/Connection.h"
#include "catalog/Cursor.h"
#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "catalog/feeds/FeedRecordChecks.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"
#include "platform/NotificationCenter.h"

namespace orvella {

namespace {

// The columns are selected in the order of kColumns, so a column index in DatabaseReader::row() is
// an index into kColumns; exoplanetDatabaseBytes() binds its placeholders in that same order.
constexpr const char* kQuery =
    "select position_x, position_y, position_z, distanceKnown, mass_m_J, radius_r_J, orbitalPeriod_d, "
    "semiMajorAxis_au, eccentricity, inclination_deg, detectionType, perihelionTime_JD, name, discoveryDate, "
    "exoplanetEncyclopediaLink, exoplanetDataExplorerLink, msini_m_J, temperature, properName from "
    "exoplanets";

// The columns the query reads, in its order.
constexpr const char* kColumns[] = {"position_x",
                                    "position_y",
                                    "position_z",
                                    "distanceKnown",
                                    "mass_m_J",
                                    "radius_r_J",
                                    "orbitalPeriod_d",
                                    "semiMajorAxis_au",
                                    "eccentricity",
                                    "inclination_deg",
                                    "detectionType",
                                    "perihelionTime_JD",
                                    "name",
                                    "discoveryDate",
                                    "exoplanetEncyclopediaLink",
                                    "exoplanetDataExplorerLink",
                                    "msini_m_J",
                                    "temperature",
                                    "properName"};

// The types the program's own copy gives those columns.
constexpr const char* kColumnTypes[] = {"real", "real", "real", "integer", "real", "real", "real",
                                        "real", "real", "real", "text",    "real", "text", "text",
                                        "text", "text", "real", "real",    "text"};
// Each column needs a type for the create statement in exoplanetDatabaseBytes(); this keeps the
// two tables the same length.
static_assert(std::size(kColumnTypes) == std::size(kColumns));

// The temporary copies are named "orvella-<process id>-<hex>.db"; SQLite may make "-journal", "-wal" and
// "-shm" files beside one. Earlier versions named them "orvella-<hex>.db" and wrote them through a
// ".tmp-XXXXXX" file. The process id of a copy's name, 0 for an earlier version's copy, or nothing for a
// file that is not a temporary copy.
std::optional<long> temporaryCopyProcess(const std::string& name) {
    constexpr std::string_view prefix = "orvella-";
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::size_t at = prefix.size();
    long process = 0;
    std::size_t digits = at;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    // One to nine digits followed by '-' are taken as the process id, which keeps stol() within
    // range; otherwise the hex part starts right after the prefix and the process is 0. For
    // "orvella-812-a3f0.db-wal": id 812, hex "a3f0", rest "-wal", result 812. For
    // "orvella-2024.db" the digits end at '.', so "2024" is the hex part and the result is 0.
    if (digits > at && digits - at <= 9 && digits < name.size() && name[digits] == '-') {
        process = std::stol(name.substr(at, digits - at));
        at = digits + 1;
    }
    std::size_t end = name.find(".db", at);
    // The first ".db" after the hex part ends it; an empty hex part, or no ".db" at all, means the
    // file is no temporary copy.
    if (end == std::string::npos || end == at) return std::nullopt;
    for (std::size_t i = at; i < end; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
    std::string_view rest = std::string_view(name).substr(end + 3);
    // What follows ".db" must be nothing, one of SQLite's side-file suffixes, or ".tmp-" with
    // anything after it.
    if (rest.empty() || rest == "-journal" || rest == "-wal" || rest == "-shm" ||
        rest.substr(0, 5) == ".tmp-")
        return process;
    return std::nullopt;
}

bool processRuns(long process) {
    // Signal 0 only checks for the process: success, or EPERM (it exists but belongs to another
    // user), means it still runs. process > 0 keeps kill() away from its special meanings for 0
    // and negative ids.
    return process > 0 && (::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM);
}

// A folder of Orvella's own: named for it ("orvella...", any case, as the documents folder "Orvella" is)
// and private to this user (owned by them, no access for anyone else). Only there can a name of an
// earlier version's copy, which names no run, be taken for one: in a shared folder such as /tmp,
// "orvella-2024.db" may be anybody's file.
bool isOwnPrivateFolder(const std::filesystem::path& dir) {
    std::string name = dir.filename().string();
    // A path ending in a separator has an empty filename, so the folder's name is then taken from
    // its parent path, e.g. "/x/Orvella/" gives "Orvella".
    if (name.empty()) name = dir.parent_path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.rfind("orvella", 0) != 0) return false;
    struct stat st {};
    // Mode bits 077 are the group and other permissions: any of them set means the folder is not
    // private.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

// Unlinks from `dir` the temporary copies, and SQLite's files beside them, whose run has ended,
// and returns how many it removed. A folder that cannot be listed sets `ec` and leaves the
// iteration empty, so the result is then 0.
int removeAbandonedCopies(const std::filesystem::path& dir) {
    std::error_code ec;
    const bool ownFolder = isOwnPrivateFolder(dir);
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        auto process = temporaryCopyProcess(entry.path().filename().string());
        if (!process) continue;
        // An earlier version's name (no run in it) only in a folder of Orvella's own; a copy of a run
        // still going stays.
        if (*process == 0 ? !ownFolder : processRuns(*process)) continue;
        // Only a regular file of this user's (never a link, whatever it points at), looked at by name
        // without following anything.
        struct stat st {};
        // A file gone since the listing fails lstat() and is skipped like a link or another user's
        // file.
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // A failed unlink() is neither counted nor logged.
        if (::unlink(entry.path().c_str()) == 0) {
            ++removed;
            ORV_LOG_INFO("Removed the abandoned temporary copy " + entry.path().string());
        }
    }
    return removed;
}

namespace {

// The name holds this process's id and two 64-bit random numbers in hex, e.g.
// "orvella-4711-<hex><hex>.db", so temporaryCopyProcess() reads the id back and processRuns()
// keeps the copy while this run lives.
std::filesystem::path uniqueTemporaryPath() {
    // These statics are shared by every call: the generator is seeded once, and the mutex guards
    // the generator and `cleared` for callers on several threads.
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex lock;
    static std::set<std::filesystem::path> cleared; // the folders already cleared in this run
    std::lock_guard guard(lock);
    std::ostringstream name;
    name << "orvella-" << ::getpid() << '-' << std::hex << generator() << generator() << ".db";
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    // Without a system temporary folder, /tmp is used.
    if (ec) dir = "/tmp";
    // insert().second is true only the first time a folder is seen, so each folder is cleared of
    // abandoned copies once per run, before its first copy here is named.
    if (cleared.insert(dir).second) removeAbandonedCopies(dir);
    return dir / name.str();
}

// The temporary copy is removed whatever happens, with whatever SQLite made beside it.
struct TemporaryFile {
    std::filesystem::path path;
    // Errors go to `ignored`, so the destructor never throws, also for side files that were never
    // made.
    ~TemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix, ignored);
    }
};

// Writes the copy into a file made here (never one that was there, nor through a link), readable by
// the user only. The reason it failed, or nothing.
std::optional<std::string> writeCopy(const std::filesystem::path& path, std::string_view bytes) {
    // O_CREAT with O_EXCL fails when the name already exists, and O_NOFOLLOW when it is a link, so
    // the copy is always a file made by this call; mode 0600 gives access to the user only.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::string(std::strerror(errno));
    std::optional<std::string> failure;
    // write() may take fewer bytes than asked; the loop writes the rest, retries after a signal
    // (EINTR) and stops at the first other error.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = std::strerror(errno);
            break;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    // close() is checked as well; when a write already failed, that earlier reason is the one
    // returned.
    if (::close(fd) != 0 && !failure) failure = std::strerror(errno);
    return failure;
}

// A database saved in write-ahead-log mode makes even a read-only connection create "-wal" and "-shm"
// files beside it. The copy is marked as a rollback-journal database (bytes 18 and 19 of the header, the
// file format's read and write versions, from 2 to 1) before it is opened: its pages are all in the
// file, so it reads the same.
void useRollbackJournal(std::string& bytes) {
    // Files shorter than the 100-byte header, or without the SQLite magic text, are left
    // unchanged.
    if (bytes.size() < 100 || bytes.compare(0, 16, std::string_view("SQLite format 3\0", 16)) != 0) return;
    // Only the value 2 (write-ahead log) is lowered to 1; any other value of either byte stays.
    if (bytes[18] == 2) bytes[18] = 1;
    if (bytes[19] == 2) bytes[19] = 1;
}

// Shared by the progress handler and DatabaseReader: once check() finds the end passed, `passed`
// stays true, so fail() can tell a timeout from another error.
struct Deadline {
    std::chrono::steady_clock::time_point end;
    bool passed = false;
    bool check() {
        if (std::chrono::steady_clock::now() > end) passed = true;
        return passed;
    }
};

int stopPastDeadline(void* context) {
    // Installed as SQLite's progress handler: a nonzero return interrupts the running statement,
    // whose step then fails and reaches DatabaseReader::fail().
    return static_cast<Deadline*>(context)->check() ? 1 : 0;
}

bool makeDefensive(sqlite3* db) {
    int on = 0;
    // Each setting is read back through `on` and must have taken effect: defensive mode on, schema
    // not trusted, views and triggers off. A failed call or a setting that did not take makes the
    // caller refuse the database.
    return sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &on) == SQLITE_OK && on == 1 &&
           sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &on) == SQLITE_OK && on == 0 &&
           sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &on) == SQLITE_OK && on == 0 &&
           sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &on) == SQLITE_OK && on == 0;
}

// One prepared statement, finalised on every way out.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    // sqlite3_finalize() accepts a null handle and does nothing, so a Statement whose prepare
    // failed is destroyed without error.
    ~Statement() { sqlite3_finalize(handle); }
};

// Why the reading stopped.
struct Refusal {
    // Thrown by DatabaseReader and caught only in readAllRows(), which logs it after "The
    // exoplanet database ", e.g. "The exoplanet database has no exoplanets table: refused".
    std::string reason;
};

// Reads and checks the table under the limits, throwing Refusal at the first breach; it keeps
// references to the limits and the deadline, so both must outlive it.
class DatabaseReader {
public:
    DatabaseReader(sqlite3* db, const ExoplanetReadLimits& limits, Deadline& deadline)
        : db_(db), limits_(limits), deadline_(deadline) {}

    std::vector<ExoplanetRecord> read() {
        checkSchema();
        // Counted first (from the table's pages, without reading a row): too many are refused at once.
        Statement count = prepare("select count(*) from exoplanets");
        // With maxRows 5000 and 6000 rows counted, tooMany() throws before any row is read; the
        // loop below enforces the bound again row by row, throwing at the 5001st row.
        if (step(count) && sqlite3_column_int64(count.handle, 0) > std::int64_t(limits_.maxRows)) tooMany();
        std::vector<ExoplanetRecord> planets;
        Statement query = prepare(kQuery);
        while (step(query)) {
            if (planets.size() == limits_.maxRows) tooMany();
            planets.push_back(row(query.handle));
        }
        return planets;
    }

private:
    [[noreturn]] void tooMany() const {
        throw Refusal{"holds more than " + std::to_string(limits_.maxRows) + " planets"};
    }

    std::string timeOut() const {
        char seconds[32];
        // %g prints the limit briefly, e.g. 2.5 as "2.5" and 10 as "10".
        std::snprintf(seconds, sizeof seconds, "%g", limits_.maxSeconds);
        return std::string("was not read within ") + seconds + " seconds";
    }

    Statement prepare(const char* sql) {
        Statement statement;
        // A prepare error goes through fail() like a step error, so an interruption by the
        // deadline is reported as the timeout.
        if (sqlite3_prepare_v2(db_, sql, -1, &statement.handle, nullptr) != SQLITE_OK) fail();
        return statement;
    }

    // True for a row, false at the end.
    bool step(Statement& statement) {
        // Any other result, including the interruption caused by the progress handler, ends in
        // fail(), which never returns.
        int result = sqlite3_step(statement.handle);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        fail();
    }

    [[noreturn]] void fail() {
        // When the deadline has passed, the timeout is reported instead of SQLite's message about
        // the interrupted statement.
        if (deadline_.passed) throw Refusal{timeOut()};
        throw Refusal{std::string("cannot be read: ") + sqlite3_errmsg(db_)};
    }

    // "exoplanets" is a plain table (not a view, not a virtual table) with every column the query
    // reads, and none of its columns is generated or hidden: a generated column's value is computed at
    // each reading, from whatever expression the file gives.
    void checkSchema() {
        Statement kind =
            prepare("select type, sql from sqlite_master where name = 'exoplanets' collate nocase");
        if (!step(kind)) throw Refusal{"has no exoplanets table"};
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(kind.handle, 0));
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(kind.handle, 1));
        if (!type || std::string_view(type) != "table") throw Refusal{"has no exoplanets table"};
        std::string start;
        // Up to 32 non-blank characters of the create statement, lowercased, are enough to spot a
        // virtual table whatever its spacing: "CREATE  VIRTUAL\tTABLE x" becomes
        // "createvirtualtablex". A null `sql` leaves `start` empty.
        for (const char* c = sql; c && *c && start.size() < 32; ++c)
            if (!std::isspace(static_cast<unsigned char>(*c)))
                start.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
        if (start.rfind("createvirtualtable", 0) == 0) throw Refusal{"has a virtual exoplanets table"};
        // Any second matching entry is refused, so only one object answers to the name.
        if (step(kind)) throw Refusal{"has more than one exoplanets entry"};

        std::set<std::string> present;
        // table_xinfo, unlike table_info, also lists generated and hidden columns, with a nonzero
        // `hidden` value for each of them.
        Statement columns = prepare("select name, hidden from pragma_table_xinfo('exoplanets')");
        while (step(columns)) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.handle, 0));
            const std::string given = name ? name : "";
            if (sqlite3_column_int64(columns.handle, 1) != 0)
                throw Refusal{"has a generated or hidden column \"" + given.substr(0, 64) + "\""};
            std::string lower = given;
            // Names are compared lowercased, since SQLite matches column names without case.
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            present.insert(lower);
        }
        // Columns the query does not read are allowed; only a missing column of kColumns is
        // refused.
        for (const char* column : kColumns) {
            std::string lower = column;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!present.count(lower)) throw Refusal{"has no column " + std::string(column)};
        }
    }

    double real(sqlite3_stmt* s, int column) {
        // NULL reads as ExoplanetRecord::kNaN, which isNull() recognises when
        // exoplanetDatabaseBytes() writes the record back.
        if (sqlite3_column_type(s, column) == SQLITE_NULL) return ExoplanetRecord::kNaN;
        return sqlite3_column_double(s, column);
    }

    std::optional<std::string> text(sqlite3_stmt* s, int column) {
        if (sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
        // sqlite3_column_text() comes before sqlite3_column_bytes(), so the byte count is that of
        // the text form. A null pointer for a value that is not NULL means SQLite could not
        // produce the text.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        const auto size = std::size_t(sqlite3_column_bytes(s, column));
        if (!bytes) throw Refusal{std::string("cannot be read: ") + sqlite3_errmsg(db_)};
        if (size > limits_.maxValueBytes)
            throw Refusal{"has a value of more than " + std::to_string(limits_.maxValueBytes) + " bytes"};
        // textBytes_ adds up every text value of the whole read: with maxTextBytes 1000, two
        // values of 600 bytes refuse the database at the second.
        textBytes_ += size;
        if (textBytes_ > limits_.maxTextBytes)
            throw Refusal{"holds more than " + std::to_string(limits_.maxTextBytes) + " bytes of text"};
        return std::string(bytes, size);
    }

    ExoplanetRecord row(sqlite3_stmt* s) {
        // A missing or non-finite coordinate refuses the whole database, not just the row, unlike
        // the faults exoplanetFault() finds later.
        for (int column : {0, 1, 2})
            if (sqlite3_column_type(s, column) == SQLITE_NULL)
                throw Refusal{"has a planet without a position"};
        ExoplanetRecord e;
        e.position =
            Vec3d{sqlite3_column_double(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 2)};
        if (!std::isfinite(e.position.x()) || !std::isfinite(e.position.y()) ||
            !std::isfinite(e.position.z()))
            throw Refusal{"has a position that is not a finite number"};
        // NULL, 0 and negative values all read as false.
        e.distanceKnown = sqlite3_column_type(s, 3) != SQLITE_NULL && sqlite3_column_int64(s, 3) > 0;
        e.mass_m_J = real(s, 4);
        e.radius_r_J = real(s, 5);
        e.orbitalPeriod_d = real(s, 6);
        e.semiMajorAxis_au = real(s, 7);
        e.eccentricity = real(s, 8);
        e.inclination_deg = real(s, 9);
        // Missing texts read as "-" for method, name and date (identity() treats a "-" name as
        // none) and as "" for the links; properName stays absent.
        e.detectionMethod = text(s, 10).value_or("-");
        e.periastronTime_JD = real(s, 11);
        e.commonName = text(s, 12).value_or("-");
        e.discoveryDate = text(s, 13).value_or("-");
        e.exoplanetEncyclopediaLink = text(s, 14).value_or("");
        e.exoplanetDataExplorerLink = text(s, 15).value_or("");
        e.msini_m_J = real(s, 16);
        e.temperature = real(s, 17);
        e.properName = text(s, 18);
        return e;
    }

    sqlite3* db_;
    const ExoplanetReadLimits& limits_;
    Deadline& deadline_;
    std::size_t textBytes_ = 0;
};

// Planets read and made on the feeds' queue, handed with the download to processPrepared(), and the
// database of the accepted rows that the stored copy is to be.
struct PreparedExoplanets : CacheDownloader::PreparedData {
    // The model the objects were made for: processPrepared() reuses `made` only while this is
    // still the shared model.
    std::shared_ptr<FeedObjectModel> model;
    std::shared_ptr<FeedExoplanets> made;
    std::size_t count = 0;
    // The serialised database of the accepted rows, which bytesToStore() hands on as the documents
    // copy in place of the download.
    std::string stored;
    const std::string* bytesToStore() const override { return &stored; }
};

} // namespace

ExoplanetDownloader& ExoplanetDownloader::shared() {
    static ExoplanetDownloader instance;
    return instance;
}

ExoplanetDownloader::ExoplanetDownloader()
    : CacheDownloader(kExoplanetsFile, AppSpecific::shared().dataServerURL("/data/exoplanets/exoplanets.db"),
                      2419200) {
    // start() runs here, where the override of processData() can be reached; the refresh period is
    // 2419200 seconds (28 days).
    start();
}

namespace {

// Every row of a downloaded database, before the checks of each row's values.
std::optional<std::vector<ExoplanetRecord>> readAllRows(const std::string& bytes,
                                                        const ExoplanetReadLimits& limits) {
    // The time counts from here, so writing the copy uses up maxSeconds as well as the reading.
    auto started = std::chrono::steady_clock::now();
    // The size is checked before any copy is made; kMaxFeedFileBytes >> 20 gives the bound in MiB,
    // 64 for the shown constant.
    if (bytes.size() > kMaxFeedFileBytes) {
        ORV_LOG_ERROR("The exoplanet database holds more than " + std::to_string(kMaxFeedFileBytes >> 20) +
                      " MiB (" + std::to_string(bytes.size()) + " bytes): refused");
        return std::nullopt;
    }

    TemporaryFile copy{uniqueTemporaryPath()};
    // A second string, since useRollbackJournal() changes header bytes and `bytes` is const; it is
    // cleared once written, so only `bytes` stays in memory while the database is read.
    std::string database = bytes;
    useRollbackJournal(database);
    if (auto failure = writeCopy(copy.path, database)) {
        ORV_LOG_ERROR("The exoplanet database cannot be copied to " + copy.path.parent_path().string() +
                      " to be read (" + *failure + "): the exoplanets are not loaded");
        return std::nullopt;
    }
    database.clear();

    // maxSeconds is turned into the clock's own duration, e.g. an end 2.5 seconds after `started`.
    Deadline deadline{started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(limits.maxSeconds))};
    std::vector<ExoplanetRecord> read;
    {
        // The connection closes (its statements finalised) before the deadline and the copy go.
        auto connection = Connection::open(copy.path.string(), SQLITE_OPEN_READONLY);
        if (!connection) {
            ORV_LOG_ERROR("The exoplanet database cannot be opened: refused");
            return std::nullopt;
        }
        sqlite3* db = connection->handle();
        if (!makeDefensive(db)) {
            ORV_LOG_ERROR("Could not make the exoplanet database connection defensive");
            return std::nullopt;
        }
        // SQLite takes the limit as an int, so the bound is clamped to 0x7fffffff. A negative
        // argument only reads the current limit back, which shows whether SQLite lowered the value
        // to its own upper bound.
        const int valueBytes = int(std::min<std::size_t>(limits.maxValueBytes, 0x7fffffff));
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, valueBytes);
        if (sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1) != valueBytes) {
            ORV_LOG_ERROR("Could not bound the exoplanet database's values");
            return std::nullopt;
        }
        // The handler runs every progressSteps virtual-machine steps; at least 1 is passed, since
        // a value below 1 would turn the handler off.
        sqlite3_progress_handler(db, std::max(limits.progressSteps, 1), &stopPastDeadline, &deadline);
        try {
            read = DatabaseReader(db, limits, deadline).read();
        } catch (const Refusal& refusal) {
            ORV_LOG_ERROR("The exoplanet database " + refusal.reason + ": refused");
            return std::nullopt;
        }
    }
    return read;
}

bool isNull(double value) {
    return std::isnan(value);
}

// A planet's name as the feed's identity: a row without one (read as "-") matches nothing.
std::optional<std::string> identity(const ExoplanetRecord& planet) {
    if (planet.commonName.empty() || planet.commonName == "-") return std::nullopt;
    return planet.commonName;
}

} // namespace

// Reads every row and keeps those exoplanetFault() passes, only the first good row of each name;
// nullopt when the database is refused or no row is kept. acceptExoplanetRows() reads the copy in
// use with it, and processPrepared() the bytes it takes without prepared objects.
std::optional<std::vector<ExoplanetRecord>> readExoplanetDatabase(const std::string& bytes,
                                                                  const ExoplanetReadLimits& limits) {
    auto started = std::chrono::steady_clock::now();
    auto read = readAllRows(bytes, limits);
    if (!read) return std::nullopt;
    std::vector<ExoplanetRecord> exoplanets;
    exoplanets.reserve(read->size());
    LeftOutRecords leftOut("exoplanet");
    LeftOutRecords repeats("exoplanet", "whose name an earlier row has");
    std::set<std::string> names; // one planet per name: the first good row
    // A faulty row never claims its name, so a later good row of that name is still kept: rows A
    // (bad), A (good) keep the second.
    for (auto& planet : *read) {
        if (auto fault = exoplanetFault(planet))
            leftOut.add(planet.commonName, *fault);
        else if (!names.insert(planet.commonName).second)
            repeats.add(planet.commonName, "a repeat");
        else
            exoplanets.push_back(std::move(planet));
    }
    leftOut.log(read->size());
    repeats.log(read->size());
    if (exoplanets.empty()) {
        ORV_LOG_ERROR("No exoplanets present");
        return std::nullopt;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ORV_LOG_INFO("Loaded in " + std::to_string(seconds) + " seconds");
    return exoplanets;
}

// Like readExoplanetDatabase(), but a row that fails the checks may be replaced by the good record
// of the same name from the copy in use, so one bad row in an answer does not drop a known planet.
// It counts taken, kept and left-out rows, and refuses the answer when no row of its own passes.
std::optional<AcceptedExoplanets>
acceptExoplanetRows(const std::string& bytes, const std::function<std::optional<std::string>()>& copyInUse,
                    const ExoplanetReadLimits& limits) {
    auto read = readAllRows(bytes, limits);
    if (!read) return std::nullopt;
    std::vector<std::optional<std::string>> faults(read->size());
    // One planet per name: a good row whose name an earlier good row has is left out.
    std::vector<bool> repeated(read->size(), false);
    std::set<std::string> goodNames;
    for (std::size_t i = 0; i < read->size(); ++i) {
        faults[i] = exoplanetFault((*read)[i]);
        // Only good rows enter goodNames, so a repeat is a good row after a good row of the same
        // name; a faulty row is never marked repeated.
        if (!faults[i]) repeated[i] = !goodNames.insert((*read)[i].commonName).second;
    }
    const bool anyFault =
        std::any_of(faults.begin(), faults.end(), [](const auto& f) { return f.has_value(); });

    // The good versions of the copy in use by name, read only when a row needs one.
    std::map<std::string, ExoplanetRecord> stored;
    // The copy in use is read, with the same limits, only when some row failed; when it is absent
    // or refused, `stored` stays empty and the failed rows are just left out.
    if (anyFault && copyInUse)
        if (auto copy = copyInUse())
            if (auto planets = readExoplanetDatabase(*copy, limits))
                for (auto& planet : *planets)
                    if (auto name = identity(planet)) stored.emplace(*name, std::move(planet));

    // The names of the list so far and of the answer's good rows: a stored version never doubles one.
    std::set<std::string> present;
    // Every good name is entered first, so a stored version is used only for a name without a good
    // row in the answer, and present.insert() below takes it at most once: rows B (bad), B (good)
    // keep only the good B; rows C (bad), C (bad) take the stored C once.
    for (std::size_t i = 0; i < read->size(); ++i)
        if (!faults[i])
            if (auto name = identity((*read)[i])) present.insert(*name);

    AcceptedExoplanets accepted;
    accepted.planets.reserve(read->size());
    LeftOutRecords leftOut("exoplanet");
    LeftOutRecords repeats("exoplanet", "whose name an earlier row has");
    for (std::size_t i = 0; i < read->size(); ++i) {
        ExoplanetRecord& planet = (*read)[i];
        // Repeats count as left out but carry no fault, so they never reach a stored version.
        if (repeated[i]) {
            repeats.add(planet.commonName, "a repeat");
            ++accepted.leftOut;
            continue;
        }
        if (!faults[i]) {
            accepted.planets.push_back(std::move(planet));
            ++accepted.taken;
            continue;
        }
        leftOut.add(planet.commonName, *faults[i]);
        ++accepted.leftOut;
        const auto name = identity(planet);
        if (!name) continue;
        if (auto it = stored.find(*name); it != stored.end() && present.insert(*name).second) {
            accepted.planets.push_back(it->second);
            ++accepted.keptStored;
        }
    }
    leftOut.log(read->size());
    repeats.log(read->size());
    // Only rows of the answer itself count here: ten failing rows with ten stored versions still
    // refuse the answer.
    if (accepted.taken == 0) {
        ORV_LOG_ERROR(accepted.leftOut > 0 ? "None of the " + std::to_string(accepted.leftOut) +
                                                 " exoplanet records of the answer passes the checks: refused"
                                           : std::string("No exoplanets present"));
        return std::nullopt;
    }
    return accepted;
}

// Builds the stored copy: a new in-memory database with one exoplanets table of kColumns and
// kColumnTypes, filled in one transaction and serialised into bytes; nullopt, with the failing
// step logged, on any SQLite error.
std::optional<std::string> exoplanetDatabaseBytes(const std::vector<ExoplanetRecord>& planets) {
    sqlite3* db = nullptr;
    // sqlite3_open_v2() may hand back a handle even when it fails, so the handle is closed before
    // returning.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ORV_LOG_ERROR("Could not make an exoplanet database in memory");
        return std::nullopt;
    }
    // From here the unique_ptr closes the database on every return, after the Statement below has
    // been finalised.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    auto failed = [db](const char* doing) {
        ORV_LOG_ERROR(std::string("Could not ") + doing +
                      " the exoplanet database to store: " + sqlite3_errmsg(db));
        return std::nullopt;
    };
    // The first column gets no separator, giving "create table exoplanets (position_x real,
    // position_y real, ...)" and "insert into exoplanets values (?, ?, ...)" with 19 placeholders.
    std::string create = "create table exoplanets (";
    std::string insert = "insert into exoplanets values (";
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        create += std::string(i ? ", " : "") + kColumns[i] + " " + kColumnTypes[i];
        insert += i ? ", ?" : "?";
    }
    create += ")";
    insert += ")";
    // The transaction begins with the create; a return before the commit leaves it uncommitted,
    // and closing the database drops it.
    if (sqlite3_exec(db, ("begin; " + create).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("make");
    {
        Statement statement;
        if (sqlite3_prepare_v2(db, insert.c_str(), -1, &statement.handle, nullptr) != SQLITE_OK)
            return failed("fill");
        sqlite3_stmt* s = statement.handle;
        // NaN, which a NULL reads as, is stored as NULL again, so a value absent from the download
        // stays absent in the stored copy.
        auto real = [s](int column, double value) {
            return isNull(value) ? sqlite3_bind_null(s, column) : sqlite3_bind_double(s, column, value);
        };
        auto text = [s](int column, const std::string& value) {
            // SQLITE_STATIC lets SQLite use the string in place; each string belongs to a record
            // in `planets`, which outlives its step.
            return sqlite3_bind_text(s, column, value.data(), int(value.size()), SQLITE_STATIC);
        };
        for (const ExoplanetRecord& e : planets) {
            // Resetting lets the one statement be stepped again for each planet; every column is
            // bound anew, so nothing of the previous row remains.
            sqlite3_reset(s);
            int bound[] = {
                sqlite3_bind_double(s, 1, e.position.x()),
                sqlite3_bind_double(s, 2, e.position.y()),
                sqlite3_bind_double(s, 3, e.position.z()),
                sqlite3_bind_int(s, 4, e.distanceKnown ? 1 : 0),
                real(5, e.mass_m_J),
                real(6, e.radius_r_J),
                real(7, e.orbitalPeriod_d),
                real(8, e.semiMajorAxis_au),
                real(9, e.eccentricity),
                real(10, e.inclination_deg),
                text(11, e.detectionMethod),
                real(12, e.periastronTime_JD),
                text(13, e.commonName),
                text(14, e.discoveryDate),
                text(15, e.exoplanetEncyclopediaLink),
                text(16, e.exoplanetDataExplorerLink),
                real(17, e.msini_m_J),
                real(18, e.temperature),
                e.properName ? text(19, *e.properName) : sqlite3_bind_null(s, 19),
            };
            // Every bind result and the step must succeed; the first failure logs and returns with
            // the transaction uncommitted.
            if (std::any_of(std::begin(bound), std::end(bound), [](int r) { return r != SQLITE_OK; }) ||
                sqlite3_step(s) != SQLITE_DONE)
                return failed("fill");
        }
    }
    if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("write");
    sqlite3_int64 size = 0;
    // Flags 0 make sqlite3_serialize() allocate a copy of the database, which is freed once it is
    // copied into the string.
    unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
    if (!data) return failed("serialise");
    std::string bytes(reinterpret_cast<const char*>(data), std::size_t(size));
    sqlite3_free(data);
    return bytes;
}

// Runs on the feeds' queue: accepts the rows, builds the database to store, checks its size
// against maxCopyBytes and makes the objects for the model shared now; nullptr refuses the
// download.
std::shared_ptr<CacheDownloader::PreparedData>
prepareDownloadedExoplanets(const std::string& bytes,
                            const std::function<std::optional<std::filesystem::path>()>& copyInUse,
                            std::size_t maxCopyBytes) {
    // The copy in use is read only when it is a regular file whose size is known and within
    // maxCopyBytes; otherwise no stored versions can stand in for failed rows.
    auto readCopy = [&]() -> std::optional<std::string> {
        std::optional<std::filesystem::path> path = copyInUse ? copyInUse() : std::nullopt;
        if (!path) return std::nullopt;
        if (auto size = regularFileSize(*path); !size || *size > maxCopyBytes) return std::nullopt;
        return readFile(*path);
    };
    // acceptExoplanetRows() calls readCopy only when some row failed, so without faults the copy
    // in use is never opened.
    auto accepted = acceptExoplanetRows(bytes, readCopy);
    if (!accepted) return nullptr;
    auto prepared = std::make_shared<PreparedExoplanets>();
    auto stored = exoplanetDatabaseBytes(accepted->planets);
    if (!stored) return nullptr;
    // A stored copy over the bound would be refused at the next start, so the whole answer is
    // refused here instead.
    if (stored->size() > maxCopyBytes) {
        ORV_LOG_ERROR("The accepted exoplanets make a database of more than " +
                      std::to_string(maxCopyBytes >> 20) + " MiB: refused");
        return nullptr;
    }
    prepared->stored = std::move(*stored);
    // Said only once the answer is taken: it may yet be refused whole.
    if (accepted->keptStored > 0)
        prepared->noteWhenTaken = "Kept the stored version of " + std::to_string(accepted->keptStored) +
                                  " exoplanet records in place of records that failed the checks";
    // The model is kept with the objects, so processPrepared() can tell whether they were made for
    // the model still in place.
    prepared->model = FeedObjectModel::sharedModel();
    prepared->count = accepted->planets.size();
    prepared->made = prepared->model->exoplanetsFromRecords(std::move(accepted->planets));
    return prepared;
}

bool ExoplanetDownloader::processData(const std::string& bytes) {
    return processPrepared(bytes, nullptr);
}

bool ExoplanetDownloader::processPrepared(const std::string& bytes,
                                          const std::shared_ptr<PreparedData>& prepared) {
    std::shared_ptr<FeedObjectModel> model = FeedObjectModel::sharedModel();
    std::shared_ptr<FeedExoplanets> made;
    std::size_t count = 0;
    // dynamic_cast yields nullptr for no prepared data or another kind of it; the objects are
    // reused only when `p->model` is still the shared model.
    if (auto* p = dynamic_cast<PreparedExoplanets*>(prepared.get()); p && p->model == model) {
        made = p->made;
        count = p->count;
    } else {
        // A download is taken as the preparer accepted it, made again for the model installed now.
        auto exoplanets = readExoplanetDatabase(p ? p->stored : bytes);
        if (!exoplanets) return false;
        count = exoplanets->size();
        made = model->exoplanetsFromRecords(std::move(*exoplanets));
    }
    // The count is checked before anything is replaced, so a refused answer leaves the model as it
    // was.
    if (!keepsEnoughOfListInUse(count, "exoplanet")) return false;
    setCountInUse(count);
    model->replaceMadeExoplanets(std::move(made));
    NotificationCenter::shared().post(kDataDidChange);
    return true;
}

CacheDownloader::DataPreparer ExoplanetDownloader::dataPreparer() const {
    // Everything the preparer needs is copied into the lambdas, since it runs on the feeds' queue
    // and must not reach this downloader.
    std::filesystem::path documents = documentsPath();
    std::optional<std::filesystem::path> builtIn = bundlePath();
    std::size_t limit = maxFileBytes();
    auto copyInUse = [documents, builtIn]() -> std::optional<std::filesystem::path> {
        std::error_code ec;
        // The documents copy counts as in use when it is a regular file; otherwise the built-in
        // path, which may be absent.
        if (std::filesystem::is_regular_file(documents, ec)) return documents;
        return builtIn;
    };
    return [copyInUse, limit](const std::string& bytes) {
        return prepareDownloadedExoplanets(bytes, copyInUse, limit);
    };
}

} // namespace orvella
