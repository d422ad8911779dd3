#pragma once
// What the octree walk needs of the renderer's camera; the renderer's camera implements it.

#include <array>

#include "foundation/Vec.h"

namespace orvella {

class OctreeCamera {
public:
    virtual ~OctreeCamera() = default;
    // The eye, light-years in the scene frame.
    virtual Vec3d eye() const = 0;
    // Unit normals of the four side planes of the view, each plane through the eye, pointing into the
    // view: p is inside when (p - eye) . n >= 0 for all four.
    virtual std::array<Vec3d, 4> frustumPlaneNormals() const = 0;
    // A scene point to screen pixels, y growing upwards.
    virtual Vec2d project(const Vec3d& point) const = 0;
};

} // namespace orvella
