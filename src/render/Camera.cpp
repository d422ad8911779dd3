#include "render/Camera.h"

#include <cmath>

namespace orvella {

void Camera::scales(double& sx, double& sy) const {
    double a = screenWidth / screenHeight;
    double t = std::tan(fieldOfView / 2);
    if (a > 1) {
        // Landscape: the field of view is horizontal.
        sx = 1 / t;
        sy = a / t;
    } else {
        sx = 1 / (a * t);
        sy = 1 / t;
    }
}

Mat4d Camera::perspective() const {
    double sx, sy;
    scales(sx, sy);
    double n = zNear, f = zFar;
    return Mat4d::fromRows({sx, 0, 0, 0,                                    //
                            0, sy, 0, 0,                                    //
                            0, 0, -(f + n) / (f - n), -2 * f * n / (f - n), //
                            0, 0, -1, 0});
}

Mat4d Camera::viewRotationMatrix() const {
    return lookAtMatrix(forward, up);
}

void Camera::updateMatrices() const {
    if (!needsUpdate) return;
    _viewMatrix = viewRotationMatrix() * Mat4d::translation(-position);
    _projectionMatrix = perspective();
    _combinedMatrix = _projectionMatrix * _viewMatrix;
    needsUpdate = false;
}

const Mat4d& Camera::viewMatrix() const {
    updateMatrices();
    return _viewMatrix;
}

const Mat4d& Camera::projectionMatrix() const {
    updateMatrices();
    return _projectionMatrix;
}

const Mat4d& Camera::combinedMatrix() const {
    updateMatrices();
    return _combinedMatrix;
}

Mat4d Camera::metalProjectionMatrix() const {
    updateMatrices();
    double a = screenWidth / screenHeight;
    double n = zNear, f = zFar;
    double h = n * std::tan(fieldOfView / 2);
    double w = a > 1 ? h : a * h;
    double v = a > 1 ? h / a : h;
    return Mat4d::fromRows({n / w, 0, 0, 0,                       //
                            0, n / v, 0, 0,                       //
                            0, 0, -f / (f - n), -f * n / (f - n), //
                            0, 0, -1, 0});
}

Vec2d Camera::project(const Vec3d& p) const {
    Mat4d view = viewRotationMatrix() * Mat4d::translation(-position);
    Vec4d c = (perspective() * view).transform(Vec4d(p[0], p[1], p[2], 1.0));
    return Vec2d(screenWidth * (c[0] / c[3] + 1) / 2, screenHeight * (c[1] / c[3] + 1) / 2);
}

bool Camera::isVisible(const Vec3d& p) const {
    updateMatrices();
    Vec3d d = p - position;
    Vec3d back(_viewMatrix.at(2, 0), _viewMatrix.at(2, 1), _viewMatrix.at(2, 2));
    if (d.dot(back) > 0) return false;
    const Mat4d& m = _combinedMatrix;
    double x = m.at(0, 0) * d[0] + m.at(0, 1) * d[1] + m.at(0, 2) * d[2];
    double y = m.at(1, 0) * d[0] + m.at(1, 1) * d[1] + m.at(1, 2) * d[2];
    double w = m.at(3, 0) * d[0] + m.at(3, 1) * d[1] + m.at(3, 2) * d[2];
    return std::abs(x) <= w && std::abs(y) <= w;
}

std::array<Vec3d, 4> Camera::frustumPlaneNormals() const {
    updateMatrices();
    double sx, sy;
    scales(sx, sy);
    double tx = 1 / sx, ty = 1 / sy;
    double ny = std::sqrt(1 + ty * ty), nx = std::sqrt(1 + tx * tx);
    return {(forward * ty - up) / ny, (forward * ty + up) / ny, (forward * tx + right) / nx,
            (forward * tx - right) / nx};
}

void Camera::lookAtWithUp(const Vec3d& target, const Vec3d& upHint) {
    forward = (target - position).normalized();
    up = upHint.projectedOntoPlane(forward).normalized();
    right = forward.cross(up);
    needsUpdate = true;
}

} // namespace orvella
