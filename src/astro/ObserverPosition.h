#pragma once
// Where an observer stands in the scene, and where a body is seen from there.

#include "astro/Location.h"

namespace orvella {

// Light-years that light travels in one day.
inline constexpr double kLightYearsPerLightDay = 0.0027379093307922614;

// Scene position (light-years, heliocentric, J2000 axes) of the observer at Julian date t: the parent
// body's position plus the observer's offset from the parent's centre. A location without a parent body
// is taken relative to the origin.
Vec3d observerPositionAtTime(const Location& location, double t);

// The days light takes between two scene positions (ly).
double lightTimeDays(const Vec3d& from, const Vec3d& to);

// Where `body` is seen from `observer` (scene position, ly) at Julian date t: its place when the light
// that reaches the observer at t left it, that is its position at t less the light time over its
// distance at t (one step: a second step moves the Moon by micrometres). The aberration of the
// observer's motion shifts every body of a view alike and is left out. `geometric` is the body's
// position at t when the caller has it already.
Vec3d lightTimePositionAtTime(const AstroObject& body, const Vec3d& observer, double t);
Vec3d lightTimePositionAtTime(const AstroObject& body, const Vec3d& geometric, const Vec3d& observer,
                              double t);

} // namespace orvella
