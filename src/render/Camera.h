#pragma once
// The viewpoint of every drawing: eye position, viewing direction, field of view, clipping distances
// and screen size. A plain value: copies share nothing.
//
// Scene positions are in light-years, angles in radians, the frame is right-handed; the camera looks
// along `forward` with `up` as the screen's up. Screen sizes are drawable pixels with the origin at the
// bottom-left and y up; `scaleFactor` is pixels per screen point.

#include <array>

#include "catalog/OctreeCamera.h"
#include "foundation/Mat.h"
#include "foundation/Vec.h"

namespace orvella {

struct Camera : OctreeCamera {
    // The stored matrices are stale. Whoever changes the view, the clipping distances or the screen
    // size sets it; the queries below recompute the matrices first. The matrices are a cache of the
    // fields, so they may be refreshed on a const camera.
    mutable bool needsUpdate = true;
    // Projection x view, with depth range -1..1.
    mutable Mat4d _combinedMatrix;
    // Perspective projection with depth range -1..1.
    mutable Mat4d _projectionMatrix;
    // Scene to camera coordinates.
    mutable Mat4d _viewMatrix;

    // Opening angle across the longer side of the screen.
    double fieldOfView = 1.0;
    double zNear = 0.01;
    double zFar = 1e5;
    Vec3d position{0, 0, 0};
    Vec3d forward{0, 1, 0};
    Vec3d up{0, 0, 1};
    // forward x up.
    Vec3d right{1, 0, 0};
    double screenWidth = 1;
    double screenHeight = 1;
    double scaleFactor = 1;

    // Recomputes the view, projection and combined matrices when `needsUpdate` is set.
    void updateMatrices() const;
    const Mat4d& viewMatrix() const;
    const Mat4d& projectionMatrix() const;
    const Mat4d& combinedMatrix() const;
    // The view rotation alone (rows right, up, -forward), for camera-relative drawing.
    Mat4d viewRotationMatrix() const;

    // The perspective with depth 0 at the near plane and 1 at the far plane, used by every draw.
    Mat4d metalProjectionMatrix() const;
    // Screen point in pixels of a scene point. Points behind the eye are not rejected.
    Vec2d project(const Vec3d& point) const override;
    // In front of the eye and inside the four side planes (near and far are not tested).
    bool isVisible(const Vec3d& point) const;
    // Inward unit normals of the side planes through the eye: top, bottom, left, right. A point p is
    // inside a plane when n . (p - position) >= 0.
    std::array<Vec3d, 4> frustumPlaneNormals() const override;
    // The eye for the catalogue's octree walk.
    Vec3d eye() const override { return position; }

    // Turns toward the target; `up` becomes the hint made perpendicular to the new forward.
    void lookAtWithUp(const Vec3d& target, const Vec3d& upHint);
    void lookAt(const Vec3d& target) { lookAtWithUp(target, up); }

private:
    // Horizontal and vertical scales of the projection (1 / tan of the half-angles).
    void scales(double& sx, double& sy) const;
    Mat4d perspective() const;
};

} // namespace orvella
