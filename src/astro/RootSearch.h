#pragma once
// Safeguarded one-dimensional searches on a bracket: Brent's root finder (inverse quadratic
// interpolation, secant and bisection) and Brent's minimiser (parabolic steps with golden-section
// fallback). Both only ever evaluate the function inside the bracket and always converge, unlike a bare
// Newton iteration, which can leave the bracket or settle on the wrong root.
//
// Templates on the callable so that hot searches (rise and set, eclipse contacts) pay no indirect call.

#include <cmath>
#include <utility>

namespace orvella {

// A zero of f in [a, b], given fa = f(a) and fb = f(b) of opposite signs (or one of them zero), to within
// `tolerance` (in x). With both of one sign the end with the smaller absolute value is returned.
template <class F> double bracketedRoot(F&& f, double a, double b, double fa, double fb, double tolerance) {
    if (fa == 0) return a;
    if (fb == 0) return b;
    if ((fa > 0) == (fb > 0)) return std::fabs(fa) < std::fabs(fb) ? a : b;
    double c = a, fc = fa;
    double d = b - a, e = d;
    for (int iteration = 0; iteration < 100; ++iteration) {
        if ((fb > 0) == (fc > 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol = 2e-16 * std::fabs(b) + 0.5 * tolerance;
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= tol || fb == 0) return b;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            // Interpolate: secant with two points, inverse quadratic with three.
            double p, q;
            const double s = fb / fa;
            if (a == c) {
                p = 2 * m * s;
                q = 1 - s;
            } else {
                const double qa = fa / fc, r = fb / fc;
                p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
                q = (qa - 1) * (r - 1) * (s - 1);
            }
            if (p > 0)
                q = -q;
            else
                p = -p;
            if (2 * p < std::fmin(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
        fb = f(b);
    }
    return b;
}

struct BracketedMinimum {
    double x = 0;
    double value = 0;
};

// A local minimum of f in [a, b] to within `tolerance` (in x).
template <class F> BracketedMinimum bracketedMinimum(F&& f, double a, double b, double tolerance) {
    constexpr double kGolden = 0.3819660112501051; // (3 - sqrt 5) / 2
    if (b < a) std::swap(a, b);
    double x = a + kGolden * (b - a), w = x, v = x;
    double fx = f(x), fw = fx, fv = fx;
    double d = 0, e = 0;
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double middle = 0.5 * (a + b);
        // The relative term only keeps steps above the spacing of doubles near x; a larger one would
        // swamp the requested tolerance for large abscissae such as Julian dates (1e-10 of 2.46e6 days
        // is 21 seconds).
        const double tol1 = 4e-16 * std::fabs(x) + tolerance / 3;
        const double tol2 = 2 * tol1;
        if (std::fabs(x - middle) <= tol2 - 0.5 * (b - a)) break;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            // A parabola through x, w and v.
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0) p = -p;
            q = std::fabs(q);
            const double previous = e;
            if (std::fabs(p) < std::fabs(0.5 * q * previous) && p > q * (a - x) && p < q * (b - x)) {
                e = d;
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = middle > x ? tol1 : -tol1;
                golden = false;
            }
        }
        if (golden) {
            e = (x >= middle ? a : b) - x;
            d = kGolden * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d > 0 ? tol1 : -tol1);
        const double fu = f(u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    return {x, fx};
}

} // namespace orvella
