#pragma once
// Bodies and a sky view for the object-model tests: the Earth and the Moon from the DE404 theory (the
// real moving objects are built elsewhere), a fake sky view state and the fixture star catalogue.

#include <memory>

#include "astro/AstroObject.h"
#include "astro/OrbitDE404.h"
#include "astro/Rotator.h"
#include "sky/CelestialObject.h"
#include "sky/SkyViewState.h"

namespace orvella::test {

inline constexpr double kAuLy = 1.581250740982066e-5;
inline constexpr double kKmLy = 1.0570008340246156e-13;
inline constexpr double kDeg = 0.017453292519943295;

// GMST at J2000.0 UT is 280.46061837 degrees and the Earth turns 360.98564736629 degrees a day (Meeus,
// Astronomical Algorithms, 12.4).
inline constexpr double kSiderealDay = 360.0 / 360.98564736629;
inline constexpr double kSpinZeroDate = 2451545.0 - 280.46061837 / 360.98564736629;

class TestEarth : public AstroObject {
public:
    Vec3d positionAtTime(double t) const override { return orbit.positionAtTime(t) * kAuLy; }
    std::optional<std::string> uniqueId() const override { return "p3"; }
    std::string description() const override { return "Earth"; }
    std::shared_ptr<const Rotator> rotator() const override { return rot; }
    std::optional<Mat3d> shapeMatrix() const override {
        return Mat3d::fromRows({6378.137 * kKmLy, 0, 0, 0, 6378.137 * kKmLy, 0, 0, 0, 6356.752 * kKmLy});
    }
    OrbitDE404 orbit{OrbitDE404::kEarthIndex};
    std::shared_ptr<Rotator> rot = std::make_shared<RotatorDE404>(kSpinZeroDate, kSiderealDay);
};

// The Moon: the Earth's position plus the geocentric lunar theory.
class TestMoon : public CelestialObject {
public:
    explicit TestMoon(std::shared_ptr<TestEarth> earth) : earth_(std::move(earth)) {}
    std::string name() const override { return "Moon"; }
    Vec3d positionAtTime(double t) const override {
        return earth_->positionAtTime(t) + orbit.positionAtTime(t) * kAuLy;
    }
    OrbitDE404 orbit{OrbitDE404::kMoonIndex};

private:
    std::shared_ptr<TestEarth> earth_;
};

class FakeSkyViewState : public SkyViewState {
public:
    double jd = 2451545.0;
    Vec3d camera;
    MapMode mode = MapMode::planetarium;
    std::function<bool(const Vec3d&)> above = [](const Vec3d&) { return true; };

    double julianDate() const override { return jd; }
    Vec3d cameraPosition() const override { return camera; }
    MapMode mapMode() const override { return mode; }
    bool isAboveHorizon(const Vec3d& p) const override { return above(p); }
    bool latin = false;
    bool latinConstellationNames() const override { return latin; }
};

// Opens tests/fixtures/catalog/stars.db as the star catalogue with Star objects.
void openFixtureStars();

} // namespace orvella::test
