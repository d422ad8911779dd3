// The box around the eye (mesh layout: position, normal, uv at attributes 0, 1 and 3).
#include "ShaderTypes.glsl"

layout(location = 0) in vec4 position;
layout(location = 3) in vec2 texCoord;

layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Matrix { mat4 mvp; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer Colour { vec4 colour; };

out vec2 uv;
out vec4 skyColour;

void main() {
    gl_Position = mvp * vec4(position.xyz, 1.0);
    uv = texCoord;
    skyColour = colour;
}
