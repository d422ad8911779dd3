#include "ui/StyleObserver.h"

#include "platform/Styles.h"

namespace orvella {

void StyleObserver::observeStyle(std::function<void()> apply) {
    token_ = ObserverToken(NotificationCenter::shared().addObserver(
        Styles::styleChanged(), [apply](const std::string&, const Value&) { apply(); }));
    apply();
}

} // namespace orvella
