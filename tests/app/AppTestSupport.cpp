/*
 * Gives the offscreen test view a render target at its pixel size.
 */
#include "AppTestSupport.h"

#include <cmath>

#include "gpu/Device.h"

namespace orvella::test {

std::optional<gpu::RenderPassDescriptor> OffscreenView::currentRenderPassDescriptor() {
    auto device = gpu::Device::systemDefault();
    // With no GPU device there is no pass, and nothing is drawn.
    if (!device) return std::nullopt;
    const int w = int(std::lround(boundsSize[0] * contentScaleFactor));
    const int h = int(std::lround(boundsSize[1] * contentScaleFactor));
    // The target is rebuilt only when its size changes; for example, 400×300 at scale 2 needs
    // 800×600.
    if (!target || target->width() != w || target->height() != h)
        target = std::make_unique<gpu::RenderTarget>(*device, w, h);
    return target->passDescriptor(clearColor);
}

} // namespace orvella::test
