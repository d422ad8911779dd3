#pragma once
// Shared set-up of the render tests: the headless GL context, a colour format and a GUI application for
// text textures.

#include "GuiApplication.h"
#include "gpu/HeadlessContext.h"
#include "render/GpuGlobals.h"
#include "render/RenderContext.h"

namespace orvella::test {

inline gpu::Device& renderDevice() {
    gpu::HeadlessContext::shared();
    setCurrentColorPixelFormat(gpu::PixelFormat::rgba8Unorm);
    return metalDevice();
}

} // namespace orvella::test
