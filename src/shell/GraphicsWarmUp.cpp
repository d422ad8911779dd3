#include "shell/GraphicsWarmUp.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <atomic>
#include <epoxy/glx.h>
#include <mutex>
#include <thread>

#include "render/MetalTextures.h"

namespace orvella {

namespace {
std::mutex& warmUpLock() {
    static auto* lock = new std::mutex(); // lives for the whole run
    return *lock;
}
// The warm-up's thread until it is joined.
std::thread& warmUpThread() {
    static auto* thread = new std::thread(); // lives for the whole run
    return *thread;
}
} // namespace

void startGraphicsDriverWarmUp() {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    std::lock_guard guard(warmUpLock());
    warmUpThread() = std::thread([x11] {
        if (x11) {
            if (Display* display = XOpenDisplay(nullptr)) {
                // GLX sets up every screen of a display on first use: vendor library, driver and its
                // compiler. Left open on purpose: closing the display would unload the driver again.
                glXQueryExtensionsString(display, DefaultScreen(display));
            }
        }
        // The first frame's full-screen pictures, decoded ahead (the frame then only uploads them).
        prepareNamedTextureImages({"milkyWay", "horizon"});
    });
}

void finishGraphicsDriverWarmUp() {
    std::lock_guard guard(warmUpLock());
    if (warmUpThread().joinable()) warmUpThread().join();
}

} // namespace orvella
