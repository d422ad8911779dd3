#pragma once
// Visible passes of an artificial satellite over an observer: when it rises, becomes visible, culminates
// and fades, how bright it gets and how high it climbs.
//
// The satellite is any sky object (its positions, magnitude and shadow come from the object model); its
// orbit supplies the element set's epoch and the period. Every loop is bounded: the search advances at
// least one period (at most a sidereal day) per revolution and stops at the end of the window.

#include <vector>

#include "astro/AstroObject.h"
#include "astro/Location.h"
#include "astro/Orbit.h"
#include "astro/SatelliteAppearance.h"
#include "foundation/Time.h"

namespace orvella {

// zenith . (P - O) in light-years: the object's height above the observer's horizon plane at t (zero on
// the plane, positive above it, largest at culmination).
double heightAboveHorizon(AstroObject& object, const Location& location, double t);

// Whether predictions are meaningful: the observer has a valid place (any latitude, the equator
// included) and the element set's epoch lies within 7 days of `now`. Logs why not.
bool readyToPredict(const Orbit& orbit, const Location& location, double now = julianDateNow());

// The satellite's visible passes with culminations searched from `from` to `to` (Julian dates), in
// the order found, keeping those whose highest visible point is at least minAltitude (radians) up.
// Nothing when the search is not ready (see readyToPredict), the window is empty or not finite.
std::vector<SatelliteAppearance> appearancesFrom(double from, double to, const Location& location,
                                                 double minAltitude, AstroObject& satellite,
                                                 const Orbit& orbit, double now = julianDateNow());

} // namespace orvella
