#include "catalog/feeds/AppSpecific.h"

#include "foundation/Bundle.h"
#include "platform/UserDefaults.h"

namespace orvella {

AppSpecific& AppSpecific::shared() {
    static AppSpecific instance;
    return instance;
}

std::string AppSpecific::dataServerAddress() const {
    std::string address = UserDefaults::standard().stringValue(kDataServerAddressKey).value_or("");
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

std::string AppSpecific::dataServerURL(const std::string& path) const {
    std::string base = dataServerAddress();
    return base.empty() ? std::string() : base + path;
}

std::string AppSpecific::moonsURL() const {
    return dataServerURL("/data/moons/v3/moons.json");
}

std::string AppSpecific::asteroidOrbitsURL() const {
    return dataServerURL("/data/asteroids/v5/asteroids.json.gz");
}

std::string AppSpecific::moonDataLocalURL() const {
    auto path = bundleResource("moons", "json");
    return path ? "file://" + path->string() : std::string();
}

} // namespace orvella
