#include "ShaderTypes.glsl"

in vec4 pointColor;
out vec4 fragColor;

void main() {
    // Soften the square point into a disc.
    float r = length(gl_PointCoord - vec2(0.5)) * 2.0;
    fragColor = redMode(vec4(pointColor.rgb, pointColor.a * clamp(1.5 - r, 0.0, 1.0)));
}
