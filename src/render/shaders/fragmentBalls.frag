#include "ShaderTypes.glsl"

layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2D sprite;

in vec4 ballColor;
in vec2 uv;
out vec4 fragColor;

void main() {
    vec4 t = texture(sprite, uv);
    fragColor = redMode(vec4(ballColor.rgb * t.rgb, ballColor.a * t.a));
}
