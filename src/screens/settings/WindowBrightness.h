#pragma once
// The night-vision dimming of the main window as the settings screens see it. The shell, which owns the
// window, installs the two operations; until it does the brightness reads 1 and setting it does nothing.

#include <functional>

namespace orvella {

class WindowBrightness {
public:
    // The lowest brightness the window takes (the same floor as at start-up), so the screens stay legible.
    static constexpr float kMinimum = 0.2f;

    static void install(std::function<float()> get, std::function<void(float)> set);

    // The window's brightness, 0.2 to 1.
    static float brightness();
    // Dims or brightens the whole window at once; the window saves it when the application resigns active.
    static void setBrightness(float brightness);
};

} // namespace orvella
