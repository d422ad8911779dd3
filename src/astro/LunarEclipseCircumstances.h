#pragma once
// How deep the Moon stands in the Earth's umbra and penumbra at any instant, the angle that locates the
// full moon, and the circumstances (magnitudes, class, contact times) of an eclipse at its greatest
// phase.
//
// Uses the registered bodies: the home planet (the Earth), the Moon (with its radii) and the Sun (the
// origin when none is registered). The shadow is that of an Earth of 6471 km effective radius. Without a
// registered Earth or Moon every angle and magnitude is NaN and no eclipse is found.

#include <optional>

#include "astro/LunarEclipse.h"

namespace orvella {

// The three angles (radians) from which a shadow's magnitude and its contacts are formed.
struct ShadowContactAngles {
    double separation = 0;    // between the shadow's axis and the Moon, seen from the cone's apex
    double moonRadius = 0;    // the Moon's angular radius seen from the apex
    double coneHalfAngle = 0; // the shadow cone's half-angle
};

struct EclipseMagnitude {
    double magnitude = 0;    // the fraction of the Moon's diameter inside the shadow; above 1 when inside
    double moonDiameter = 0; // the Moon's angular diameter seen from the cone's apex, radians
};

// The signed angle (radians, in (-pi, pi]) about the ecliptic pole from the anti-Sun direction to the
// Moon: zero at full moon, increasing through it.
double fullMoonAngleAtTime(double t);

ShadowContactAngles umbralContactFunction(double t);
ShadowContactAngles penumbralContactFunction(double t);
EclipseMagnitude lunarEclipseUmbralMagnitude(double t);
EclipseMagnitude lunarEclipsePenumbralMagnitude(double t);

// The eclipse whose greatest phase is at tMax (the time of the greatest umbral magnitude near a full
// moon), or nothing when the Moon misses the penumbra. Contacts that cannot be found are NaN.
std::optional<LunarEclipse> lunarEclipseAtFullMoon(double tMax);

} // namespace orvella
