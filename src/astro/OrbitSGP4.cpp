#include "astro/OrbitSGP4.h"

#include "astro/AstroObject.h"
#include "astro/OrbitCodable.h"
#include "astro/Rotator.h"

namespace orvella {

OrbitSGP4::OrbitSGP4(const OrbitCodable& record)
    : OrbitSGP4(record.line1.value_or(std::string()), record.line2.value_or(std::string())) {}

OrbitSGP4::OrbitSGP4(const std::string& tle1, const std::string& tle2)
    : sgp4_(std::make_shared<SGP4>(tle1, tle2)) {}

void OrbitSGP4::setSgp4(std::shared_ptr<SGP4> sgp4) {
    if (!sgp4) return;
    std::lock_guard guard(lock_);
    sgp4_ = std::move(sgp4);
}

Vec3d OrbitSGP4::positionAtTime(double t) const {
    Mat3d tilt = Mat3d::identity();
    if (auto earth = homePlanet())
        if (auto rotator = earth->rotator()) tilt = rotator->tiltMatrixAtTime(t);
    std::optional<Vec3d> teme;
    {
        std::lock_guard guard(lock_);
        teme = sgp4_->getDeltaAtTime(t);
    }
    // A propagation that failed leaves the satellite nowhere: not drawn, not picked, never taken for a
    // body at the Earth's centre.
    if (!teme) return absentPosition();
    return tilt * *teme;
}

std::optional<double> OrbitSGP4::semiMajorAxis() const {
    return sgp4_->semiMajorAxis();
}

double OrbitSGP4::eccentricity() const {
    return sgp4_->eccentricity();
}

std::optional<double> OrbitSGP4::inclination() const {
    return sgp4_->inclination();
}

std::optional<double> OrbitSGP4::longitudeOfAscendingNode() const {
    return sgp4_->longitudeOfAscendingNode();
}

std::optional<double> OrbitSGP4::argumentOfPerihelion() const {
    return sgp4_->argumentOfPerihelion();
}

std::optional<double> OrbitSGP4::meanAnomaly() const {
    return sgp4_->meanAnomaly();
}

std::optional<double> OrbitSGP4::epoch() const {
    return sgp4_->epoch();
}

double OrbitSGP4::meanMotion() const {
    return sgp4_->meanMotion();
}

std::optional<double> OrbitSGP4::orbitalPeriod() const {
    return sgp4_->orbitalPeriod();
}

} // namespace orvella
