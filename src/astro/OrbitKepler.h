#pragma once
// The two-body orbit from classical elements: elliptic, parabolic or hyperbolic.
//
// Elements are referred to the J2000 ecliptic and equinox; positions are J2000 equatorial, in AU,
// relative to the central body. The time argument is used as given (no change of time scale).

#include <atomic>
#include <optional>
#include <string>

#include "astro/Orbit.h"
#include "foundation/Mat.h"

namespace orvella {

struct OrbitCodable;

class OrbitKepler : public Orbit {
public:
    enum class Section { ellipse, parabola, hyperbola };

    // From a record (degrees there, radians here); absent values take their defaults (k = 1, the
    // rest 0). An eccentricity of exactly 1 is a parabola; above 1, or not a number, a hyperbola.
    explicit OrbitKepler(const OrbitCodable& record);

    // The stored elements. Writing one does not recompute type, M_transform or _meanMotion.
    Section type;
    double periapsisEpoch;     // Julian date T of periapsis passage
    double _periapsisDistance; // q, AU
    double k;                  // AU^3 / day^2
    Mat3d M_transform;    // orbital plane (x to periapsis, z along the angular momentum) to J2000 equatorial
    double _eccentricity; // e
    double _inclination;  // radians
    double _argumentOfPerihelion;     // radians
    double _longitudeOfAscendingNode; // radians
    double _meanMotion;               // n, radians per day

    // The position by the universal-variable form of Kepler's equation, one method for every section
    // and every eccentricity through e = 1; absentPosition() when the elements or the date are not
    // finite numbers (k must be positive, q and e not negative) or the solve does not settle. A
    // periapsis distance of 0 keeps the body on its centre.
    Vec3d positionAtTime(double t) const override;
    // The same, nothing instead of the absent position.
    std::optional<Vec3d> solvedPositionAtTime(double t) const;
    // 2 pi / n for an ellipse; none for a parabola or hyperbola.
    std::optional<double> orbitalPeriod() const override;
    // q / (1 - e) in AU for an ellipse and a hyperbola (negative there); none for a parabola.
    std::optional<double> semiMajorAxis() const override;
    double eccentricity() const override { return _eccentricity; }
    std::optional<double> inclination() const override { return _inclination; }
    std::optional<double> longitudeOfAscendingNode() const override { return _longitudeOfAscendingNode; }
    std::optional<double> argumentOfPerihelion() const override { return _argumentOfPerihelion; }
    std::optional<double> epoch() const override { return periapsisEpoch; }
    double meanMotion() const override { return _meanMotion; }
    double periapsisTime() const override { return periapsisEpoch; }
    double periapsisDistance() const override { return _periapsisDistance; }
    std::vector<DataField> summaryDataFields() const override;
    ObjectDetailsDelegate::Section detailsSectionAtTime(double t) const override;

    // The periapsis passage nearest to t: T for a parabola or hyperbola; for an ellipse T plus the
    // nearest whole number of periods (halves away from zero).
    double nearestPeriapsisDateToTime(double t) const;
    // The apoapsis of the revolution that holds t; ellipses only.
    std::optional<double> apoapsisDateOfRevolution(double t) const;
    // "<OrbitKepler t0 = ..., r0 = ..., k = ..., e = ..., i = ... deg, argPer = ... deg, lonAsc = ... deg >"
    std::string description() const;

    // The conic's translated name: "Elliptical", "Parabolic" or "Hyperbolic".
    std::string sectionName() const;
    // Whether the screens give the orbit a semi-major axis, a period and an apoapsis: an ellipse whose
    // period fits in the span of dates the sky is drawn for. A near-parabolic comet's ellipse (a period
    // of millions of years from an eccentricity a hair under 1) is described by its periapsis, as a
    // parabola is.
    bool describedAsClosed() const;

private:
    mutable std::atomic<bool> failureLogged_{false};
};

} // namespace orvella
