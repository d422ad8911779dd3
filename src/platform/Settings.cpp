#include "platform/Settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DefaultsAccess.h"
#include "platform/InstanceLock.h"
#include "platform/Styles.h"
#include "platform/UserDefaults.h"

namespace orvella {

bool soundFlag = true;
std::int64_t runCount = 0;
std::optional<std::string> filterCatalog;
bool screenshotMode = false;
bool hideUIMode = false;

namespace {

constexpr std::size_t kMaxCrashBackups = 5;

// Set by read() until write(): a normal exit with the flag still set writes the flags first.
std::atomic<bool> crashFlagPending{false};

void writeAtExit() {
    if (crashFlagPending.load()) Settings::shared().write();
}

// A stored value as the store reads texts: text as it is, a number as its shortest decimal form.
std::optional<std::string> storedText(const std::string& key) {
    auto v = UserDefaults::standard().object(key);
    if (!v) return std::nullopt;
    if (auto s = v->asString()) return s;
    if (auto i = std::get_if<std::int64_t>(&v->storage)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v->storage)) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, *d);
        return std::string(buf, r.ptr);
    }
    return std::nullopt;
}

// The key a wipe after a crash leaves in the store, naming the copy of the settings it wiped; cleared
// by the next write of the flags. A store that still holds it at a crash has not been through a whole
// run since the wipe, so the copy it names stays the last good one and no new copy is made.
constexpr const char* kWipedFromKey = "crashCopy";

// A crash copy's name: "<store>.crashed-YYYYMMDDTHHMMSSZ[-N].bak"; its recorded time (UTC seconds) and
// sequence number N (0 without one), or nothing when the name is not one the program makes.
std::optional<std::pair<std::int64_t, int>> crashCopyTime(const std::string& name,
                                                          const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 16 + 4) return std::nullopt;
    if (name.compare(name.size() - 4, 4, ".bak") != 0) return std::nullopt;
    const std::string stamp = name.substr(prefix.size(), 16);
    const std::string rest = name.substr(prefix.size() + 16, name.size() - prefix.size() - 16 - 4);
    std::tm utc{};
    const char* end = strptime(stamp.c_str(), "%Y%m%dT%H%M%SZ", &utc);
    if (!end || *end != '\0') return std::nullopt;
    int sequence = 0;
    if (!rest.empty()) {
        if (rest[0] != '-' || rest.size() < 2) return std::nullopt;
        auto r = std::from_chars(rest.data() + 1, rest.data() + rest.size(), sequence);
        if (r.ec != std::errc() || r.ptr != rest.data() + rest.size() || sequence < 1) return std::nullopt;
    }
    return std::pair<std::int64_t, int>{std::int64_t(timegm(&utc)), sequence};
}

// The settings in the store besides the crash flag and the wipe's mark: a store with none (empty, or
// wiped and never set since) holds nothing worth a copy.
bool holdsSettings(const std::filesystem::path& store) {
    auto read = readFileUpTo(store, UserDefaults::kMaxFileBytes);
    if (!read.bytes) return read.tooLarge;
    auto values = UserDefaults::decode(*read.bytes);
    if (!values) return !read.bytes->empty();
    values->erase("crashed");
    values->erase(kWipedFromKey);
    return !values->empty();
}

// Copies the defaults file to "<file>.crashed-<UTC time>.bak" beside it, user-only, as every file is
// written (a new temporary renamed over the name, so a full disk leaves no empty copy); the copy's path,
// or nothing when no copy could be made. When the newest copy already holds the same bytes (a store the
// last wipe could not write), that copy is named instead of making another. Five copies are kept: the
// one just made and the four newest others by their recorded time (the name's, which a file's own time
// does not change when copied); copies stamped in the future count as older than any other, so a clock
// that was once ahead costs neither the copy just made nor the real ones before it.
std::optional<std::filesystem::path> backUpBeforeCrashWipe(const std::filesystem::path& store) {
    namespace fs = std::filesystem;
    const std::string prefix = store.filename().string() + kCrashCopyMark;
    std::error_code ec;
    std::vector<std::pair<std::pair<std::int64_t, int>, fs::path>> copies;
    for (const auto& entry : fs::directory_iterator(store.parent_path(), ec)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError) || entry.is_symlink(entryError)) continue;
        if (auto recorded = crashCopyTime(entry.path().filename().string(), prefix))
            copies.emplace_back(*recorded, entry.path());
    }
    // A copy stamped ahead of now (a clock that was once set ahead) cannot be told apart by its time: such
    // copies rank below every real one, so they are the first to go and never push out the newest real
    // copy, nor stand for it when the store is compared with the newest.
    const std::int64_t now = std::int64_t(std::time(nullptr));
    std::sort(copies.begin(), copies.end(), [now](const auto& a, const auto& b) {
        const bool aAhead = a.first.first > now, bAhead = b.first.first > now;
        if (aAhead != bAhead) return aAhead;
        return a.first < b.first;
    });
    if (!copies.empty()) {
        auto previous = readFileUpTo(copies.back().second, UserDefaults::kMaxFileBytes);
        auto current = readFileUpTo(store, UserDefaults::kMaxFileBytes);
        if (previous.bytes && current.bytes && *previous.bytes == *current.bytes) return copies.back().second;
    }

    const std::time_t seconds = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    fs::path backup;
    for (int n = 0; n < 100; ++n) {
        backup = store.parent_path() / (prefix + stamp + (n ? "-" + std::to_string(n) : "") + kBackupSuffix);
        std::error_code statusError;
        if (!fs::exists(fs::symlink_status(backup, statusError))) break;
    }
    if (!copyFileAtomically(store, backup, FileAccess::privateToUser)) return std::nullopt;

    for (std::size_t i = 0; i + kMaxCrashBackups - 1 < copies.size(); ++i)
        if (copies[i].second != backup) fs::remove(copies[i].second, ec);
    return backup;
}

} // namespace

Settings& Settings::shared() {
    static Settings instance;
    return instance;
}

Settings::Settings() {
    auto& center = NotificationCenter::shared();
    resignObserver_ = ObserverToken(center.addObserver(
        applicationWillResignActive, [](const std::string&, const Value&) { Settings::shared().write(); }));
    terminateObserver_ = ObserverToken(center.addObserver(
        applicationWillTerminate, [](const std::string&, const Value&) { Settings::shared().write(); }));
}

void Settings::read() {
    auto& store = UserDefaults::standard();
    const std::filesystem::path file = store.filePath();
    if (store.boolValue("crashed") == true && InstanceLock::heldByAnotherProcess(file.parent_path())) {
        // Another run of the program is using the folder: its flag is set because it runs.
        ORV_LOG_WARNING("The crash flag belongs to the run that holds " + file.parent_path().string() +
                        "; the settings are kept");
    } else if (store.boolValue("crashed") == true) {
        // The settings may be what made the run fail, so they go; a copy stays beside the store.
        auto wipedFrom = store.stringValue(kWipedFromKey);
        if (wipedFrom && !holdsSettings(file)) {
            ORV_LOG_WARNING("Crashed again; the settings before the first crash are kept as " +
                            (file.parent_path() / *wipedFrom).string());
        } else if (wipedFrom) {
            // Set since the last wipe, but never through a whole run: the copy of the settings that were
            // good stays the newest.
            ORV_LOG_WARNING("Crashed again, clearing settings");
            ORV_LOG_WARNING("The settings before the first crash are kept as " +
                            (file.parent_path() / *wipedFrom).string());
            store.replaceDomain({{kWipedFromKey, Value(*wipedFrom)}});
        } else if (!holdsSettings(file)) {
            ORV_LOG_WARNING("Crashed; no settings to clear");
        } else if (auto backup = backUpBeforeCrashWipe(file)) {
            ORV_LOG_WARNING("Crashed, clearing settings");
            ORV_LOG_WARNING("The settings before the crash were kept as " + backup->string());
            store.replaceDomain({{kWipedFromKey, Value(backup->filename().string())}});
        } else {
            ORV_LOG_ERROR("Crashed, but the settings could not be copied beside " + file.string() +
                          "; keeping them");
        }
    }
    store.set("crashed", true);

    soundFlag = userDefaultsBool("soundFlag").value_or(true);
    runCount = userDefaultsInteger("runCount").value_or(userDefaultsInteger("runCount3.0.0").value_or(0));

    screenshotMode = std::getenv("SCREENSHOTS") != nullptr;
    hideUIMode = std::getenv("HIDE_UI") != nullptr;
    if (screenshotMode) store.removeDomain();

    Styles::setUseRedMode(userDefaultsBool("redModeFlag").value_or(false));
    Styles::setUseLargeFonts(userDefaultsBool("useLargeFonts").value_or(false));

    filterCatalog = storedText("filterCatalog");
    ORV_LOG_SUCCESS("Read settings");

    // Everything write() uses exists by now, so it outlives the exit handler registered after it.
    crashFlagPending = true;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(writeAtExit);
    }
}

void Settings::write() {
    auto& store = UserDefaults::standard();
    store.set("soundFlag", soundFlag);
    store.set("runCount", runCount);
    store.set("redModeFlag", Styles::useRedMode());
    store.set("useLargeFonts", Styles::useLargeFonts());
    store.set("crashed", false);
    // A whole run since the last wipe: what it stored is the settings a next crash copies.
    if (store.object(kWipedFromKey)) store.remove(kWipedFromKey);
    setUserDefaultsValue(filterCatalog ? std::optional<Value>(*filterCatalog) : std::nullopt,
                         "filterCatalog");
    crashFlagPending = false;
    ORV_LOG_SUCCESS("Wrote settings");
}

} // namespace orvella
