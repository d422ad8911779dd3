#include "shell/GraphicsWarmUp.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <epoxy/glx.h>
#include <mutex>
#include <thread>

#include "render/MetalTextures.h"

namespace orvella {

namespace {
struct WarmUp {
    std::mutex lock;
    bool started = false;
    std::thread thread; // until it is joined
    std::function<void()> before;
};
WarmUp& warmUp() {
    static auto* state = new WarmUp(); // lives for the whole run
    return *state;
}
} // namespace

void startGraphicsDriverWarmUp() {
    WarmUp& w = warmUp();
    std::lock_guard guard(w.lock);
    if (w.started) return;
    w.started = true;
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    w.thread = std::thread([x11, before = w.before] {
        if (before) before();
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
    WarmUp& w = warmUp();
    std::lock_guard guard(w.lock);
    if (w.thread.joinable()) w.thread.join();
    w.started = false;
}

void setBeforeGraphicsWarmUp(std::function<void()> hook) {
    WarmUp& w = warmUp();
    std::lock_guard guard(w.lock);
    w.before = std::move(hook);
}

} // namespace orvella
