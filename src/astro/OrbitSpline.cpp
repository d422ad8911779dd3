#include "astro/OrbitSpline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvella {

OrbitSpline::OrbitSpline(std::shared_ptr<Orbit> precise)
    : t0_(std::numeric_limits<double>::quiet_NaN()), precise_(std::move(precise)), timeIncrement_(1.0) {
    if (precise_) {
        if (auto period = precise_->orbitalPeriod()) timeIncrement_ = *period / 360.0;
    }
}

double OrbitSpline::objectTimeIncrement(std::optional<double> orbitalPeriod) {
    double period = orbitalPeriod.value_or(1.0);
    return std::clamp(period / 360.0, 0.001736111111111111, 0.041666666666666664);
}

std::shared_ptr<OrbitSpline> OrbitSpline::forMovingObject(std::shared_ptr<Orbit> orbit) {
    if (!orbit) return nullptr;
    auto period = orbit->orbitalPeriod();
    auto spline = std::make_shared<OrbitSpline>(std::move(orbit));
    spline->setTimeIncrement(objectTimeIncrement(period));
    return spline;
}

double OrbitSpline::t0() const {
    std::lock_guard guard(lock_);
    return t0_;
}

void OrbitSpline::setT0(double t0) {
    std::lock_guard guard(lock_);
    t0_ = t0;
}

double OrbitSpline::timeIncrement() const {
    std::lock_guard guard(lock_);
    return timeIncrement_;
}

void OrbitSpline::setTimeIncrement(double days) {
    std::lock_guard guard(lock_);
    timeIncrement_ = days;
}

std::array<Vec3d, 3> OrbitSpline::splinePoints() const {
    std::lock_guard guard(lock_);
    return points_;
}

void OrbitSpline::reanchorAtTime(double t) const {
    double dt = timeIncrement_;
    t0_ = dt * std::floor(t / dt);
    if (!precise_) {
        points_ = {};
        return;
    }
    points_[0] = precise_->positionAtTime(t0_);
    points_[2] = precise_->positionAtTime(t0_ + dt);
    Vec3d middle = precise_->positionAtTime(t0_ + dt / 2);
    points_[1] = middle * 2.0 - (points_[0] + points_[2]) / 2.0;
}

OrbitSpline::Segment OrbitSpline::segmentFor(double t) const {
    std::lock_guard guard(lock_);
    if (std::isnan(t0_) || t <= t0_ || t >= t0_ + timeIncrement_) reanchorAtTime(t);
    return Segment{t0_, timeIncrement_, points_};
}

Vec3d OrbitSpline::positionAtTime(double t) const {
    Segment seg = segmentFor(t);
    double s = (t - seg.t0) / seg.dt;
    double u = 1 - s;
    return seg.points[0] * (u * u) + seg.points[1] * (2 * s * u) + seg.points[2] * (s * s);
}

Vec3d OrbitSpline::velocityAtTime(double t) const {
    Segment seg = segmentFor(t);
    double s = (t - seg.t0) / seg.dt;
    return (seg.points[0] * (-2 * (1 - s)) + seg.points[1] * (2 - 4 * s) + seg.points[2] * (2 * s)) / seg.dt;
}

const Orbit& OrbitSpline::precise() const {
    if (precise_) return *precise_;
    return *this;
}

std::optional<double> OrbitSpline::orbitalPeriod() const {
    return precise_ ? precise_->orbitalPeriod() : Orbit::orbitalPeriod();
}

std::optional<double> OrbitSpline::epoch() const {
    return precise_ ? precise_->epoch() : Orbit::epoch();
}

double OrbitSpline::eccentricity() const {
    return precise_ ? precise_->eccentricity() : Orbit::eccentricity();
}

double OrbitSpline::meanMotion() const {
    return precise_ ? precise_->meanMotion() : Orbit::meanMotion();
}

double OrbitSpline::periapsisTime() const {
    return precise_ ? precise_->periapsisTime() : Orbit::periapsisTime();
}

double OrbitSpline::periapsisDistance() const {
    return precise_ ? precise_->periapsisDistance() : Orbit::periapsisDistance();
}

} // namespace orvella
