// A square over the whole viewport at the far plane.
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Matrix { mat4 matrix; };

void main() {
    vec2 corner = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
    gl_Position = matrix * vec4(corner, 1.0, 1.0);
}
