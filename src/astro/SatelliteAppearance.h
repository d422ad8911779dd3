#pragma once
// One visible pass of a satellite over an observer.

#include <string>

namespace orvella {

// A plain record; the notification layer makes an alert of it.
class SatelliteAppearance {
public:
    SatelliteAppearance() = default;

    std::string objectId;       // the satellite's unique id
    double t_appear = 0;        // Julian date: the satellite becomes visible
    double t_max_elevation = 0; // Julian date of the highest visible point
    double t_disappear = 0;     // Julian date: the satellite fades from view
    double max_brightness = 0;  // apparent magnitude at the brightest moment (smaller is brighter)
    double max_elevation = 0;   // radians above the horizon
    double prominence = 0;      // magnitudes: the sky's limiting magnitude there minus max_brightness
};

} // namespace orvella
