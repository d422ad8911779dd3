#include "foundation/Solve.h"

#include <algorithm>
#include <cmath>

#include "foundation/Fatal.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

double sign(double v) {
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

} // namespace

std::optional<double> solve(const std::function<double(double)>& f, double x0, double target, int count) {
    if (count < 1) fatal("solve needs a count of at least 1");
    constexpr double h = 1e-5;
    double x = x0;
    for (int i = 0;; ++i) {
        double fx = f(x);
        double r = target - fx;
        if (std::fabs(r) < 1e-5) return x;
        if (i + 1 >= count) return std::nullopt;
        double xh = x + h;
        double slope = (f(xh) - fx) / (xh - x);
        x = x + r / slope;
    }
}

std::optional<double> minimizeSquared(const std::function<double(double)>& F, double x0, double maxStep,
                                      double stepTolerance, double slopeTolerance) {
    constexpr double h = 1e-5;
    double x = x0;
    double s = 0;
    double best = 9e99;
    double anchor = 9e99;
    double m = maxStep;
    for (int pass = 0; pass < 30; ++pass) {
        double fm = F(x - h), f0 = F(x), fp = F(x + h);
        double gm = fm * fm, g0 = f0 * f0, gp = fp * fp;
        double gmin = g0, t = x;
        if (gm < g0) {
            gmin = gm;
            t = x - h;
        }
        if (gp <= gmin) {
            gmin = gp;
            t = x + h;
        }
        if (gmin < best) {
            double u = (gp - gm) / (2 * h);
            if (std::fabs(u) < slopeTolerance) return x;
            double v = (gm + gp - 2 * g0) / 1.0000000000000002e-10;
            s = v >= 1e-9 ? -u / v : -m * sign(u);
            best = gmin;
            anchor = t;
        } else {
            m /= 2;
            x = anchor;
        }
        if (std::fabs(s) > m) s = m * sign(s);
        if (std::fabs(s) < stepTolerance) return x;
        x += s;
    }
    return std::nullopt;
}

std::optional<double> findMaximum(const std::function<double(double)>& f,
                                  const std::function<double(double)>& derivative,
                                  const std::function<double(double)>& secondDerivative, double x0,
                                  double maxStep, double stepTolerance, double valueTolerance) {
    constexpr double h = 1e-6;
    std::function<double(double)> d1 = derivative;
    if (!d1) d1 = [&f](double x) { return (f(x + h) - f(x - h)) / (2 * h); };
    std::function<double(double)> d2 = secondDerivative;
    if (!d2) d2 = [&d1](double x) { return (d1(x + h) - d1(x - h)) / (2 * h); };

    double x = x0;
    bool found = false;
    for (int i = 0; i < 49; ++i) {
        if (d2(x) < 0) {
            found = true;
            break;
        }
        x += maxStep * sign(d1(x));
    }
    if (!found) {
        Logger::shared().log(LogLevel::warning, std::string("Couldn't find area of negative curvature"),
                             "Solve", 150);
        return std::nullopt;
    }

    for (int i = 0; i < 29; ++i) {
        double slope = d1(x);
        double curvature = d2(x);
        if (std::fabs(slope) < valueTolerance / maxStep) return x;
        double d = -slope / curvature;
        if (std::fabs(d) < stepTolerance) return x;
        if (std::fabs(d) > maxStep) d = maxStep * sign(d);
        x += d;
    }
    return std::nullopt;
}

ShadowCone shadowCone(const Vec3d& centre1, double radius1, const Vec3d& centre2, double radius2) {
    bool firstIsBig = !(radius1 < radius2);
    const Vec3d& big = firstIsBig ? centre1 : centre2;
    const Vec3d& small = firstIsBig ? centre2 : centre1;
    double R = firstIsBig ? radius1 : radius2;
    double r = firstIsBig ? radius2 : radius1;

    Vec3d toSmall = small - big;
    double d = toSmall.length();
    double k = (R - r) / d;
    ShadowCone cone;
    cone.halfAngle = std::atan(k);
    cone.apex = big + toSmall * ((R / k) / d);
    cone.axis = (big - cone.apex).normalized();
    return cone;
}

bool isInShadowCone(const Vec3d& L, double rL, const Vec3d& O, double rO, const Vec3d& T, double rT) {
    if (rO < rL) {
        ShadowCone cone = shadowCone(L, rL, O, rO);
        Vec3d toTarget = T - cone.apex;
        double D = toTarget.length();
        if (D < rT) return true;
        double angle = cone.axis.angle(toTarget);
        double occluderTangent = (O - cone.apex).lengthSquared() - rO * rO;
        return angle <= std::asin(rT / D) + cone.halfAngle && D * D - rT * rT < occluderTangent;
    }
    if (rO > rL) {
        ShadowCone cone = shadowCone(L, rL, O, rO);
        Vec3d toTarget = T - cone.apex;
        double D = toTarget.length();
        double occluderTangent = (O - cone.apex).lengthSquared() - rO * rO;
        return D * D - rT * rT >= occluderTangent &&
               cone.axis.angle(toTarget) - std::asin(rT / D) < cone.halfAngle;
    }
    if (rO == rL) {
        Vec3d axis = O - L;
        double separation = axis.length();
        Vec3d n = axis / separation;
        Vec3d rel = T - L;
        double c = rel.dot(n);
        double q = (rel - n * c).length();
        return q <= rL + rT && c >= separation;
    }
    return false;
}

bool segmentIntersectsSphere(const Vec3d& p0, const Vec3d& centre, double radius, const Vec3d& p1) {
    Vec3d D = p1 - p0;
    Vec3d V = centre - p0;
    double dd = D.lengthSquared();
    double vd = V.dot(D);
    return std::min(dd, vd * vd / dd) >= V.lengthSquared() - radius * radius;
}

} // namespace orvella
