#pragma once
// Shared set-up of the render tests: the headless GL context, a colour format and a GUI application for
// text textures.

#include <QGuiApplication>
#include <cstdlib>

#include "gpu/HeadlessContext.h"
#include "render/GpuGlobals.h"
#include "render/RenderContext.h"

namespace orvella::test {

inline gpu::Device& renderDevice() {
    gpu::HeadlessContext::shared();
    setCurrentColorPixelFormat(gpu::PixelFormat::rgba8Unorm);
    return metalDevice();
}

inline void ensureGuiApplication() {
    if (QGuiApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "orvella_render_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace orvella::test
