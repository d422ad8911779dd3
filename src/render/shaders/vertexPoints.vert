// Faint stars: one round point per record, its size in pixels in the x of buffer 2 (a size in points
// times the screen scale).
#include "ShaderTypes.glsl"

layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer Points { PointsVertexIn points[]; };
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Matrix { mat4 matrix; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer Size { vec4 pointSize; };

out vec4 pointColor;

void main() {
    PointsVertexIn p = points[gl_VertexID];
    gl_Position = matrix * p.position;
    gl_PointSize = pointSize.x;
    pointColor = p.color;
}
