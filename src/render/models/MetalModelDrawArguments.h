#pragma once
// What one draw of a 3D model receives from the moving-object drawing. The camera sits at the origin,
// so every position is camera-relative and in light-years.

#include <vector>

#include "foundation/Mat.h"
#include "foundation/Vec.h"
#include "gpu/RenderCommandEncoder.h"
#include "render/Camera.h"
#include "render/ShaderTypes.h"
#include "sky/MetalModel.h"

namespace orvella {

class CelestialObject;

struct MetalModelDrawArguments {
    gpu::RenderCommandEncoder* encoder = nullptr;
    Camera camera;
    Mat4d modelMatrix; // the body's orientation
    std::vector<Light> lights;
    std::vector<Eclipser> eclipsers;
    CelestialObject* object = nullptr; // may be absent
    Vec3d position;                    // the object's position minus the camera's
    float alpha = 1;                   // fade, 0..1
    double t = 0;                      // Julian date of the frame
    bool redModeFlag = false;          // night vision: the red variant of the pipelines
};

// T(p) x Q x shape: the body's place, orientation and shape.
Mat4d placedModelMatrix(const Vec3d& position, const Mat4d& orientation, const Mat4d& shapeMatrix);

} // namespace orvella
