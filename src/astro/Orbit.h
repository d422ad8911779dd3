#pragma once
// The common base of the orbit models: where a body is relative to its parent at a Julian date.
//
// Positions are in AU and velocities in AU per day, relative to the parent body, on the mean equator
// and equinox of J2000; angles are radians; times are Julian dates (UT unless a subclass says otherwise).
// The base class is a body at rest on its parent.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ObjectDetails.h"
#include "foundation/Vec.h"

namespace orvella {

class Orbit {
public:
    // One row of an orbit's short summary: a translated label and a formatted value.
    struct DataField {
        std::string key;
        std::string value;
        friend bool operator==(const DataField&, const DataField&) = default;
    };

    Orbit() = default;
    virtual ~Orbit() = default;

    // The answer of positionAtTime when a model has no position for the date (a solve that failed, a
    // date that is not a number): every coordinate not a number, so that it never stands for a place,
    // and everything computed from it (distances, altitudes, magnitudes) is not a number either.
    static Vec3d absentPosition() {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return Vec3d(nan, nan, nan);
    }
    // False for absentPosition() and for anything computed from one.
    static bool isPresent(const Vec3d& position) {
        return std::isfinite(position.x()) && std::isfinite(position.y()) && std::isfinite(position.z());
    }
    Orbit(const Orbit&) = delete;
    Orbit& operator=(const Orbit&) = delete;

    // "?" for every orbit.
    virtual std::string orbitType() const { return "?"; }
    virtual Vec3d positionAtTime(double t) const;
    virtual Vec3d velocityAtTime(double t) const;
    // Days.
    virtual std::optional<double> orbitalPeriod() const { return std::nullopt; }
    // The exact model behind an approximating one.
    virtual const Orbit& precise() const { return *this; }
    // In the unit the subclass states.
    virtual std::optional<double> semiMajorAxis() const { return std::nullopt; }
    virtual double eccentricity() const;
    virtual std::optional<double> inclination() const { return 0.0; }
    virtual std::optional<double> longitudeOfAscendingNode() const { return 0.0; }
    virtual std::optional<double> argumentOfPerihelion() const { return 0.0; }
    virtual std::optional<double> meanAnomaly() const { return 0.0; }
    // Julian date of the elements.
    virtual std::optional<double> epoch() const { return 0.0; }
    // Radians per day.
    virtual double meanMotion() const;
    // Julian date.
    virtual double periapsisTime() const { return 0; }
    // AU.
    virtual double periapsisDistance() const { return 0; }
    virtual std::vector<DataField> summaryDataFields() const;
    virtual ObjectDetailsDelegate::Section detailsSectionAtTime(double t) const;
};

} // namespace orvella
