#pragma once
// The orbit of an artificial satellite: one two-line element set propagated with SGP4/SDP4, answered in
// AU relative to the Earth's centre on J2000 equatorial axes like every other orbit.

#include <memory>
#include <mutex>
#include <string>

#include "astro/Orbit.h"
#include "astro/SGP4.h"

namespace orvella {

struct OrbitCodable;

class OrbitSGP4 : public Orbit {
public:
    // From the record's "line1" and "line2" (each the empty text when absent). Throws ElementSetError
    // when the lines are not an element set; there is then no orbit.
    explicit OrbitSGP4(const OrbitCodable& record);
    OrbitSGP4(const std::string& tle1, const std::string& tle2);

    // Never none.
    const std::shared_ptr<SGP4>& sgp4() const { return sgp4_; }
    // Replaces the propagator (set it before the orbit is shared); none is ignored.
    void setSgp4(std::shared_ptr<SGP4> sgp4);

    // The propagator's TEME position (the equator of date) carried to J2000 axes by the home planet's
    // tilt (precession only). absentPosition() when the propagator gives no position (a failed
    // propagation, a date too far from the element set's epoch).
    Vec3d positionAtTime(double t) const override;

    // Light-years (not AU).
    std::optional<double> semiMajorAxis() const override;
    double eccentricity() const override;
    // Mean elements at epoch, radians; the mean anomaly does not advance with time.
    std::optional<double> inclination() const override;
    std::optional<double> longitudeOfAscendingNode() const override;
    std::optional<double> argumentOfPerihelion() const override;
    std::optional<double> meanAnomaly() const override;
    // Julian date (UTC) of the element set.
    std::optional<double> epoch() const override;
    // Radians per day.
    double meanMotion() const override;
    // Days.
    std::optional<double> orbitalPeriod() const override;

private:
    std::shared_ptr<SGP4> sgp4_;
    // The propagator writes its record on every evaluation.
    mutable std::mutex lock_;
};

} // namespace orvella
