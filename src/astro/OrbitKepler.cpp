#include "astro/OrbitKepler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "astro/OrbitCodable.h"
#include "astro/OrbitText.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"

namespace orvella {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kLightYearsPerAU = 1.581250740982066e-5;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The Stumpff functions c1(z) = sin(sqrt z) / sqrt z, c2(z) = (1 - cos sqrt z) / z and
// c3(z) = (sqrt z - sin sqrt z) / z^(3/2), with their analytic continuation through z = 0 (parabola) to
// z < 0 (hyperbola). Near zero their series are summed instead of the closed forms, which cancel there.
struct Stumpff {
    double c1, c2, c3;
};

// 1 / ((2j + 1)(2j + 2)) and 1 / ((2j + 2)(2j + 3)) for j = 0 ..: the ratios of successive series terms.
constexpr auto kSeriesRatios = [] {
    std::array<std::array<double, 2>, 12> r{};
    for (int j = 0; j < 12; ++j)
        r[std::size_t(j)] = {1.0 / ((2 * j + 1) * (2 * j + 2)), 1.0 / ((2 * j + 2) * (2 * j + 3))};
    return r;
}();

Stumpff stumpff(double z) {
    if (std::fabs(z) < 1) {
        // c2 = sum (-z)^k / (2k + 2)!, c3 = sum (-z)^k / (2k + 3)!, by Horner's rule; for |z| < 1 the terms
        // left out are below 1e-24.
        double t2 = 1, t3 = 1;
        for (std::size_t j = 11; j >= 1; --j) {
            t2 = 1 - z * t2 * kSeriesRatios[j][0];
            t3 = 1 - z * t3 * kSeriesRatios[j][1];
        }
        const double c3 = t3 / 6;
        return {1 - z * c3, t2 / 2, c3};
    }
    if (z > 0) {
        const double s = std::sqrt(z), sine = std::sin(s);
        return {sine / s, (1 - std::cos(s)) / z, (s - sine) / (z * s)};
    }
    const double s = std::sqrt(-z), sine = std::sinh(s);
    return {sine / s, (std::cosh(s) - 1) / -z, (sine - s) / (-z * s)};
}

// The plane coordinates (x towards periapsis) at `dt` days from periapsis on the conic with periapsis
// distance q, eccentricity e and gravitational parameter k, by the universal-variable form of Kepler's
// equation, which holds for every e >= 0 alike, through e = 1:
//     f(X) = q X + e X^3 c3(alpha X^2) - sqrt(k) dt = 0,   alpha = (1 - e) / q,
// where f'(X) = r = q + e X^2 c2(alpha X^2) > 0 is the distance and f''(X) = e X c1(alpha X^2). Halley
// steps (Newton's where Halley's would not help) kept inside a shrinking bracket, bisecting when a step
// leaves it. Nothing when an input is not a finite number or the solve does not settle; the centre
// itself for q = 0.
std::optional<Vec2d> solveUniversal(double q, double e, double k, double dt) {
    if (!(std::isfinite(q) && q >= 0 && std::isfinite(e) && e >= 0 && std::isfinite(k) && k > 0 &&
          std::isfinite(dt)))
        return std::nullopt;
    // A periapsis distance of 0 (an element set without one) keeps the body on its centre.
    if (q == 0) return Vec2d(0, 0);
    const double alpha = (1 - e) / q;
    const double sqrtK = std::sqrt(k);
    // An ellipse repeats: fold the time into the half period on either side of the nearest periapsis.
    if (alpha > 0) {
        const double period = kTwoPi / (sqrtK * alpha * std::sqrt(alpha));
        if (std::isfinite(period) && std::fabs(dt) > period / 2) dt -= period * std::round(dt / period);
    }
    // The equation is odd in X: solve for |dt| and mirror.
    const double tau = sqrtK * std::fabs(dt);
    double X = 0;
    Stumpff c{1, 0.5, 1.0 / 6};
    if (tau > 0) {
        // A bracket [lo, hi] and a start. Always: f(X) >= q X - tau, so X <= tau / q. For alpha <= 0
        // (c3 >= 1/6) also X <= (6 tau / e)^(1/3), the parabola's answer. For an ellipse folded to half a
        // period, with the mean anomaly M = tau alpha^(3/2) in [0, pi] and E = X sqrt(alpha): M <= E <=
        // min(M + e, pi) and Danby's start E = M + 0.85 e (or the parabola's (6 M)^(1/3) when smaller).
        // For a hyperbola, H = X sqrt(-alpha) >= asinh(M / e).
        double lo = 0, hi = tau / q;
        if (alpha > 0) {
            const double s = std::sqrt(alpha), M = tau * alpha * s;
            lo = M / s;
            hi = std::min(hi, std::min(M + e, std::numbers::pi) / s);
            const double danby = M + 0.85 * e;
            X = (e > 0.5 ? std::min(danby, std::cbrt(6 * M)) : danby) / s;
        } else {
            hi = std::min(hi, std::cbrt(6 * tau / e)); // e >= 1 here
            X = hi;
        }
        if (alpha < 0) {
            const double s = std::sqrt(-alpha), M = -tau * alpha * s;
            lo = std::min(std::asinh(M / e) / s, hi);
            // Far out on a hyperbola the lower bound is nearly the root; near e = 1 the parabola's is.
            if (-alpha * lo * lo > 1) X = lo;
        }
        X = std::clamp(X, lo, hi);
        bool settled = false;
        for (int steps = 0; steps < 100 && !settled; ++steps) {
            c = stumpff(alpha * X * X);
            const double f = q * X + e * X * X * X * c.c3 - tau;
            const double f1 = q + e * X * X * c.c2, f2 = e * X * c.c1;
            if (f == 0) {
                settled = true;
                break;
            }
            // A residual that overflows (a hyperbola's cosh far beyond the root) lies above the root.
            const bool finite = std::isfinite(f) && std::isfinite(f1) && std::isfinite(f2);
            (finite && f < 0 ? lo : hi) = X;
            double step = INFINITY;
            if (finite) {
                const double halley = 2 * f1 * f1 - f * f2;
                step = halley > f1 * f1 ? 2 * f * f1 / halley : f / f1;
            }
            // The last step is below the rounding of X: done, with the Stumpff values of this X.
            if (std::fabs(step) <= 1e-15 * X) {
                settled = true;
                break;
            }
            double next = X - step;
            if (!(next > lo && next < hi)) next = (lo + hi) / 2;
            settled = !(lo < hi) || next == lo || next == hi;
            X = next;
            if (settled) c = stumpff(alpha * X * X);
        }
        if (!settled) return std::nullopt;
    }
    const double x = q - X * X * c.c2;
    const double y = std::sqrt((1 + e) * q) * X * c.c1;
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return Vec2d(x, dt < 0 ? -y : y);
}

} // namespace

OrbitKepler::OrbitKepler(const OrbitCodable& record)
    : periapsisEpoch(record.periapsisEpoch.value_or(0)),
      _periapsisDistance(record.periapsisDistance.value_or(0)), k(record.k.value_or(1)),
      _eccentricity(record.eccentricity.value_or(0)),
      _inclination(record.inclination.value_or(0) * kDegreesToRadians),
      _argumentOfPerihelion(record.argumentOfPerihelion.value_or(0) * kDegreesToRadians),
      _longitudeOfAscendingNode(record.longitudeOfAscendingNode.value_or(0) * kDegreesToRadians) {
    M_transform = eclipticToEquatorial() * rotationMatrix(Vec3d(0, 0, 1), _longitudeOfAscendingNode) *
                  rotationMatrix(Vec3d(1, 0, 0), _inclination) *
                  rotationMatrix(Vec3d(0, 0, 1), _argumentOfPerihelion);
    double q = _periapsisDistance;
    double e = _eccentricity;
    if (e < 1) {
        type = Section::ellipse;
        double a = q / (1 - e);
        _meanMotion = std::pow(a * a * a / k, -0.5);
    } else if (e == 1) {
        type = Section::parabola;
        _meanMotion = std::pow(q * 2 * q * q / k, -0.5);
    } else {
        type = Section::hyperbola;
        double a = q / (1 - e);
        _meanMotion = std::pow(a * (-a * a) / k, -0.5);
    }
}

std::optional<Vec3d> OrbitKepler::solvedPositionAtTime(double t) const {
    const auto plane = solveUniversal(_periapsisDistance, _eccentricity, k, t - periapsisEpoch);
    if (!plane) return std::nullopt;
    return M_transform * Vec3d(plane->x(), plane->y(), 0);
}

Vec3d OrbitKepler::positionAtTime(double t) const {
    if (auto position = solvedPositionAtTime(t)) return *position;
    if (std::isfinite(t) && !failureLogged_.exchange(true))
        ORV_LOG_ERROR("Kepler's equation did not converge for " + description() + " at " + std::to_string(t));
    return absentPosition();
}

std::optional<double> OrbitKepler::orbitalPeriod() const {
    if (type != Section::ellipse) return std::nullopt;
    return kTwoPi / _meanMotion;
}

std::optional<double> OrbitKepler::semiMajorAxis() const {
    if (type == Section::parabola) return std::nullopt;
    return _periapsisDistance / (1 - _eccentricity);
}

double OrbitKepler::nearestPeriapsisDateToTime(double t) const {
    if (type != Section::ellipse) return periapsisEpoch;
    double P = kTwoPi / _meanMotion;
    return periapsisEpoch + P * std::round((t - periapsisEpoch) / P);
}

std::optional<double> OrbitKepler::apoapsisDateOfRevolution(double t) const {
    if (type != Section::ellipse) return std::nullopt;
    double P = kTwoPi / _meanMotion;
    return periapsisEpoch + P * (std::floor((t - periapsisEpoch) / P) + 0.5);
}

std::string OrbitKepler::description() const {
    using orbittext::shortestDecimal;
    return "<OrbitKepler t0 = " + shortestDecimal(periapsisEpoch) +
           ", r0 = " + shortestDecimal(_periapsisDistance) + ", k = " + shortestDecimal(k) +
           ", e = " + shortestDecimal(_eccentricity) +
           ", i = " + shortestDecimal(_inclination / kDegreesToRadians) +
           " deg, argPer = " + shortestDecimal(_argumentOfPerihelion / kDegreesToRadians) +
           " deg, lonAsc = " + shortestDecimal(_longitudeOfAscendingNode / kDegreesToRadians) + " deg >";
}

std::string OrbitKepler::sectionName() const {
    switch (type) {
    case Section::ellipse:
        return localizedString("Elliptical");
    case Section::parabola:
        return localizedString("Parabolic");
    case Section::hyperbola:
        return localizedString("Hyperbolic");
    }
    return "";
}

namespace {

// A distance in AU as the shared distance text with 4 significant figures.
std::string distanceText(double au) {
    return DescribeUnits::distance(au * kLightYearsPerAU, 4);
}

std::string angleText(double radians) {
    return angleString(radians, 8).value_or("");
}

} // namespace

bool OrbitKepler::describedAsClosed() const {
    if (type != Section::ellipse) return false;
    const auto period = orbitalPeriod();
    const auto a = semiMajorAxis();
    return period && std::isfinite(*period) && *period > 0 &&
           *period <= kLatestJulianDate - kEarliestJulianDate && a && std::isfinite(*a) && *a > 0;
}

std::vector<Orbit::DataField> OrbitKepler::summaryDataFields() const {
    std::vector<DataField> fields;
    fields.push_back({localizedString("Class"), sectionName()});
    if (describedAsClosed()) {
        fields.push_back({localizedString("Semi-major axis"), distanceText(*semiMajorAxis())});
        fields.push_back({localizedString("Orbital period"), durationString(*orbitalPeriod())});
    } else {
        fields.push_back({localizedString("Periapsis distance"), distanceText(_periapsisDistance)});
        auto formatter =
            DateFormatter::withStyles(DateFormatter::Style::medium, DateFormatter::Style::medium);
        fields.push_back(
            {localizedString("Periapsis date"), formatter->stringFromJulianDate(periapsisEpoch)});
    }
    return fields;
}

ObjectDetailsDelegate::Section OrbitKepler::detailsSectionAtTime(double t) const {
    auto formatter = DateFormatter::withStyles(DateFormatter::Style::medium, DateFormatter::Style::medium);
    const bool ellipse = describedAsClosed();
    double q = _periapsisDistance;
    double e = _eccentricity;

    ObjectDetailsDelegate::Section section;
    auto add = [&section](std::string title, std::string value) {
        section.entries.push_back(
            ObjectDetailsDelegate::Entry{std::move(title), std::move(value), std::nullopt, {}});
    };
    add(localizedString("Class"), sectionName());
    if (ellipse) {
        add(localizedString("Semi-major axis") + " (a)", distanceText(*semiMajorAxis()));
        add(localizedString("Orbital period") + " (P)", durationString(*orbitalPeriod()));
    }
    add(localizedString("Periapsis distance"), distanceText(q));
    add(localizedString("Periapsis date"), formatter->stringFromJulianDate(nearestPeriapsisDateToTime(t)));
    if (ellipse) {
        add(localizedString("Apoapsis distance"), distanceText(q * (1 + e) / (1 - e)));
        add(localizedString("Apoapsis date"), formatter->stringFromJulianDate(*apoapsisDateOfRevolution(t)));
    }
    double M = _meanMotion * (t - periapsisEpoch);
    M = M - kTwoPi * std::floor(M / kTwoPi);
    add(localizedString("Mean anomaly") + " (M)", angleText(M));
    add(localizedString("Eccentricity") + " (e)", largeNumberString(8, e));
    add(localizedString("Inclination") + " (i)", angleText(_inclination));
    add(localizedString("Longitude of the ascending node") + " (☊)", angleText(_longitudeOfAscendingNode));
    add(localizedString("Argument of periapsis") + " (ω)", angleText(_argumentOfPerihelion));
    return section;
}

} // namespace orvella
