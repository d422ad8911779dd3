// Records shared with the C++ side (render/ShaderTypes.h), std430 layout.

#ifndef redModeFlag
#define redModeFlag 0
#endif

struct LineSegment {
    vec4 start;
    vec4 end;
};

struct LineUniforms {
    vec2 viewportSize;
    float lineWidth;
    float endGap;
    vec4 color;
};

struct PointsVertexIn {
    vec4 position;
    vec4 color;
};

struct BallInfo {
    vec4 center;
    vec4 color;
    float radius;
};

struct BallVertex {
    vec4 position_delta;
    vec2 uv;
};

struct TexturedVertex {
    vec4 position;
    vec4 color;
    vec2 uv;
};

// Night vision: the brightness of the colour in shades of red only.
vec4 redMode(vec4 c) {
#if redModeFlag
    return vec4(dot(c.rgb, vec3(0.30, 0.59, 0.11)), 0.0, 0.0, c.a);
#else
    return c;
#endif
}
