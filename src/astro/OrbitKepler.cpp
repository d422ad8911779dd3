#include "astro/OrbitKepler.h"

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

// E - e sin E = M by Newton steps from E = M, steps limited to 0.1; nothing after 29 steps.
std::optional<double> solveElliptic(double e, double M) {
    double E = M;
    for (int steps = 0; steps < 29; ++steps) {
        double f = E - e * std::sin(E) - M;
        if (std::fabs(f) < 1e-6) return E;
        double s = f / (e * std::cos(E) - 1);
        if (std::fabs(s) < 1e-6) return E;
        if (std::fabs(s) > 0.1) s = 0.1 * s / std::fabs(s);
        E += s;
    }
    return std::nullopt;
}

// e sinh H - H = M by Newton steps limited to 0.5; nothing after 29 steps. Within one turn of the
// periapsis the iteration starts from H = M; farther out, where the anomaly is no longer reduced,
// it starts from asinh(M / e), just below the root, so that it converges as quickly there.
std::optional<double> solveHyperbolic(double e, double M) {
    double H = std::fabs(M) <= std::numbers::pi ? M : std::asinh(M / e);
    for (int steps = 0; steps < 29; ++steps) {
        double f = e * std::sinh(H) - H - M;
        if (std::fabs(f) < 1e-10) return H;
        double s = f / (1 - e * std::cosh(H));
        if (std::fabs(s) < 1e-10) return H;
        if (std::fabs(s) > 0.5) s = 0.5 * s / std::fabs(s);
        H += s;
    }
    return std::nullopt;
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

Vec3d OrbitKepler::positionAtTime(double t) const {
    double M = (t - periapsisEpoch) * _meanMotion;
    double q = _periapsisDistance;
    double e = _eccentricity;
    double x = 0, y = 0;
    switch (type) {
    case Section::ellipse: {
        M = M - kTwoPi * std::floor(M / kTwoPi);
        auto E = solveElliptic(e, M);
        if (!E) return Vec3d(0, 0, 0);
        double a = q / (1 - e);
        x = a * (std::cos(*E) - e);
        y = a * std::sqrt(1 - e * e) * std::sin(*E);
        break;
    }
    case Section::parabola: {
        // Parabolic and hyperbolic orbits do not repeat: the anomaly is the time since periapsis
        // times n, unreduced. Barker's equation by Cardano's formula, written without cancellation
        // for negative anomalies.
        double A = 1.5 * std::fabs(M);
        double B = std::cbrt(A + std::sqrt(A * A + 1));
        double nu = 2 * std::atan(std::copysign(B - 1 / B, M));
        double r = 2 * q / (1 + std::cos(nu));
        x = r * std::cos(nu);
        y = r * std::sin(nu);
        break;
    }
    case Section::hyperbola: {
        auto H = solveHyperbolic(e, M);
        if (!H) {
            ORV_LOG_ERROR(std::string("Hyperbolic mean anomaly did not converge!"));
            return Vec3d(0, 0, 0);
        }
        double nu = 2 * std::atan(std::sqrt((e + 1) / (e - 1)) * std::tanh(*H / 2));
        double r = (q / (1 - e)) * (1 - e * e) / (1 + e * std::cos(nu));
        x = r * std::cos(nu);
        y = r * std::sin(nu);
        break;
    }
    }
    return M_transform * Vec3d(x, y, 0);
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

std::vector<Orbit::DataField> OrbitKepler::summaryDataFields() const {
    std::vector<DataField> fields;
    fields.push_back({localizedString("Class"), sectionName()});
    if (type == Section::ellipse) {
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
    bool ellipse = type == Section::ellipse;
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
