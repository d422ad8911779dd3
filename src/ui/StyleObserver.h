#pragma once
// What every themed widget does when it enters a window: listen to "styleChanged" and apply its style.

#include <functional>

#include "platform/NotificationCenter.h"

namespace orvella {

class StyleObserver {
protected:
    // Registers `apply` for "styleChanged" (one registration for the widget's life, renewed on each
    // call), then applies the style once.
    void observeStyle(std::function<void()> apply);

private:
    ObserverToken token_;
};

} // namespace orvella
