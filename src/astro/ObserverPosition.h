#pragma once
// Where an observer stands in the scene.

#include "astro/Location.h"

namespace orvella {

// Scene position (light-years, heliocentric, J2000 axes) of the observer at Julian date t: the parent
// body's position plus the observer's offset from the parent's centre. A location without a parent body
// is taken relative to the origin.
Vec3d observerPositionAtTime(const Location& location, double t);

} // namespace orvella
