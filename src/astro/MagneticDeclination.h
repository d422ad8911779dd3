#pragma once
// Magnetic declination from the World Magnetic Model: the angle from true north to magnetic north at
// a place and date, so the compass heading can be turned into a true heading.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

// A spherical-harmonic main-field model with its secular variation, as read from a coefficient file.
struct GeomagneticModel {
    double epoch = 0; // decimal year
    std::string name;
    int nMax = 0;
    // Indexed m + n(n+1)/2, in nT and nT per year.
    std::vector<double> g, h, gDot, hDot;

    // Reads the published coefficient-file form (an "epoch name" header, "n m g h g-dot h-dot" lines,
    // ending at a line that starts with "9999"), or the "%"-header form. Nothing when no coefficient
    // can be read, or when a degree goes beyond 133 (the largest of the published models).
    static std::optional<GeomagneticModel> parse(std::string_view text);
};

// Northward, eastward and downward field components in nT.
struct GeomagneticField {
    double x = 0, y = 0, z = 0;
};

class MagneticDeclination {
public:
    // Longitude (east positive) and latitude in radians, altitude above the WGS-84 ellipsoid in
    // light-years, and a Julian date. Returns radians, positive when magnetic north lies east of true
    // north. Safe from any thread: each call keeps its own working arrays.
    static double magneticDeclinationAt(double longitude, double latitude, double altitude,
                                        double julianDate);

    // The field at a geodetic place (degrees, km) and decimal year, for a given model.
    static GeomagneticField field(const GeomagneticModel& model, double latitudeDeg, double longitudeDeg,
                                  double altitudeKm, double decimalYear);

    // Decimal year of a Julian date: years of 365.256363004 days from 2015.0 (JD 2457023.5).
    static double decimalYear(double julianDate);

    // The built-in model ("WMM.COF"), read once; a missing file stops the program.
    static const GeomagneticModel& model();
};

} // namespace orvella
