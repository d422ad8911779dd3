#pragma once
// Records shared with the shaders (std430 layout on the GPU side; see shaders/ShaderTypes.glsl).

#include <cstddef>
#include <cstdint>

#include "foundation/Vec.h"

namespace orvella {

// A segment of the Lines pipeline; w = 1 for points.
struct LineSegment {
    Vec4f start;
    Vec4f end;
};

// Passed by value to the line shaders.
struct LineUniforms {
    Vec2f viewportSize;  // screen size in points
    float lineWidth = 1; // points
    float endGap = 0;    // points left open at both ends of every segment (0: none)
    Vec4f color;
};

// One star point, camera-relative.
struct PointsVertexIn {
    Vec4f position;
    Vec4f color;
};

// One sprite instance: centre (camera-relative), colour and radius.
struct BallInfo {
    Vec4f center;
    Vec4f color;
    float radius = 0;
    float padding[3] = {0, 0, 0};
};

// One corner of the sprite square: clip-space offset per unit radius and texture coordinate.
struct BallVertex {
    Vec4f position_delta;
    Vec2f uv;
    float padding[2] = {0, 0};
};

// One corner of a textured quad.
struct TexturedVertex {
    Vec4f position;
    Vec4f color;
    Vec2f uv;
    float padding[2] = {0, 0};
};

// Kinds of light a lit mesh receives.
enum class LightType : std::uint32_t { ambient = 0, body = 2 };

// One light of the general shader (64 bytes; the vectors occupy 16 bytes each).
struct Light {
    LightType type = LightType::ambient;
    std::uint32_t padding0[3] = {0, 0, 0};
    Vec4f position; // xyz camera-relative light-years, w unused
    Vec4f color;    // rgb, a unused
    float radius = 0;
    bool use_incidence_angle = false;
    std::uint8_t padding1[11] = {};
};

// A body that may hide a light (32 bytes).
struct Eclipser {
    Vec4f position; // xyz camera-relative light-years
    float radius = 0;
    float padding[3] = {0, 0, 0};
};

static_assert(sizeof(LineSegment) == 32);
static_assert(sizeof(Light) == 64 && offsetof(Light, position) == 16 && offsetof(Light, color) == 32 &&
              offsetof(Light, radius) == 48 && offsetof(Light, use_incidence_angle) == 52);
static_assert(sizeof(Eclipser) == 32 && offsetof(Eclipser, radius) == 16);
static_assert(sizeof(LineUniforms) == 32 && offsetof(LineUniforms, color) == 16);
static_assert(sizeof(PointsVertexIn) == 32);
static_assert(sizeof(BallInfo) == 48);
static_assert(sizeof(BallVertex) == 32);
static_assert(sizeof(TexturedVertex) == 48);

} // namespace orvella
