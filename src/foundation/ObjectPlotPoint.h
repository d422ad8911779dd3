#pragma once
// One sample of an object's track across the sky: the value behind charts and sighting lists.

#include <vector>

namespace orvella {

struct ObjectPlotPoint {
    double time = 0;     // Julian date
    double azimuth = 0;  // radians
    double altitude = 0; // radians
    double magnitude = 20;

    friend bool operator==(const ObjectPlotPoint&, const ObjectPlotPoint&) = default;
};

// The sample with the greatest magnitude (the faintest) and the one with the greatest altitude. Both start
// from a default point (time 0, azimuth 0, altitude 0, magnitude 20) and take a sample only when it is
// strictly greater, so ties keep the earlier sample and an empty list gives the default point.
ObjectPlotPoint objectPlotMaxMagnitudeIn(const std::vector<ObjectPlotPoint>& points);
ObjectPlotPoint objectPlotMaxAltitudeIn(const std::vector<ObjectPlotPoint>& points);

} // namespace orvella
