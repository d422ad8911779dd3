#pragma once
// The Sun's planets and the Moon from the DE404-fitted analytical theory.
//
// Body indices: 0 Sun (the origin of heliocentric positions), 1 Mercury, 2 Venus, 3 Earth, 4 Mars,
// 5 Jupiter, 6 Saturn, 7 Uranus, 8 Neptune, 9 Pluto, 10 Moon (geocentric). Positions are heliocentric
// (geocentric for the Moon), in AU on the J2000 mean equator and equinox; times are UT.

#include <string>

#include "astro/Orbit.h"

namespace orvella {

class OrbitDE404 : public Orbit {
public:
    static constexpr int kSunIndex = 0;
    static constexpr int kEarthIndex = 3;
    static constexpr int kMoonIndex = 10;
    static constexpr int kMaxIndex = 10;
    // The Moon's share of the Earth-Moon barycentre offset: the Earth lies this fraction of the Moon's
    // geocentric vector away from the barycentre, on the side away from the Moon.
    static constexpr double kMoonMassFraction = 0.01214398779977472;

    // Takes the built-in period of the body; an index outside 0..10 stops the program.
    explicit OrbitDE404(int index);
    // Index and period as a record gives them, unchecked (a record's index is checked when it is read).
    // Indices without a theory (the Sun, and anything outside 1..10) stay at the origin.
    OrbitDE404(int index, double orbitalPeriod);

    // The built-in period of a body in days; 0 outside 0..10.
    static double builtInPeriod(int index);

    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    double _orbitalPeriod() const { return orbitalPeriod_; }
    void set_orbitalPeriod(double days) { orbitalPeriod_ = days; }

    Vec3d positionAtTime(double t) const override;
    // Always present (0 for the Sun).
    std::optional<double> orbitalPeriod() const override { return orbitalPeriod_; }

    // Radians per day; infinite for a period of 0.
    double maxMotion() const;
    // "<DE404 orbit, index = 3, orbitalPeriod = 365.256363004>"
    std::string description() const;

private:
    int index_;
    double orbitalPeriod_;
};

} // namespace orvella
