#include "gpu/GlEnums.h"

#include <atomic>

namespace orvella::gpu {

std::size_t bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::invalid:
        return 0;
    case PixelFormat::r8Unorm:
        return 1;
    case PixelFormat::rgba8Unorm:
    case PixelFormat::bgra8Unorm:
    case PixelFormat::depth32Float:
        return 4;
    case PixelFormat::rgba16Float:
        return 8;
    case PixelFormat::rgba32Float:
        return 16;
    }
    return 0;
}

bool isDepthFormat(PixelFormat format) {
    return format == PixelFormat::depth32Float;
}

namespace gl {

namespace {
std::atomic<bool> alive{false};
}

bool contextAlive() {
    return alive.load();
}

void setContextAlive(bool value) {
    alive.store(value);
}

PixelFormatInfo pixelFormatInfo(PixelFormat format) {
    // Colour formats are linear (never sRGB): values are stored and read back as written.
    switch (format) {
    case PixelFormat::r8Unorm:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case PixelFormat::rgba8Unorm:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormat::bgra8Unorm:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case PixelFormat::rgba16Float:
        return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case PixelFormat::rgba32Float:
        return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case PixelFormat::depth32Float:
        return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    case PixelFormat::invalid:
        break;
    }
    throw GpuError("Invalid pixel format");
}

GLenum primitive(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::point:
        return GL_POINTS;
    case PrimitiveType::line:
        return GL_LINES;
    case PrimitiveType::lineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::triangle:
        return GL_TRIANGLES;
    case PrimitiveType::triangleStrip:
        return GL_TRIANGLE_STRIP;
    }
    return GL_TRIANGLES;
}

GLenum indexType(IndexType type) {
    return type == IndexType::uint16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

std::size_t indexSize(IndexType type) {
    return type == IndexType::uint16 ? 2 : 4;
}

GLenum blendFactor(BlendFactor factor) {
    switch (factor) {
    case BlendFactor::zero:
        return GL_ZERO;
    case BlendFactor::one:
        return GL_ONE;
    case BlendFactor::sourceColor:
        return GL_SRC_COLOR;
    case BlendFactor::oneMinusSourceColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::sourceAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::oneMinusSourceAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::destinationColor:
        return GL_DST_COLOR;
    case BlendFactor::oneMinusDestinationColor:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::destinationAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::oneMinusDestinationAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

GLenum blendOperation(BlendOperation op) {
    switch (op) {
    case BlendOperation::add:
        return GL_FUNC_ADD;
    case BlendOperation::subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOperation::reverseSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOperation::min:
        return GL_MIN;
    case BlendOperation::max:
        return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLenum compareFunction(CompareFunction function) {
    switch (function) {
    case CompareFunction::never:
        return GL_NEVER;
    case CompareFunction::less:
        return GL_LESS;
    case CompareFunction::equal:
        return GL_EQUAL;
    case CompareFunction::lessEqual:
        return GL_LEQUAL;
    case CompareFunction::greater:
        return GL_GREATER;
    case CompareFunction::notEqual:
        return GL_NOTEQUAL;
    case CompareFunction::greaterEqual:
        return GL_GEQUAL;
    case CompareFunction::always:
        return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

} // namespace gl
} // namespace orvella::gpu
