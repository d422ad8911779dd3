#include "ShaderTypes.glsl"

layout(binding = FRAGMENT_TEXTURE(20)) uniform sampler2D sky;

in vec2 uv;
in vec4 skyColour;
out vec4 fragColor;

void main() { fragColor = redMode(texture(sky, uv) * skyColour); }
