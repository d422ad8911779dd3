#include "render/GpuGlobals.h"

#include "foundation/Fatal.h"
#include "render/ShaderLibrary.h"

namespace orvella {

gpu::Device& metalDevice() {
    static std::shared_ptr<gpu::Device> device = [] {
        auto d = gpu::Device::systemDefault();
        if (!d) fatal("No GPU device: OpenGL 4.5 core is required");
        return d;
    }();
    return *device;
}

const gpu::Library& metalLibrary() {
    static const gpu::Library library = [] {
        auto l = makeShaderLibrary();
        if (l.functionNames().empty()) fatal("The shader library is missing");
        return l;
    }();
    return library;
}

std::shared_ptr<gpu::DepthStencilState> makeDepthStencilState(bool writeEnabled,
                                                              gpu::CompareFunction compare) {
    gpu::DepthStencilDescriptor d;
    d.depthWriteEnabled = writeEnabled;
    d.depthCompareFunction = compare;
    auto state = metalDevice().makeDepthStencilState(d);
    if (!state) fatal("Cannot make a depth-stencil state");
    return state;
}

const std::shared_ptr<gpu::DepthStencilState>& depthStencilStateLess() {
    static const auto state = makeDepthStencilState(true, gpu::CompareFunction::less);
    return state;
}

const std::shared_ptr<gpu::DepthStencilState>& depthStencilStateAlways() {
    static const auto state = makeDepthStencilState(false, gpu::CompareFunction::always);
    return state;
}

} // namespace orvella
