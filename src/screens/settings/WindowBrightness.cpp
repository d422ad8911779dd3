/*
 * Keeps the installed get and set functions in one function-local static, created on first use.
 * brightness falls back to 1, and setBrightness does nothing while the matching function is empty.
 */
#include "screens/settings/WindowBrightness.h"

#include <utility>

namespace orvella {

namespace {
struct Hooks {
    std::function<float()> get;
    std::function<void(float)> set;
};
Hooks& hooks() {
    static Hooks h;
    return h;
}
} // namespace

void WindowBrightness::install(std::function<float()> get, std::function<void(float)> set) {
    // Installing again replaces both functions together.
    hooks() = Hooks{std::move(get), std::move(set)};
}

float WindowBrightness::brightness() {
    return hooks().get ? hooks().get() : 1.0f;
}

void WindowBrightness::setBrightness(float brightness) {
    if (hooks().set) hooks().set(brightness);
}

} // namespace orvella
