#include "ui/StyleObserver.h"

#include "platform/Styles.h"

namespace orvella {

StyleObserver::~StyleObserver() {
    *alive_ = false;
}

void StyleObserver::observeStyle(std::function<void()> apply) {
    std::weak_ptr<bool> alive = alive_;
    token_ = ObserverToken(NotificationCenter::shared().addObserver(
        Styles::styleChanged(), [apply, alive](const std::string&, const Value&) {
            if (auto a = alive.lock(); a && *a) apply();
        }));
    apply();
}

} // namespace orvella
