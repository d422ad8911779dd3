// One screen-aligned quad of lineWidth points around each projected segment (one instance each).
#include "ShaderTypes.glsl"

layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer Matrix { mat4 matrix; };
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Segments { LineSegment segments[]; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer Uniforms { LineUniforms uniforms; };

out vec4 lineColor;

void main() {
    LineSegment s = segments[gl_InstanceID];
    vec4 a = matrix * s.start;
    vec4 b = matrix * s.end;
    vec2 halfSize = max(uniforms.viewportSize, vec2(1.0)) * 0.5;
    // Direction in screen points; a zero-length segment keeps a horizontal quad.
    vec2 d = (b.xy / b.w - a.xy / a.w) * halfSize;
    vec2 n = length(d) > 0.0 ? normalize(vec2(-d.y, d.x)) : vec2(0.0, 1.0);
    vec2 offset = n * (uniforms.lineWidth * 0.5) / halfSize;
    // Open ends (at most half the segment each), so lines stop short of the stars they join.
    if (uniforms.endGap > 0.0 && length(d) > 0.0) {
        vec2 gap = normalize(d) * min(uniforms.endGap, 0.5 * length(d)) / halfSize;
        a.xy += gap * a.w;
        b.xy -= gap * b.w;
    }
    // Strip order: start -, start +, end -, end +.
    vec4 p = (gl_VertexID < 2) ? a : b;
    float side = (gl_VertexID % 2 == 0) ? -1.0 : 1.0;
    gl_Position = vec4(p.xy + side * offset * p.w, p.z, p.w);
    lineColor = uniforms.color;
}
