#pragma once
// Translations of the GPU layer's enumerations into OpenGL values (internal to the gpu module).

#include <epoxy/gl.h>

#include "gpu/GpuTypes.h"

namespace orvella::gpu::gl {

struct PixelFormatInfo {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

// False once the windowing side announced that the context is going away: GPU objects released after
// that (static caches at exit) skip their GL calls.
bool contextAlive();
void setContextAlive(bool alive);

PixelFormatInfo pixelFormatInfo(PixelFormat format);
GLenum primitive(PrimitiveType type);
GLenum indexType(IndexType type);
std::size_t indexSize(IndexType type);
GLenum blendFactor(BlendFactor factor);
GLenum blendOperation(BlendOperation op);
GLenum compareFunction(CompareFunction function);

} // namespace orvella::gpu::gl
