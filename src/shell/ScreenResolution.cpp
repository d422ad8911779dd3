#include "shell/ScreenResolution.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QByteArray>
#include <QtGlobal>
#include <X11/Xlib.h>

namespace orvella {

std::optional<int> logicalDpiForServerResolution(double serverDpi) {
    if (!std::isfinite(serverDpi) || serverDpi <= 0) return std::nullopt;
    // Near 96 dpi (many servers state 96 or 100 whatever the screen) Qt's 96 stays; beyond any real
    // screen the server's screen size is nonsense.
    const double exact = serverDpi / 96.0;
    if (exact < 1.25 || exact > 8) return std::nullopt;
    const double scale = std::round(exact * 4.0) / 4.0;
    return int(std::lround(96.0 * scale));
}

namespace {

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

void followDisplayResolution() {
    for (const char* chosen : {"QT_FONT_DPI", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                               "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"})
        if (set(chosen)) return;
    if (set("QT_QPA_PLATFORM") && std::string(std::getenv("QT_QPA_PLATFORM")).rfind("xcb", 0) != 0) return;
    if (!set("DISPLAY")) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    // The desktop's own choice, when it made one, is Qt's too.
    const char* resources = XResourceManagerString(display);
    const bool hasXftDpi = resources && std::strstr(resources, "Xft.dpi:") != nullptr;
    const int screen = DefaultScreen(display);
    const int pixels = DisplayWidth(display, screen), millimetres = DisplayWidthMM(display, screen);
    XCloseDisplay(display);
    if (hasXftDpi || millimetres <= 0) return;
    if (auto dpi = logicalDpiForServerResolution(pixels * 25.4 / millimetres))
        qputenv("QT_FONT_DPI", QByteArray::number(*dpi));
}

} // namespace orvella
