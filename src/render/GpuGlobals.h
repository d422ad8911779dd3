#pragma once
// The GPU objects shared by every renderer, each made once on first use (on the GL thread).

#include <memory>

#include "gpu/Device.h"
#include "gpu/Library.h"
#include "gpu/RenderPipelineState.h"

namespace orvella {

// The system's default GPU device; stops the program when none has been registered.
gpu::Device& metalDevice();
// The application's shader library.
const gpu::Library& metalLibrary();
// Depth writes on, comparison "less".
const std::shared_ptr<gpu::DepthStencilState>& depthStencilStateLess();
// Depth writes off, comparison "always".
const std::shared_ptr<gpu::DepthStencilState>& depthStencilStateAlways();

std::shared_ptr<gpu::DepthStencilState> makeDepthStencilState(bool writeEnabled,
                                                              gpu::CompareFunction compare);

} // namespace orvella
