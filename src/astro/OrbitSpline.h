#pragma once
// A quadratic Bezier segment in front of an exact orbit: positions and velocities between anchors on a
// fixed time grid, re-anchoring when the asked time leaves the current segment. Safe to evaluate from
// several threads: the test, the re-anchoring and the copy of the segment happen under one lock.

#include <array>
#include <memory>
#include <mutex>

#include "astro/Orbit.h"

namespace orvella {

class OrbitSpline : public Orbit {
public:
    // Segment length: the precise orbit's period / 360 when it has one, else 1 day.
    explicit OrbitSpline(std::shared_ptr<Orbit> precise);

    // The spline a moving object keeps in front of its orbit: segments of objectTimeIncrement of the
    // orbit's period. Nothing for no orbit.
    static std::shared_ptr<OrbitSpline> forMovingObject(std::shared_ptr<Orbit> orbit);

    // The segment length moving objects use: period / 360 kept between 2.5 minutes and 1 hour
    // (1 day's worth of the bounds when there is no period).
    static double objectTimeIncrement(std::optional<double> orbitalPeriod);

    // Start of the current segment; not a number until the first evaluation.
    double t0() const;
    void setT0(double t0);
    double timeIncrement() const;
    void setTimeIncrement(double days);
    std::array<Vec3d, 3> splinePoints() const;
    // The same three for callers that hold lock().
    double t0Unlocked() const { return t0_; }
    double timeIncrementUnlocked() const { return timeIncrement_; }
    const std::array<Vec3d, 3>& splinePointsUnlocked() const { return points_; }
    std::mutex& lock() const { return lock_; }
    const std::shared_ptr<Orbit>& _precise() const { return precise_; }
    // Set once, before the spline is shared between threads.
    void set_precise(std::shared_ptr<Orbit> precise) { precise_ = std::move(precise); }

    // Anchors the segment on the grid point at or below t. Callers hold lock().
    virtual void reanchorAtTime(double t) const;

    Vec3d positionAtTime(double t) const override;
    Vec3d velocityAtTime(double t) const override;
    const Orbit& precise() const override;
    std::optional<double> orbitalPeriod() const override;
    std::optional<double> epoch() const override;
    double eccentricity() const override;
    double meanMotion() const override;
    double periapsisTime() const override;
    double periapsisDistance() const override;

private:
    struct Segment {
        double t0, dt;
        std::array<Vec3d, 3> points;
    };
    Segment segmentFor(double t) const;

    mutable double t0_;
    mutable std::array<Vec3d, 3> points_{};
    std::shared_ptr<Orbit> precise_;
    mutable std::mutex lock_;
    double timeIncrement_;
};

} // namespace orvella
