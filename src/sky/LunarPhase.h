#pragma once
// The Moon's age and principal phases from its elongation from the Sun as seen from the home planet
// (radians, growing from 0 at new moon through pi at full moon). The Moon object supplies the
// elongation; these functions only do the arithmetic, with floored reductions so that a negative
// elongation reads as the same angle one turn later, never as a negative age.

#include <cstdint>
#include <functional>
#include <string>

namespace orvella {

enum class PhaseType : std::int32_t { newMoon = 0, firstQuarter = 1, full = 2, lastQuarter = 3 };

// The mean synodic month in days.
inline constexpr double kSynodicMonth = 29.53058912037037;

// x reduced to [0, m) by the floor of x / m (for m > 0).
double flooredModulo(double x, double m);

// Days since new moon: (e mod 2 pi) / 2 pi of a synodic month.
double moonAgeForElongation(double elongation);

// The localised phase name of an elongation ("New Moon", "Waxing Crescent", ... "Waning Crescent").
std::string phaseNameForElongation(double elongation);

struct PrincipalPhase {
    PhaseType type = PhaseType::newMoon;
    double t = 0; // Julian date
};

// The principal phase nearest in elongation to the one at t, and the moment the elongation reaches it
// (Newton steps with a forward-difference slope over 1e-5 day, at most 30 tests; t itself when they do
// not converge).
PrincipalPhase principalPhaseNearest(const std::function<double(double)>& elongationAtTime, double t);

} // namespace orvella
