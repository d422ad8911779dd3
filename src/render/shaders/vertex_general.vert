// Lit meshes: spheroids (position, normal, tangent) and squares and discs (position, normal, uv).
#include "ShaderTypes.glsl"
#include "General.glsl"

layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;
#if normalMapFlag
layout(location = 2) in vec3 tangent;
#endif
#if !cubeMapFlag
layout(location = 3) in vec2 texCoord;
#endif

layout(std430, binding = VERTEX_BUFFER(3)) readonly buffer Model { mat4 modelMatrix; };
layout(std430, binding = VERTEX_BUFFER(6)) readonly buffer Normal { vec4 normalColumns[3]; };
layout(std430, binding = VERTEX_BUFFER(7)) readonly buffer Mvp { mat4 mvp; };

out vec3 worldPosition;
out vec3 worldNormal;
out vec3 modelDirection;
out vec2 uv;
#if normalMapFlag
out vec3 worldTangent;
#endif

void main() {
    vec4 p = vec4(position.xyz, 1.0);
    gl_Position = mvp * p;
    worldPosition = (modelMatrix * p).xyz;
    mat3 normalMatrix = mat3(normalColumns[0].xyz, normalColumns[1].xyz, normalColumns[2].xyz);
    worldNormal = normalMatrix * normal;
    modelDirection = position.xyz;
#if cubeMapFlag
    uv = vec2(0.0);
#else
    uv = texCoord;
#endif
#if normalMapFlag
    worldTangent = normalMatrix * tangent;
#endif
}
