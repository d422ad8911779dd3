#include "shell/GraphicsWarmUp.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <atomic>
#include <epoxy/glx.h>
#include <thread>

namespace orvella {

void startGraphicsDriverWarmUp() {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    std::thread([] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        // GLX sets up every screen of a display on first use: vendor library, driver and its compiler.
        glXQueryExtensionsString(display, DefaultScreen(display));
        // Left open on purpose: closing the display would unload the driver again.
    }).detach();
}

} // namespace orvella
