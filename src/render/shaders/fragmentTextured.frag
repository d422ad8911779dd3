#include "ShaderTypes.glsl"

layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2D image;

in vec4 vertexColor;
in vec2 uv;
out vec4 fragColor;

void main() { fragColor = redMode(texture(image, uv) * vertexColor); }
