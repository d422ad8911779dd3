// Records and constants of the general (lit mesh) pair.

#ifndef specularFlag
#define specularFlag 0
#endif
#ifndef darkSideFlag
#define darkSideFlag 0
#endif
#ifndef normalMapFlag
#define normalMapFlag 0
#endif
#ifndef cubeMapFlag
#define cubeMapFlag 0
#endif

// Light types: 0 ambient, 2 a light-emitting body (position and radius).
struct Light {
    uint type;
    uint padding0;
    uint padding1;
    uint padding2;
    vec4 position; // xyz, camera-relative light-years
    vec4 color;    // rgb
    float radius;
    uint useIncidenceAngle; // lowest byte
    uint padding3;
    uint padding4;
};

struct Eclipser {
    vec4 position; // xyz, camera-relative light-years
    float radius;
    float padding0;
    float padding1;
    float padding2;
};
