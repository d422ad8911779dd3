#include "screens/DisplayedMenu.h"

namespace orvella {

namespace {
std::weak_ptr<DisplayedMenuHost>& sharedHost() {
    static std::weak_ptr<DisplayedMenuHost> host;
    return host;
}
} // namespace

std::shared_ptr<DisplayedMenuHost> DisplayedMenuHost::shared() {
    return sharedHost().lock();
}

void DisplayedMenuHost::setShared(std::weak_ptr<DisplayedMenuHost> host) {
    sharedHost() = std::move(host);
}

void dismissDisplayedMenu() {
    auto host = DisplayedMenuHost::shared();
    if (host && host->hasDisplayedMenu()) host->hideDisplayedMenu();
}

} // namespace orvella
