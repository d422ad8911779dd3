#pragma once
// Small stand-ins for the object model: the Sun at the origin, the Earth and the Moon from the planetary
// theory, and a satellite on an orbit. Shared by the astronomy tests and benchmarks.

#include <cmath>
#include <memory>

#include "astro/AstroObject.h"
#include "astro/OrbitDE404.h"
#include "astro/OrbitSGP4.h"
#include "astro/Rotator.h"

namespace fakes {

using namespace orvella;

inline constexpr double kLyPerKm = 1.0570008340246156e-13;
inline constexpr double kLyPerAU = 1.581250740982066e-5;
// GMST at J2000.0 UT is 280.46061837 degrees and the Earth turns 360.98564736629 degrees a day (Meeus,
// Astronomical Algorithms, 12.4).
inline constexpr double kSiderealDay = 360.0 / 360.98564736629;
inline constexpr double kSpinZeroDate = 2451545.0 - 280.46061837 / 360.98564736629;

class Sun : public AstroObject {
public:
    Vec3d positionAtTime(double) const override { return Vec3d(0, 0, 0); }
    std::optional<std::string> uniqueId() const override { return "s0"; }
    std::string description() const override { return "Sun"; }
};

class Earth : public AstroObject {
public:
    Vec3d positionAtTime(double t) const override { return orbit.positionAtTime(t) * kLyPerAU; }
    std::optional<std::string> uniqueId() const override { return "p3"; }
    std::string description() const override { return "Earth"; }
    std::shared_ptr<const Rotator> rotator() const override { return rot; }
    std::optional<Mat3d> shapeMatrix() const override {
        return Mat3d::fromRows(
            {6378.137 * kLyPerKm, 0, 0, 0, 6378.137 * kLyPerKm, 0, 0, 0, 6356.752 * kLyPerKm});
    }
    OrbitDE404 orbit{OrbitDE404::kEarthIndex};
    std::shared_ptr<Rotator> rot = std::make_shared<RotatorDE404>(kSpinZeroDate, kSiderealDay);
};

class Moon : public AstroObject {
public:
    explicit Moon(std::shared_ptr<Earth> earth) : earth(std::move(earth)) {}
    Vec3d positionAtTime(double t) const override {
        return earth->positionAtTime(t) + orbit.positionAtTime(t) * kLyPerAU;
    }
    Vec3d orbitalPositionAtTime(double t) const override { return orbit.positionAtTime(t); }
    std::optional<std::string> uniqueId() const override { return "m301"; }
    std::string description() const override { return "Moon"; }
    std::optional<Vec3d> radii() const override {
        return Vec3d(1738.1 * kLyPerKm, 1738.1 * kLyPerKm, 1736.0 * kLyPerKm);
    }
    std::shared_ptr<Earth> earth;
    OrbitDE404 orbit{OrbitDE404::kMoonIndex};
};

// A satellite that is always sunlit, of magnitude `magnitude` at 1000 km and fainter with distance.
class Satellite : public AstroObject {
public:
    Satellite(std::shared_ptr<Earth> earth, std::shared_ptr<Orbit> orbit)
        : earth(std::move(earth)), orbit(std::move(orbit)) {}
    Vec3d positionAtTime(double t) const override {
        return earth->positionAtTime(t) + orbit->positionAtTime(t) * kLyPerAU;
    }
    std::optional<std::string> uniqueId() const override { return "t25544"; }
    std::string description() const override { return "ISS"; }
    double apparentMagnitudeAtTime(const Vec3d& observer, double t) const override {
        return magnitude + 5 * std::log10((positionAtTime(t) - observer).length() / kLyPerKm / 1000);
    }
    std::shared_ptr<AstroObject> eclipserAtTime(double) const override { return eclipsed ? earth : nullptr; }
    Vec3d orbitalPositionAtTime(double t) const override { return orbit->positionAtTime(t); }
    Vec3d orbitalVelocityAtTime(double t) const override {
        return (orbit->positionAtTime(t + 1e-5) - orbit->positionAtTime(t - 1e-5)) / 2e-5;
    }

    std::shared_ptr<Earth> earth;
    std::shared_ptr<Orbit> orbit;
    double magnitude = -2.0;
    bool eclipsed = false;
};

} // namespace fakes
