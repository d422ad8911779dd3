#include "platform/Settings.h"

#include <charconv>
#include <cstdlib>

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
        ORV_LOG_WARNING("Crashed, clearing settings");
        store.removeDomain();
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
