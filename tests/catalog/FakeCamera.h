#pragma once
// A pinhole camera for the octree walk: square screen, symmetric field of view.

#include <cmath>

#include "catalog/OctreeCamera.h"

namespace orvella::test {

class FakeCamera : public OctreeCamera {
public:
    // Sees the whole sky: zero plane normals cut nothing.
    static FakeCamera wholeSky(Vec3d eye = Vec3d(0.0, 0.0, 0.0)) {
        FakeCamera c(eye, Vec3d(1.0, 0.0, 0.0), Vec3d(0.0, 0.0, 1.0), 60.0);
        c.all_ = true;
        return c;
    }

    // Looking along `direction` with `fovDegrees` across the screen.
    FakeCamera(Vec3d eye, Vec3d direction, Vec3d up, double fovDegrees, double size = 1000)
        : eye_(eye), size_(size) {
        dir_ = direction.normalized();
        right_ = cross(dir_, up).normalized();
        up_ = cross(right_, dir_);
        half_ = fovDegrees * M_PI / 360.0;
    }

    Vec3d eye() const override { return eye_; }
    std::array<Vec3d, 4> frustumPlaneNormals() const override {
        if (all_) return {Vec3d(), Vec3d(), Vec3d(), Vec3d()};
        double s = std::sin(half_), c = std::cos(half_);
        return {dir_ * s + right_ * c, dir_ * s - right_ * c, dir_ * s - up_ * c, dir_ * s + up_ * c};
    }
    Vec2d project(const Vec3d& p) const override {
        Vec3d v = p - eye_;
        double z = v.dot(dir_);
        if (z <= 0) return Vec2d(-1e9, -1e9);
        double t = std::tan(half_);
        return Vec2d((v.dot(right_) / (z * t) + 1) / 2 * size_, (v.dot(up_) / (z * t) + 1) / 2 * size_);
    }
    // Inside the four planes, allowing for a radius.
    bool sees(const Vec3d& p, double radius = 0) const {
        for (const Vec3d& n : frustumPlaneNormals())
            if ((p - eye_).dot(n) < -radius) return false;
        return true;
    }
    double size() const { return size_; }

    static Vec3d cross(const Vec3d& a, const Vec3d& b) {
        return Vec3d(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                     a.x() * b.y() - a.y() * b.x());
    }

private:
    Vec3d eye_, dir_, right_, up_;
    double half_ = 0, size_ = 1000;
    bool all_ = false;
};

} // namespace orvella::test
