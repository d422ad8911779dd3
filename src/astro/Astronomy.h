#pragma once
// Sky services on top of the observer: how visible an object is, and the galactic frame.

#include "astro/AstroObject.h"
#include "astro/Location.h"
#include "foundation/Mat.h"

namespace orvella {

class Astronomy {
public:
    // By how many magnitudes the object at Julian date t is brighter than the faintest point the naked
    // eye could see at its place in the observer's sky (25 degrees Celsius, 60 % humidity); positive
    // means visible with that margin. No horizon test: an object below the horizon still gets a value.
    static double visibilityWithCelestialObject(AstroObject& object, const Location& location, double t);
};

// Galactic to J2000 equatorial axes: the columns are the galactic x (towards the centre), y and z (the
// north galactic pole) axes with a fourth component 0, then (0, 0, 0, 1). Its transpose goes back.
const Mat4d& galacticMatrix();

} // namespace orvella
