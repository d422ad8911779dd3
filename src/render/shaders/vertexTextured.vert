#include "ShaderTypes.glsl"

layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer Vertices { TexturedVertex vertices[]; };
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Matrix { mat4 matrix; };

out vec4 vertexColor;
out vec2 uv;

void main() {
    TexturedVertex v = vertices[gl_VertexID];
    gl_Position = matrix * v.position;
    vertexColor = v.color;
    uv = v.uv;
}
