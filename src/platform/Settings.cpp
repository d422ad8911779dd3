#include "platform/Settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "foundation/Logger.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DefaultsAccess.h"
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

// Copies the defaults file to "<file>.crashed-<UTC time>.bak" beside it, user-only; the copy's path, or
// nothing when the copy could not be made. The five newest copies are kept.
std::optional<std::filesystem::path> backUpBeforeCrashWipe(const std::filesystem::path& store) {
    namespace fs = std::filesystem;
    const std::time_t seconds = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string prefix = store.filename().string() + ".crashed-";
    fs::path backup;
    std::error_code ec;
    for (int n = 0; n < 100; ++n) {
        backup = store.parent_path() / (prefix + stamp + (n ? "-" + std::to_string(n) : "") + ".bak");
        if (!fs::exists(backup, ec)) break;
    }
    if (!fs::copy_file(store, backup, fs::copy_options::none, ec) || ec) return std::nullopt;
    fs::permissions(backup, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);

    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(store.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".bak") == 0)
            kept.push_back(entry.path());
    }
    // The stamps sort by time.
    std::sort(kept.begin(), kept.end());
    for (std::size_t i = 0; i + kMaxCrashBackups < kept.size(); ++i)
        fs::remove(kept[i], ec);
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
    if (store.boolValue("crashed") == true) {
        // The settings may be what made the run fail, so they go; a copy stays beside the store.
        const std::filesystem::path file = store.filePath();
        if (auto backup = backUpBeforeCrashWipe(file)) {
            ORV_LOG_WARNING("Crashed, clearing settings");
            ORV_LOG_WARNING("The settings before the crash were kept as " + backup->string());
            store.removeDomain();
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
    setUserDefaultsValue(filterCatalog ? std::optional<Value>(*filterCatalog) : std::nullopt,
                         "filterCatalog");
    crashFlagPending = false;
    ORV_LOG_SUCCESS("Wrote settings");
}

} // namespace orvella
