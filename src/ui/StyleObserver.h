#pragma once
// What every themed widget does when it enters a window: listen to "styleChanged" and apply its style.

#include <functional>
#include <memory>

#include "platform/NotificationCenter.h"

namespace orvella {

class StyleObserver {
public:
    StyleObserver() = default;
    StyleObserver(const StyleObserver&) = delete;
    StyleObserver& operator=(const StyleObserver&) = delete;
    ~StyleObserver();

protected:
    // Registers `apply` for "styleChanged" (one registration for the widget's life, renewed on each
    // call), then applies the style once.
    void observeStyle(std::function<void()> apply);

private:
    ObserverToken token_;
    // Cleared when the widget goes, in case it goes while a broadcast is being delivered.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvella
