// Faint stars: one round point of a few pixels per record.
#include "ShaderTypes.glsl"

layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer Points { PointsVertexIn points[]; };
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Matrix { mat4 matrix; };

out vec4 pointColor;

void main() {
    PointsVertexIn p = points[gl_VertexID];
    gl_Position = matrix * p.position;
    gl_PointSize = 2.0;
    pointColor = p.color;
}
