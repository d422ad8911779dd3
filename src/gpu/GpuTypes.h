#pragma once
// Plain enumerations and small records of the GPU layer, shaped after the usual Metal vocabulary so that
// renderer code reads the same whatever the backend. The backend is OpenGL 4.5 core.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace orvella::gpu {

// A GPU object could not be made (shader compile or link failure, bad descriptor, missing function).
class GpuError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PixelFormat { invalid, r8Unorm, rgba8Unorm, bgra8Unorm, rgba16Float, rgba32Float, depth32Float };

// Bytes of one pixel; 0 for invalid.
std::size_t bytesPerPixel(PixelFormat format);
bool isDepthFormat(PixelFormat format);

enum class TextureType { type2D, typeCube };
enum class PrimitiveType { point, line, lineStrip, triangle, triangleStrip };
enum class IndexType { uint16, uint32 };
enum class BlendFactor {
    zero,
    one,
    sourceColor,
    oneMinusSourceColor,
    sourceAlpha,
    oneMinusSourceAlpha,
    destinationColor,
    oneMinusDestinationColor,
    destinationAlpha,
    oneMinusDestinationAlpha
};
enum class BlendOperation { add, subtract, reverseSubtract, min, max };
enum class CompareFunction { never, less, equal, lessEqual, greater, notEqual, greaterEqual, always };
enum class CullMode { none, front, back };
enum class Winding { clockwise, counterClockwise };
enum class LoadAction { dontCare, load, clear };
enum class StoreAction { dontCare, store };
enum class SamplerFilter { nearest, linear };
enum class SamplerAddressMode { clampToEdge, repeat, mirrorRepeat };

namespace ColorWriteMask {
inline constexpr std::uint8_t none = 0;
inline constexpr std::uint8_t red = 8;
inline constexpr std::uint8_t green = 4;
inline constexpr std::uint8_t blue = 2;
inline constexpr std::uint8_t alpha = 1;
inline constexpr std::uint8_t all = 15;
} // namespace ColorWriteMask

struct ClearColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

struct Viewport {
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};

struct ScissorRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Buffer and texture slots as the shaders see them. A vertex-stage buffer index i is the storage-buffer
// binding i; a fragment-stage index i is binding kFragmentBufferBase + i. Textures likewise: fragment
// texture i is unit i, vertex texture i is unit kVertexTextureBase + i.
inline constexpr int kMaxBufferIndex = 16;
inline constexpr int kFragmentBufferBase = 16;
inline constexpr int kMaxTextureIndex = 32;
inline constexpr int kVertexTextureBase = 32;

} // namespace orvella::gpu
