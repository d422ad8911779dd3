// Sprites: the four corners of a square around each instance's projected centre; the corner offsets
// are in clip units per unit radius, so a sprite keeps its screen size at any distance.
#include "ShaderTypes.glsl"

layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer Balls { BallInfo balls[]; };
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Corners { BallVertex corners[]; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer Matrix { mat4 matrix; };

out vec4 ballColor;
out vec2 uv;

void main() {
    BallInfo ball = balls[gl_InstanceID];
    BallVertex corner = corners[gl_VertexID];
    vec4 c = matrix * ball.center;
    gl_Position = vec4(c.xy + corner.position_delta.xy * ball.radius * c.w, c.z, c.w);
    ballColor = ball.color;
    uv = corner.uv;
}
