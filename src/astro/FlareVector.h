#pragma once
// One mirror-like surface of a flaring satellite: a named outward unit normal fixed in the satellite's
// orbital frame (rows: along-track, orbit normal, radial).

#include <string>

#include "foundation/Vec.h"

namespace orvella {

class FlareVector {
public:
    FlareVector() = default;

    std::string name;      // empty when not given
    Vec3d vector{0, 0, 0}; // zero when not given

    // "name (x, y, z)", each component in the shortest decimal that reads back ("MMA 1 (0.0, 0.0, 1.0)").
    std::string description() const;
};

} // namespace orvella
