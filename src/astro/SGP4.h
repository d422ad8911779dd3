#pragma once
// One satellite's two-line element set, propagated with SGP4/SDP4 on the WGS-84 gravity model.

#include <optional>
#include <string_view>

#include "astro/ElementSet.h"
#include "foundation/Vec.h"

namespace orvella {

class SGP4 {
public:
    // Reads the two lines of an element set. Throws ElementSetError when a line is too short, too long,
    // wrongly numbered or has a field that is not a number; there is then no propagator.
    SGP4(std::string_view line1, std::string_view line2);

    // The complete record (elements and propagator state).
    const elsetrec& satrec() const { return satrec_; }
    void setSatrec(const elsetrec& satrec) { satrec_ = satrec; }

    // Position of the satellite at Julian date t (UTC) relative to the Earth's centre, on the TEME axes,
    // in astronomical units. Nothing when the propagator could not compute a position (the semi-latus
    // rectum went negative); a decayed or otherwise flagged element set still yields its numbers.
    // Nothing either more than kMaxPropagationDays from the epoch, where the elements mean nothing and the
    // deep-space integration would take long (logged once per element set).
    // Writes the propagator's state: calls on one object must not overlap.
    std::optional<Vec3d> getDeltaAtTime(double t);

    // How far from its epoch an element set is propagated: five years.
    static constexpr double kMaxPropagationDays = 5 * 365.25;

    // Semi-major axis from the element set's mean motion, light-years.
    double semiMajorAxis() const;
    double eccentricity() const { return satrec_.ecco; }
    // Mean elements at epoch, radians.
    double inclination() const { return satrec_.inclo; }
    double longitudeOfAscendingNode() const { return satrec_.nodeo; }
    double argumentOfPerihelion() const { return satrec_.argpo; }
    double meanAnomaly() const { return satrec_.mo; }
    // Julian date (UTC) of the element set.
    double epoch() const { return satrec_.jdsatepoch; }
    // Brouwer mean motion, radians per day.
    double meanMotion() const { return satrec_.no * 1440.0; }
    // Days.
    double orbitalPeriod() const;

private:
    elsetrec satrec_;
    bool warnedOutOfRange_ = false;
};

} // namespace orvella
