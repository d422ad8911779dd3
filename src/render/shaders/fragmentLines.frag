#include "ShaderTypes.glsl"

in vec4 lineColor;
out vec4 fragColor;

void main() { fragColor = redMode(lineColor); }
