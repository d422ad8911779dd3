#pragma once
// The faintest point source the naked eye can see at one spot in the sky: Schaefer's model of V-band
// extinction, sky brightness (airglow with the solar cycle, moonlight, twilight, daylight) and the
// eye's threshold (B. E. Schaefer, "Astronomy and the limits of vision", Vistas in Astronomy 36, 1993;
// Sky & Telescope, May 1998).

#include <optional>

#include "astro/Location.h"
#include "foundation/Mat.h"
#include "foundation/Vec.h"

namespace orvella {

// The model's intermediate values, for inspection.
struct SkyLimitingMagnitudeDetails {
    double extinction = 0;    // K, magnitudes per airmass at the zenith
    double skyBrightness = 0; // B, nanolamberts
    double limitingMagnitude = 0;
};

// Limiting visual magnitude. Inputs in degrees unless noted:
//   moonPhaseAngle      0 at full Moon, 180 at new Moon
//   moonZenithDistance, moonDistance (Moon to target)
//   sunZenithDistance, sunDistance (Sun to target)
//   relativeHumidity    percent (100 % makes the aerosol term undefined)
//   temperature         degrees Celsius
//   latitude, elevation (metres above sea level)
//   month               real, 1 at the start of January, below 13
//   year                real
//   snellenRatio        the observer's acuity, 1 = normal
//   zenithDistance      of the target
// A target exactly at the Sun, or at the Moon while the Moon is up, gives minus infinity.
double skyLimitingMagnitude(double moonPhaseAngle, double moonZenithDistance, double moonDistance,
                            double sunZenithDistance, double sunDistance, double relativeHumidity,
                            double temperature, double latitude, double elevation, double month, double year,
                            double snellenRatio, double zenithDistance);

SkyLimitingMagnitudeDetails skyLimitingMagnitudeDetails(double moonPhaseAngle, double moonZenithDistance,
                                                        double moonDistance, double sunZenithDistance,
                                                        double sunDistance, double relativeHumidity,
                                                        double temperature, double latitude, double elevation,
                                                        double month, double year, double snellenRatio,
                                                        double zenithDistance);

// Where the observer, the Sun and the Moon are at one moment: positions in one frame and unit (scene
// light-years in the sky), the observer's horizon matrix (rows north, west, up in that frame) and
// geographic latitude in radians.
struct SkyGeometry {
    Vec3d observerPosition;
    Vec3d sunPosition;
    std::optional<Vec3d> moonPosition; // none when the Moon is not loaded: the sky has no moonlight
    Mat3d horizonMatrix;
    double latitude = 0;
};

// Limiting magnitude at azimuth (from north through east) and altitude (radians) at Julian date t, for
// an observer at sea level with normal sight, at the given temperature (Celsius) and relative humidity
// (percent).
double limitingMagnitudeAtSkyPosition(const SkyGeometry& sky, double t, double azimuth, double altitude,
                                      double temperature, double relativeHumidity);

// The geometry for an observer at Julian date t: the registered Sun (the origin when none is registered)
// and Moon, and the observer on its parent body. Without a registered Moon (its feed record may have been
// left out) the geometry has no Moon, and the error kNoMoonlightMessage is logged once each time the Moon
// goes missing.
SkyGeometry skyGeometryAtTime(const Location& location, double t);

inline constexpr const char* kNoMoonlightMessage =
    "The sky brightness is without moonlight: the Moon is not loaded";

// The same for an observer: limitingMagnitudeAtSkyPosition(skyGeometryAtTime(location, t), ...).
double limitingMagnitudeAtSkyPosition(const Location& location, double t, double azimuth, double altitude,
                                      double temperature, double relativeHumidity);

} // namespace orvella
