#include "shell/GraphicsWarmUp.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <atomic>
#include <epoxy/glx.h>
#include <thread>

#include "render/MetalTextures.h"

namespace orvella {

void startGraphicsDriverWarmUp() {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    std::thread([x11] {
        if (x11) {
            if (Display* display = XOpenDisplay(nullptr)) {
                // GLX sets up every screen of a display on first use: vendor library, driver and its
                // compiler. Left open on purpose: closing the display would unload the driver again.
                glXQueryExtensionsString(display, DefaultScreen(display));
            }
        }
        // The first frame's full-screen pictures, decoded ahead (the frame then only uploads them).
        prepareNamedTextureImages({"milkyWay", "horizon"});
    }).detach();
}

} // namespace orvella
