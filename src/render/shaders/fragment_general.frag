// Lighting of a mesh by ambient light and light-emitting bodies, with the light source partly hidden
// by eclipsing bodies (overlap of the two discs as seen from the surface point).
#include "ShaderTypes.glsl"
#include "General.glsl"

#if cubeMapFlag
#define SAMPLER samplerCube
#define LOOKUP(t) texture(t, modelDirection)
#else
#define SAMPLER sampler2D
#define LOOKUP(t) texture(t, uv)
#endif

layout(std430, binding = FRAGMENT_BUFFER(0)) readonly buffer Lights { Light lights[]; };
layout(std430, binding = FRAGMENT_BUFFER(1)) readonly buffer LightCount { uint lightCount; };
layout(std430, binding = FRAGMENT_BUFFER(2)) readonly buffer Eye { vec4 eyePosition; };
layout(std430, binding = FRAGMENT_BUFFER(8)) readonly buffer Eclipsers { Eclipser eclipsers[]; };
layout(std430, binding = FRAGMENT_BUFFER(9)) readonly buffer EclipserCount { uint eclipserCount; };
layout(std430, binding = FRAGMENT_BUFFER(10)) readonly buffer Reflectance { float reflectance; };

layout(binding = FRAGMENT_TEXTURE(0)) uniform SAMPLER baseTexture;
#if specularFlag
layout(binding = FRAGMENT_TEXTURE(1)) uniform SAMPLER specularTexture;
#endif
#if darkSideFlag
layout(binding = FRAGMENT_TEXTURE(2)) uniform SAMPLER darkTexture;
#endif
#if normalMapFlag
layout(binding = FRAGMENT_TEXTURE(3)) uniform SAMPLER normalTexture;
in vec3 worldTangent;
#endif

in vec3 worldPosition;
in vec3 worldNormal;
in vec3 modelDirection;
in vec2 uv;
out vec4 fragColor;

// Share of a disc of angular radius a hidden by a disc of angular radius b whose centre is d away.
float hiddenShare(float a, float b, float d) {
    if (d >= a + b) return 0.0;
    if (d <= abs(a - b)) return b >= a ? 1.0 : (b * b) / (a * a);
    // Lens area of two overlapping circles, relative to the first circle's area.
    float a2 = a * a, b2 = b * b;
    float alpha = acos(clamp((d * d + a2 - b2) / (2.0 * d * a), -1.0, 1.0));
    float beta = acos(clamp((d * d + b2 - a2) / (2.0 * d * b), -1.0, 1.0));
    float lens = a2 * alpha + b2 * beta - 0.5 * sqrt(max((-d + a + b) * (d + a - b) * (d - a + b) * (d + a + b), 0.0));
    return clamp(lens / (3.14159265 * a2), 0.0, 1.0);
}

float visibleShare(Light light) {
    vec3 toLight = light.position.xyz - worldPosition;
    float lightDistance = length(toLight);
    float a = asin(clamp(light.radius / lightDistance, 0.0, 1.0));
    float visible = 1.0;
    for (uint i = 0u; i < eclipserCount; ++i) {
        vec3 toEclipser = eclipsers[i].position.xyz - worldPosition;
        float eclipserDistance = length(toEclipser);
        if (eclipserDistance >= lightDistance || eclipserDistance <= eclipsers[i].radius) continue;
        float b = asin(clamp(eclipsers[i].radius / eclipserDistance, 0.0, 1.0));
        float d = acos(clamp(dot(toLight, toEclipser) / (lightDistance * eclipserDistance), -1.0, 1.0));
        visible *= 1.0 - hiddenShare(max(a, 1e-9), b, d);
    }
    return visible;
}

void main() {
    vec4 base = LOOKUP(baseTexture);
    vec3 n = normalize(worldNormal);
#if normalMapFlag
    vec3 t = normalize(worldTangent - n * dot(n, worldTangent));
    vec3 b = cross(n, t);
    vec3 m = LOOKUP(normalTexture).xyz * 2.0 - 1.0;
    n = normalize(t * m.x + b * m.y + n * m.z);
#endif
    vec3 toEye = normalize(eyePosition.xyz - worldPosition);
    vec3 colour = vec3(0.0);
    float night = 1.0;
    for (uint i = 0u; i < lightCount; ++i) {
        Light light = lights[i];
        if (light.type == 0u) {
            colour += light.color.rgb * base.rgb;
            continue;
        }
        vec3 l = normalize(light.position.xyz - worldPosition);
        float incidence = (light.useIncidenceAngle & 0xFFu) != 0u ? max(dot(n, l), 0.0) : 1.0;
        float share = visibleShare(light) * reflectance;
        colour += light.color.rgb * base.rgb * incidence * share;
#if specularFlag
        float glint = pow(max(dot(reflect(-l, n), toEye), 0.0), 20.0);
        colour += light.color.rgb * LOOKUP(specularTexture).rgb * glint * share;
#endif
        night = min(night, 1.0 - smoothstep(-0.1, 0.1, dot(n, l)));
    }
#if darkSideFlag
    colour += LOOKUP(darkTexture).rgb * night;
#endif
    fragColor = redMode(vec4(colour, base.a));
}
