#pragma once
// One-dimensional solvers for functions of time, and sphere geometry for shadows.
//
// The solvers never throw: they return nothing when they do not converge.

#include <functional>
#include <optional>

#include "foundation/Vec.h"

namespace orvella {

// A root of f(x) = target near x0 by Newton's method with a forward-difference slope (step 1e-5).
// Returns the first point whose residual is below 1e-5; at most count points are examined (x0 and
// count - 1 Newton iterates). A count below 1 stops the program.
std::optional<double> solve(const std::function<double(double)>& f, double x0, double target, int count);

// A local minimum of F(x)^2 by damped Newton steps with backtracking, at most 30 passes; steps are
// limited to maxStep, which halves whenever a pass makes no progress.
std::optional<double> minimizeSquared(const std::function<double(double)>& F, double x0, double maxStep,
                                      double stepTolerance, double slopeTolerance);

// A local maximum of f near x0: uphill steps of maxStep until the curvature is negative, then Newton
// steps limited to maxStep. Missing derivatives are taken numerically (central differences, h = 1e-6).
std::optional<double> findMaximum(const std::function<double(double)>& f,
                                  const std::function<double(double)>& derivative,
                                  const std::function<double(double)>& secondDerivative, double x0,
                                  double maxStep, double stepTolerance, double valueTolerance);

// The cone tangent to two spheres of different radii. The axis is a unit vector pointing from the apex
// towards the larger sphere.
struct ShadowCone {
    Vec3d apex;
    Vec3d axis;
    double halfAngle = 0; // radians
};
ShadowCone shadowCone(const Vec3d& centre1, double radius1, const Vec3d& centre2, double radius2);

// Whether a target sphere lies in the shadow that an occluding sphere casts in the light of a third.
bool isInShadowCone(const Vec3d& lightCentre, double lightRadius, const Vec3d& occluderCentre,
                    double occluderRadius, const Vec3d& targetCentre, double targetRadius);

// Whether the segment from p0 to p1 meets the sphere, by squared lengths only: a sphere behind p0 but
// within the segment's length also counts.
bool segmentIntersectsSphere(const Vec3d& p0, const Vec3d& centre, double radius, const Vec3d& p1);

} // namespace orvella
